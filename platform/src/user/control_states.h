// The own state of each standard control, kept in its window record:
// what its window procedure changes and its painting shows.
#pragma once

#include <string>

#include "user/item_list.h"
#include "user/window.h"

namespace zrwin {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  bool pressing = false;  // the mouse button went down on it
};

constexpr size_t kEditDefaultLimit = 32767;

struct EditState {
  size_t selStart = 0;
  size_t selEnd = 0;  // the caret
  size_t limit = kEditDefaultLimit;
  bool modified = false;
  bool focus = false;
  std::string undo;
  bool canUndo = false;
  // Scrolling, kept by painting so that the caret stays in view: the first
  // character shown (one line) or the first line shown (multi-line).
  size_t firstChar = 0;
  size_t firstLine = 0;
};

struct ListBoxState {
  ItemList list;
  int current = -1;  // the selection, or the caret of a multiple-selection list
  int top = 0;
  int anchor = -1;
  int itemHeight = 16;
  bool focus = false;
};

struct ComboState {
  ItemList list;
  int current = -1;
  bool dropped = false;
  bool focus = false;
  size_t limit = 0x7FFFFFFE;
  size_t selStart = 0, selEnd = 0;
  int itemHeight = 16;
  bool extendedUi = false;
};

struct ScrollControl {
  ScrollBarState bar;
  int pressedCode = -1;  // the part held down, or -1
};

}  // namespace zrwin
