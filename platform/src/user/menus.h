// What the accelerators need of the menus.
#pragma once

#include "win/user.h"

namespace zrwin {

// True unless the command's item in the menu is grayed or disabled; `found`
// tells whether the menu has it.
bool MenuItemEnabled(HMENU menu, UINT id, bool *found);
// The popup of `menu` (or of a popup below it) that holds the command, and
// that popup's position in the menu above it; false when no popup holds it.
bool FindPopupOf(HMENU menu, UINT id, HMENU *popup, int *index);

}  // namespace zrwin
