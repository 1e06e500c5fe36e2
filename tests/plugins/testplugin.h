// Constants of the test plug-in of each kind.
#pragma once

#include "zrmodule.h"

#if ZRTEST_KIND_ZRI
constexpr WORD kTestSlots = ZRI_SLOTS, kTestComponent = 901, kTestClass = ZR_CLASS_GRAPHIMPORT, kTestKindWord = 0x0003;
constexpr unsigned kInternalId = 14003, kDisplayId = 14002, kHelpId = 14007;
#define kTestVersion "9.01"
#define kTestDisplay "Test Graphics Import"
#define kTestInternal "ZRITEST"
#elif ZRTEST_KIND_ZRO
constexpr WORD kTestSlots = ZRO_SLOTS, kTestComponent = 902, kTestClass = ZR_CLASS_OUTPUT, kTestKindWord = 0x0040;
constexpr unsigned kInternalId = 1004, kDisplayId = 1003, kHelpId = 1008;
#define kTestVersion "9.02"
#define kTestDisplay "Test Output"
#define kTestInternal "ZROTEST"
#elif ZRTEST_KIND_WSI
constexpr WORD kTestSlots = WSI_SLOTS, kTestComponent = 903, kTestClass = ZR_CLASS_DATAIMPORT, kTestKindWord = 3;
constexpr unsigned kInternalId = 13803, kDisplayId = 13802, kHelpId = 13807;
#define kTestVersion "9.03"
#define kTestDisplay "Test Data Import"
#define kTestInternal "WSITEST"
#else
constexpr WORD kTestSlots = ZFE_SLOTS, kTestComponent = 904, kTestClass = ZR_CLASS_FONTENGINE, kTestKindWord = 0;
constexpr unsigned kInternalId = 1001, kDisplayId = 1000, kHelpId = 1007;
#define kTestVersion "9.04"
#define kTestDisplay "Test Font Engine"
#define kTestInternal "ZFETEST"
#endif
