// Unit tests of a worksheet window: the unit sheet's document shown in a
// real window of a recording frame's MDI client, and its marks set by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "unit.h"
#include "wkshost.h"

class WindowSheet : public UnitSheet {
 public:
  void SetUp() override {
    ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
    frame_ = std::make_unique<HostFrame>();
    record_.frame = frame_->frame;
    record_.mdiClient = frame_->client;
    record_.mainWindow = frame_->frame;
    UnitSheet::SetUp();
    window = wksCreateWindow(handle, nullptr, 0);
    ASSERT_NE(window, nullptr);
    wnd = WndFromWindow(window);
    ASSERT_NE(wnd, nullptr);
    ZrTestScriptClear();
    host.Clear();
  }
  void TearDown() override {
    ZrTestScriptClear();
    UnitSheet::TearDown();
    frame_.reset();
  }
  void Mark(std::vector<CellRect> marks) {
    wnd->markCount = static_cast<LONG>(marks.size());
    for (size_t i = 0; i < marks.size(); ++i) wnd->marks[i] = marks[i];
  }

  std::unique_ptr<HostFrame> frame_;
  HWND window = nullptr;
  WksWnd *wnd = nullptr;
};
