// The four test plug-ins and what their handshake answers.
#pragma once

#include <string>

#include "zrtest.h"

namespace zrtest {

struct PluginKind {
  const char *file;        // upper-case system name
  const char *exportName;  // information export
  WORD version;
  WORD slots;
  WORD component;
  WORD componentClass;
  WORD kindWord;
  const char *display;
  const char *internal;
  const char *reportModule;
  UINT badInstanceId;
  const char *badInstanceText;
  UINT helpId;
  UINT displayId;
  UINT internalId;
};

inline const PluginKind kPluginKinds[] = {
    {"ZRITEST32.DLL", "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS, 901, 6, 0x0003, "Test Graphics Import", "ZRITEST", "zricom",
     14105, "Invalid Import Filter instance handle (test)", 14007, 14002, 14003},
    {"ZROTEST32.DLL", "ZRO_INFO", ZRO_VERSION, ZRO_SLOTS, 902, 5, 0x0040, "Test Output", "ZROTEST", "zrocom", 13605,
     "Invalid Output Processor caller instance handle (test)", 1008, 1003, 1004},
    {"WSITEST32.DLL", "WSI_INFO", WSI_VERSION, WSI_SLOTS, 903, 7, 3, "Test Data Import", "WSITEST", "wsicom", 13905,
     "Invalid Worksheet Import Filter instance handle (test)", 13807, 13802, 13803},
    {"ZFETEST32.DLL", "ZFE_INFO", ZFE_VERSION, ZFE_SLOTS, 904, 4, 0, "Test Font Engine", "ZFETEST", "zfecom", 13405,
     "Invalid Font Engine caller instance handle (test)", 1007, 1000, 1001},
};

inline std::string PluginPath(const PluginKind &k) { return std::string(ZRTEST_TESTBIN_DIR) + "/" + k.file; }

// The test plug-ins' extra slots.
enum TestSlot {
  kCreatedCount = 3,
  kLastInstanceCount = 4,
  kMemoryTotal = 5,
  kReport = 6,
  kReportFile = 7,
  kProfilePath = 8,
};

}  // namespace zrtest
