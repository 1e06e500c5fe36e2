// Menus and accelerators held as resources of the program's module, loaded
// by name or number.

#include <vector>

#include "user_support.h"
#include "win/resource.h"

using namespace usertest;

namespace {

enum { kNew = 301, kOpen = 302, kExit = 303, kCopy = 311, kFind = 312 };

// Each entry holds a text, a command id, the flags, and the items of a submenu with their count.
// The order matters, as the tests look items up by position.
const ZrMenuItem kFileItems[] = {
    {"&New\tCtrl+N", kNew, MF_STRING, nullptr, 0},
    {"&Open...", kOpen, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {"E&xit", kExit, MF_STRING | MF_GRAYED, nullptr, 0},
};
const ZrMenuItem kEditItems[] = {
    {"&Copy", kCopy, MF_STRING | MF_CHECKED, nullptr, 0},
    {"&Find\tF3", kFind, MF_STRING, nullptr, 0},
};
// A popup has no command id. Its last number must be kept equal to the length of the array it
// points to.
const ZrMenuItem kBarItems[] = {
    {"&File", 0, MF_POPUP, kFileItems, 4},
    {"&Edit", 0, MF_POPUP, kEditItems, 2},
};
const ZrMenuTemplate kMenu = {kBarItems, 2};
const ZrMenuTemplate kSmallMenu = {kEditItems, 2};

// Ctrl+N and a plain F3 send the same ids as the menu items that show those keys.
const ACCEL kKeys[] = {
    {FVIRTKEY | FCONTROL, 'N', kNew},
    {FVIRTKEY, VK_F3, kFind},
};
const ZrAcceleratorTable kAccelerators = {kKeys, 2};

// An entry goes by a name, or by a number when the name is null: the small menu is found only as
// 20.
const ZrResource kItems[] = {
    {RT_MENU, "MAINMENU", 0, &kMenu, sizeof kMenu},
    {RT_MENU, nullptr, 20, &kSmallMenu, sizeof kSmallMenu},
    {RT_ACCELERATOR, "MAINKEYS", 0, &kAccelerators, sizeof kAccelerators},
};
const ZrModuleResources kResources = {nullptr, 0, kItems, sizeof kItems / sizeof kItems[0]};

}  // namespace

ZR_MODULE_RESOURCES(kResources)

namespace {

class Resources : public UserTest {};

TEST_F(Resources, MenusComeFromTheirTemplates) {
  HMENU bar = LoadMenu(Module(), "MainMenu");  // names ignore case
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(edit, nullptr);
  char text[32];
  GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Edit");
  struct Item {
    HMENU menu;
    int position;
    UINT id;
    const char *text;
    UINT state;  // MF_GRAYED, MF_CHECKED or MF_SEPARATOR bits
  } items[] = {
      {file, 0, kNew, "&New\tCtrl+N", 0},   {file, 1, kOpen, "&Open...", 0},       {file, 2, 0, "", MF_SEPARATOR},
      {file, 3, kExit, "E&xit", MF_GRAYED}, {edit, 0, kCopy, "&Copy", MF_CHECKED}, {edit, 1, kFind, "&Find\tF3", 0},
  };
  EXPECT_EQ(GetMenuItemCount(file), 4);
  for (const Item &i : items) {
    SCOPED_TRACE(i.text);
    EXPECT_EQ(GetMenuItemID(i.menu, i.position), i.id);
    // Emptied on each turn, so that the separator is not compared with the "&Open..." left by the
    // item before it.
    text[0] = '\0';
    GetMenuString(i.menu, i.position, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, i.text);
    // The mask keeps just the bits the table lists, so other state bits do not matter.
    EXPECT_EQ(GetMenuState(i.menu, i.position, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED | MF_SEPARATOR), i.state);
  }
  // Each load is a menu of its own.
  HMENU again = LoadMenu(Module(), "MAINMENU");
  EXPECT_NE(again, bar);
  EXPECT_TRUE(DestroyMenu(again));
  // Destroying the second menu must leave the submenus of the first alone.
  EXPECT_TRUE(IsMenu(file));
  // By number, and a menu that is not there.
  HMENU small = LoadMenu(Module(), MAKEINTRESOURCE(20));
  ASSERT_NE(small, nullptr);
  // Menu 20 has the edit items at its top level, with no bar above them, so position 1 is Find.
  EXPECT_EQ(GetMenuItemID(small, 1), static_cast<UINT>(kFind));
  // Cleared so that the 1814 below can only come from the failed load.
  SetLastError(0);
  EXPECT_EQ(LoadMenu(Module(), "NOMENU"), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);  // the resource name is not found
  EXPECT_EQ(LoadMenu(Module(), MAKEINTRESOURCE(21)), nullptr);
  EXPECT_EQ(LoadMenu(Module(), "MAINKEYS"), nullptr);  // another type
  // A loaded menu set on a window is chosen from like any other.
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetMenu(w, bar);
  Log().clear();
  EXPECT_TRUE(ZrTestChooseMenu(w, kOpen));
  EXPECT_FALSE(ZrTestChooseMenu(w, kExit));  // grayed
  // The one command is that of Open; the refused choice of Exit sent none.
  ASSERT_EQ(Count(WM_COMMAND, w), 1);
  // Destroying a window destroys the menu set on it, submenus included. The small menu was never
  // set on a window, so the test destroys it itself.
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_TRUE(DestroyMenu(small));
}

TEST_F(Resources, AcceleratorsComeFromTheirTable) {
  HACCEL table = LoadAccelerators(Module(), "mainkeys");
  ASSERT_NE(table, nullptr);
  ACCEL copy[4]{};
  // There is room for four entries, but the result is the number copied, which is the two in the
  // table.
  ASSERT_EQ(CopyAcceleratorTable(table, copy, 4), 2);
  EXPECT_EQ(copy[0].key, 'N');
  EXPECT_EQ(copy[1].cmd, kFind);
  HWND w = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Log().clear();
  ZrTestPostKey(w, 'N', MK_CONTROL);
  ZrTestPostKey(w, VK_F3, 0);
  ZrTestPostKey(w, 'Q', MK_CONTROL);  // no accelerator: the key goes on
  // The three keys wait in the queue until here, where the pump tries each against the table
  // before the window gets it.
  PumpAccelerated(w, table);
  // The high word 1 marks a command that came from an accelerator; a menu choice has 0 there. For
  // kNew the value is 65536 + 301 = 65837.
  EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(kNew, 1), MAKEWPARAM(kFind, 1)}));
  EXPECT_GE(Count(WM_KEYDOWN, w), 1);  // Ctrl+Q reached the window
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  SetLastError(0);
  EXPECT_EQ(LoadAccelerators(Module(), "NOKEYS"), nullptr);
  EXPECT_EQ(GetLastError(), 1814u);
  // MAINMENU exists, but as a menu: a lookup must match the type as well as the name.
  EXPECT_EQ(LoadAccelerators(Module(), "MAINMENU"), nullptr);
  DestroyWindow(w);
}

}  // namespace
