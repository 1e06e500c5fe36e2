// The test program's plug-in identity and the fixture that attaches it.

#include "fixture.h"

#include "win/resource.h"

namespace supporttest {

const char *const kLongText =
    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789";

namespace {

const ZrStringResource kStrings[] = {
    {14002, "Support Test"},
    {14003, "ZRSTEST"},
    {14006, "Options,ZRSTEST"},
    {14007, "ZRSTEST.HLP"},
    {14102, "Out of local memory"},
    {14104, "Internal inconsistency detected in Import Filter"},
    {14105, "Invalid Import Filter instance handle"},
    {13806, "Options,ZRWTEST"},
    {13904, "Internal inconsistency detected in Worksheet Import Filter"},
    {kKeyPen1, "Pen1"},
    {kKeyWidth, "Width"},
    {kKeyScale, "Scale"},
    {kKeyForget, "ForgetOptions"},
    {kKeyAllText, "AllTextToLines"},
    {kLongString, kLongText},
};

const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], nullptr, 0};

}  // namespace

}  // namespace supporttest

ZR_MODULE_RESOURCES(supporttest::kResources)

const FrameLibrary kFrameLibrary = {
    990, ZR_CLASS_GRAPHIMPORT, 0x0001, "9.90", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

namespace supporttest {

void FrameTest::SetUp() {
  ASSERT_EQ(AttachProcess(GetModuleHandle(nullptr)), 1);
  CallerInfo info = host.Caller("SupportTest");
  instance = CreateCallerInstance(&info);
  ASSERT_NE(instance, nullptr);
  host.Clear();  // the version report
}

void FrameTest::TearDown() {
  if (instance) DestroyCallerInstance(instance);
  DetachProcess();
}

std::vector<std::string> FrameTest::Heard() const {
  std::vector<std::string> out;
  for (const zrtest::Report &r : host.Texts())
    out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT) + ":" + r.text);
  return out;
}

}  // namespace supporttest
