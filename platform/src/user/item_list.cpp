// Items of list boxes and combo boxes.

#include "user/item_list.h"

#include <dirent.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "internal.h"

namespace zrwin {
namespace {

// Keeps the items behind list boxes and combo boxes, and builds sorted directory listings. Add and
// Insert turn a message's LPARAM into an item holding either a copied text or the bare value, as
// hasStrings decides; GetText and TextLength read it back the same way. Positions are plain vector
// indexes, so inserting or removing shifts those after it.
constexpr int kMaxItems = 32767;

ListItem MakeItem(bool hasStrings, LPARAM value) {
  ListItem item;
  if (hasStrings) {
    item.text = value ? reinterpret_cast<const char *>(value) : "";
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  return item;
}

}  // namespace

int ItemList::Add(LPARAM value, int error) {
  if (Count() >= kMaxItems) return error;
  ListItem item = MakeItem(hasStrings, value);
  if (!sorted || !hasStrings) {
    items.push_back(std::move(item));
    return Count() - 1;
  }
  std::string key = Lower(item.text);
  // The upper bound puts a text equal to existing ones, ignoring case, after them, so equal items
  // keep the order they were added in.
  auto it = std::upper_bound(items.begin(), items.end(), key,
                             [](const std::string &k, const ListItem &i) { return k < Lower(i.text); });
  int index = static_cast<int>(it - items.begin());
  items.insert(it, std::move(item));
  return index;
}

// Goes to the given index even in a sorted list. -1 appends, and an index equal to Count() is
// valid too; a full list returns error, a bad index -1.
int ItemList::Insert(int index, LPARAM value, int error) {
  if (Count() >= kMaxItems) return error;
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return -1;
  items.insert(items.begin() + index, MakeItem(hasStrings, value));
  return index;
}

int ItemList::Remove(int index, int error) {
  if (!Valid(index)) return error;
  items.erase(items.begin() + index);
  return Count();
}

int ItemList::Find(int start, const char *text, bool exact) const {
  if (items.empty()) return -1;
  std::string key = Lower(text ? text : "");
  int n = Count();
  if (start < -1 || start >= n) start = -1;
  for (int k = 1; k <= n; ++k) {
    // The search begins after start and reaches start last: with 4 items and start 2 it visits 3,
    // 0, 1, 2. A start of -1 visits 0 to 3.
    int i = (start + k) % n;
    const ListItem &item = items[static_cast<size_t>(i)];
    if (!hasStrings) {
      if (item.data == reinterpret_cast<ULONG_PTR>(text)) return i;
      continue;
    }
    std::string t = Lower(item.text);
    if (exact ? t == key : t.compare(0, key.size(), key) == 0) return i;
  }
  return -1;
}

LRESULT ItemList::GetText(int index, LPARAM buffer, int error) const {
  if (!Valid(index) || buffer == 0) return error;
  const ListItem &item = items[static_cast<size_t>(index)];
  if (!hasStrings) {
    memcpy(reinterpret_cast<void *>(buffer), &item.data, sizeof item.data);
    return sizeof item.data;
  }
  // The terminating null is copied but not counted in the result, so the buffer needs TextLength
  // plus one byte.
  memcpy(reinterpret_cast<char *>(buffer), item.text.c_str(), item.text.size() + 1);
  return static_cast<LRESULT>(item.text.size());
}

LRESULT ItemList::TextLength(int index, int error) const {
  if (!Valid(index)) return error;
  return hasStrings ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size())
                    : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

std::vector<std::string> ListDirectory(const char *pattern, UINT attributes) {
  std::vector<std::string> out;
  std::string pat = pattern && *pattern ? pattern : "*";
  std::string folder = ".";
  size_t slash = pat.rfind('/');
  if (slash != std::string::npos) {
    folder = slash == 0 ? "/" : pat.substr(0, slash);
    pat = pat.substr(slash + 1);
  }
  std::string real = Resolve(folder);
  if (real.empty()) return out;
  DIR *d = opendir(real.c_str());
  if (d == nullptr) return out;
  std::vector<std::string> files, folders;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    struct stat st;
    // stat follows links, so a link to a folder is listed as a folder, and a dangling link is
    // skipped.
    if (stat((real + "/" + name).c_str(), &st) != 0) continue;
    // Folders are listed by attribute alone; the pattern applies to files.
    if (S_ISDIR(st.st_mode)) {
      if ((attributes & 0x0010) && name != "..") folders.push_back("[" + name + "]");
      if ((attributes & 0x0010) && name == ".." && real != "/") folders.push_back("[..]");
      continue;
    }
    if (attributes & 0x8000) continue;  // DDL_EXCLUSIVE with folders only
    std::string lowered = Lower(name);
    bool any = false;
    size_t start = 0;
    while (start <= pat.size()) {
      size_t semi = pat.find(';', start);
      std::string one = Lower(pat.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      // A Windows "*.*" also means names without a dot, which fnmatch would not match.
      if (one == "*.*") one = "*";
      if (!one.empty() && fnmatch(one.c_str(), lowered.c_str(), FNM_PERIOD) == 0) any = true;
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    if (any) files.push_back(name);
  }
  closedir(d);
  auto byName = [](const std::string &a, const std::string &b) { return Lower(a) < Lower(b); };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
  // Files come first, then folders, each group sorted ignoring case.
  out = files;
  out.insert(out.end(), folders.begin(), folders.end());
  return out;
}

}  // namespace zrwin
