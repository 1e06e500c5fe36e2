// What the accelerators need of the menus.
#pragma once

#include "win/user.h"

namespace zrwin {

// True unless the command's item in the menu is grayed or disabled; `found`
// tells whether the menu has it.
bool MenuItemEnabled(HMENU menu, UINT id, bool *found);

}  // namespace zrwin
