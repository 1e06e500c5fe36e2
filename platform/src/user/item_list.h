// The items of list boxes and combo boxes: texts with their data, kept in
// order or sorted ignoring letter case.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

namespace zrwin {

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ItemList {
  std::vector<ListItem> items;
  bool sorted = false;
  bool hasStrings = true;  // owner-drawn lists without strings keep the value as data

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  // The index of the new item, or the error value.
  int Add(LPARAM value, int error);
  int Insert(int index, LPARAM value, int error);
  int Remove(int index, int error);
  // First item from after `start` (wrapping) whose text begins with (or equals) `text`; -1.
  int Find(int start, const char *text, bool exact) const;
  // LB_GETTEXT and CB_GETLBTEXT: the text (or the value of a list without strings).
  LRESULT GetText(int index, LPARAM buffer, int error) const;
  LRESULT TextLength(int index, int error) const;
};

// The names in the current folder matching a pattern (DDL_DIRECTORY lists
// folders as "[name]").
std::vector<std::string> ListDirectory(const char *pattern, UINT attributes);

}  // namespace zrwin
