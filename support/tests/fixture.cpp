// The test program's plug-in identity and the fixture that attaches it.

#include "fixture.h"

#include "status/templates.h"
#include "win/resource.h"
#include "zri/strings.h"
#include "zri/zriframe.h"

namespace supporttest {

const char *const kLongText =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";

namespace {

const ZrStringResource kStrings[] = {
    ZR_ZRI_KIND_STRINGS,
    ZR_ZRI_STATUS_STRINGS,
    {14002, "Support Test"},
    {14003, "ZRSTEST"},
    {14005, "Credits of the support tests"},
    {14006, "Options,ZRSTEST"},
    {14007, "ZRSTEST.HLP"},
    {14009, "9.90"},
    {13806, "Options,ZRWTEST"},
    {13904, "Internal inconsistency detected in Worksheet Import Filter"},
    {kKeyPen1, "Pen1"},
    {kKeyWidth, "Width"},
    {kKeyScale, "Scale"},
    {kKeyForget, "ForgetOptions"},
    {kKeyAllText, "AllTextToLines"},
    {kLongString, kLongText},
};

const ZrResource kItems[] = {ZR_ZRI_STATUS_DIALOGS};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

}  // namespace supporttest

ZR_MODULE_RESOURCES(supporttest::kResources)

const FrameLibrary kFrameLibrary = {
    990, ZR_CLASS_GRAPHIMPORT, 0x0001, "9.90", &kZriTable, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The graphics-import frame with its default steps: an import that sends
// nothing.
const ZriFilter kZriFilter = {0, nullptr, nullptr, nullptr, nullptr, nullptr};

namespace supporttest {

void FrameTest::SetUp() {
  ASSERT_EQ(AttachProcess(GetModuleHandle(nullptr)), 1);
  CallerInfo info = host.Caller("SupportTest");
  instance = CreateCallerInstance(&info);
  ASSERT_NE(instance, nullptr);
  host.Clear();  // the version report
}

void FrameTest::TearDown() {
  if (instance) DestroyCallerInstance(instance->handle);
  DetachProcess();
}

std::vector<std::string> FrameTest::Heard() const {
  std::vector<std::string> out;
  for (const zrtest::Report &r : host.Texts())
    out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT) + ":" + r.text);
  return out;
}

}  // namespace supporttest
