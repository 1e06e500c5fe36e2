// The support tests run as a plug-in of the graphics import kind: the test
// program carries the frame with its own string table, attaches it to its
// own module and opens one caller instance for the recording host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/frame.h"
#include "zrtest.h"

namespace supporttest {

// Strings of the program's table.
enum : UINT {
  kOptionsSection = 14006,    // "Options,ZRSTEST"
  kWorksheetSection = 13806,  // "Options,ZRWTEST"
  kMissing = 9999,            // no such string
  kKeyPen1 = 100,
  kKeyWidth = 101,
  kKeyScale = 102,
  kKeyForget = 103,
  kKeyAllText = 105,
  kLongString = 200,  // 100 characters
};
extern const char *const kLongText;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The messages (phase 2) the host heard, as "id:flags:text".
  std::vector<std::string> Heard() const;

  zrtest::RecordingHost host;
  CallerInstance *instance = nullptr;
};

}  // namespace supporttest
