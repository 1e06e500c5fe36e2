// Resource templates from outside bytes: a dialog, a menu and an
// accelerator table built from the bytes are registered as the program's
// resources and loaded by name. A dialog is made or refused and destroyed
// leaving no window; a menu reads back the items it was given, popups
// included; an accelerator table copies back and translates keys.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "win/test.h"
#include "win/win.h"

namespace {

// Takes fields from the front of the input; past its end every field is 0.
struct Reader {
  const uint8_t *data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  uint32_t Dword() { return Word() | static_cast<uint32_t>(Word()) << 16; }
  // A width or height: windows are painted whole, so one of 30,000 dialog
  // units costs seconds; -255 to 255 reaches every rule of the layout.
  SHORT Extent() { return static_cast<SHORT>(static_cast<SHORT>(Word()) % 256); }
  // A text of up to 40 characters, its length first.
  const char *Text(std::deque<std::string> &keep) {
    size_t n = Byte() % 41;
    std::string s;
    while (n-- && size) s += static_cast<char>(Byte() ? data[-1] : 'x');
    keep.push_back(s);
    return keep.back().c_str();
  }
};

const char *const kClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR", "#32770"};

// A class name: null, one of the known ones, or any text.
const char *ClassName(Reader &in, std::deque<std::string> &keep, bool nullable) {
  uint8_t choice = in.Byte() % 9;
  if (choice == 7) return in.Text(keep);
  if (choice == 8 && nullable) return nullptr;
  return kClasses[choice % 7];
}

struct Menu {
  std::deque<std::vector<ZrMenuItem>> lists;
};

// Items of a menu, popups up to depth 3.
void MenuItems(Reader &in, std::deque<std::string> &keep, Menu &menu, std::vector<ZrMenuItem> &items, int depth) {
  size_t n = in.Byte() % 8;
  for (size_t i = 0; i < n; ++i) {
    ZrMenuItem item{};
    item.text = in.Byte() & 1 ? in.Text(keep) : nullptr;
    item.id = in.Word();
    // MF_BITMAP and MF_OWNERDRAW take the text pointer as a handle or a
    // value: a template's text is always text.
    item.flags = in.Word() & ~static_cast<UINT>(MF_BITMAP | MF_OWNERDRAW);
    if (depth < 3 && (in.Byte() & 3) == 0) {
      menu.lists.emplace_back();
      MenuItems(in, keep, menu, menu.lists.back(), depth + 1);
      item.popup = menu.lists.back().data();
      item.popupCount = static_cast<UINT>(menu.lists.back().size());
    }
    items.push_back(item);
  }
}

// Walks a menu made from `items`: every item is there, popups with theirs.
void CheckMenu(HMENU menu, const ZrMenuItem *items, UINT count) {
  if (menu == nullptr || !IsMenu(menu)) abort();
  int n = GetMenuItemCount(menu);
  if (n < 0 || n > static_cast<int>(count)) abort();
  for (int i = 0; i < n; ++i) {
    char text[64];
    int length = GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (length < 0 || length >= static_cast<int>(sizeof text) || strlen(text) != static_cast<size_t>(length)) abort();
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (items[i].popup == nullptr && !(items[i].flags & MF_POPUP)) abort();
      if (n == static_cast<int>(count)) CheckMenu(sub, items[i].popup, items[i].popupCount);
    }
  }
}

INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  std::deque<std::string> keep;

  ZrDialogTemplate dialog{};
  // A child dialog wants a parent, and a modal frame is the modal loop's.
  dialog.style = in.Dword() & ~static_cast<DWORD>(WS_CHILD);
  dialog.exStyle = in.Dword();
  dialog.x = static_cast<SHORT>(in.Word());
  dialog.y = static_cast<SHORT>(in.Word());
  dialog.cx = in.Extent();
  dialog.cy = in.Extent();
  dialog.caption = in.Byte() & 1 ? in.Text(keep) : nullptr;
  dialog.className = in.Byte() % 4 == 0 ? ClassName(in, keep, true) : nullptr;
  dialog.fontName = in.Byte() & 1 ? (in.Byte() & 1 ? "DejaVu Sans" : in.Text(keep)) : nullptr;
  dialog.pointSize = in.Word() % 40;  // a 1000-point font makes every unit 100 pixels
  std::vector<ZrDialogItem> controls(in.Byte() % 12);
  for (ZrDialogItem &c : controls) {
    c.className = ClassName(in, keep, true);
    c.text = in.Byte() & 1 ? in.Text(keep) : nullptr;
    c.id = in.Word();
    c.style = in.Dword();
    c.exStyle = in.Dword();
    c.x = static_cast<SHORT>(in.Word());
    c.y = static_cast<SHORT>(in.Word());
    c.cx = in.Extent();
    c.cy = in.Extent();
  }
  dialog.items = controls.data();
  dialog.itemCount = static_cast<UINT>(controls.size());

  Menu menu;
  menu.lists.emplace_back();
  MenuItems(in, keep, menu, menu.lists.front(), 0);
  ZrMenuTemplate menuTemplate{menu.lists.front().data(), static_cast<UINT>(menu.lists.front().size())};

  std::vector<ACCEL> keys(in.Byte() % 16);
  for (ACCEL &a : keys) {
    a.fVirt = in.Byte();
    a.key = in.Word();
    a.cmd = in.Word();
  }
  ZrAcceleratorTable accelerators{keys.data(), static_cast<UINT>(keys.size())};

  const ZrResource items[] = {
      {RT_DIALOG, "D", 0, &dialog, sizeof dialog},
      {RT_MENU, "M", 0, &menuTemplate, sizeof menuTemplate},
      {RT_ACCELERATOR, "A", 0, &accelerators, sizeof accelerators},
  };
  const ZrModuleResources resources{nullptr, 0, items, 3};
  ZrRegisterModuleResources(&resources);

  if (HWND window = CreateDialogParam(nullptr, "D", nullptr, DialogProc, 0)) {
    if (!IsWindow(window)) abort();
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char text[64];
      GetWindowText(child, text, sizeof text);
    }
    UpdateWindow(window);
    DestroyWindow(window);
    if (IsWindow(window)) abort();
  }

  HMENU loaded = LoadMenu(nullptr, "M");
  CheckMenu(loaded, menuTemplate.items, menuTemplate.itemCount);
  DestroyMenu(loaded);

  HACCEL table = LoadAccelerators(nullptr, "A");
  if (table == nullptr) abort();
  std::vector<ACCEL> back(keys.size() + 1);
  int copied = CopyAcceleratorTable(table, back.data(), static_cast<int>(back.size()));
  if (copied != static_cast<int>(keys.size())) abort();
  for (size_t i = 0; i < keys.size(); ++i)
    if (back[i].key != keys[i].key || back[i].cmd != keys[i].cmd) abort();
  MSG message{};
  message.message = WM_KEYDOWN;
  message.wParam = in.Byte();
  TranslateAccelerator(nullptr, table, &message);
  DestroyAcceleratorTable(table);

  // Nothing points into this input's templates once it is done.
  const ZrModuleResources none{nullptr, 0, nullptr, 0};
  ZrRegisterModuleResources(&none);
  return 0;
}
