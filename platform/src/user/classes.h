// Window classes as the window manager finds them.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

namespace zrwin {

struct WindowClass {
  WNDCLASS wc;  // lpszClassName and lpszMenuName point into the strings below
  std::string name;
  std::string menuName;
  bool menuById = false;
  bool system = false;
  ATOM atom = 0;
  std::vector<BYTE> extra;  // cbClsExtra bytes
  int windows = 0;          // live windows of the class
};

// The class a window of `module` gets for `name` (or an atom): the module's
// own class first, then a global class, then a built-in control class.
const WindowClass *FindClass(HINSTANCE module, LPCSTR name);
WindowClass *MutableClass(const WindowClass *c);

}  // namespace zrwin
