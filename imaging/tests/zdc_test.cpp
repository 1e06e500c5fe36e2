// Device contexts on the recording processor: the creators and their
// arguments, load and attach counts, destroy, push and pop, user words,
// the null-slot dispatch and the transform pipeline.

#include <string.h>

#include <functional>

#include "imafixture.h"
#include "imaging.h"
#include "win/test.h"

namespace imatest {
namespace {

class Zdcs : public Imaging {
 protected:
  void SetUp() override {
    Imaging::SetUp();
    Processors({{"Native", "ZROREC32.DLL N"}, {"Other", "ZROREC32.DLL F oth"}});
    ASSERT_EQ(Open(), 1);
    Forget();
    host.Clear();
  }
  IMA_ZDC Window(int index = 0, DWORD extra = 0) { return ima.createWindowZDC(nullptr, index, extra); }
};

TEST_F(Zdcs, EachCreatorCallsItsSlotWithTheTableAndItsCopy) {
  IMA_ZDC screen = Window();
  ASSERT_NE(screen, nullptr);
  HODC screenOdc = Calls(3)[0].result;
  ExportParams request{};
  DEVMODE settings{};
  HWND window = reinterpret_cast<HWND>(0x77);
  struct Case {
    const char *name;
    std::function<IMA_ZDC()> create;
    int slot, kind, imaArg;
  } cases[] = {
      {"paint", [&] { return ima.createPaintZDC(window, 0, 4); }, 4, 1, 2},
      {"window", [&] { return ima.createWindowZDC(window, 0, 4); }, 3, 1, 2},
      {"printer", [&] { return ima.createPrinterZDC("drv", "dev", "out", &settings, 0, 4); }, 6, 2, 5},
      {"metafile", [&] { return ima.createMetafileZDC(0, 4); }, 5, 3, 1},
      {"bitmap", [&] { return ima.createBitmapZDC(screen, 0, 4); }, 7, 4, 2},
      {"file", [&] { return ima.createFileZDC("out.rec", &request, 0, 4); }, 8, 5, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    IMA_ZDC zdc = c.create();
    ASSERT_NE(zdc, nullptr);
    ASSERT_EQ(Calls(c.slot).size(), 1u);
    RecCall call = Calls(c.slot)[0];
    EXPECT_NE(call.args[0], 0);  // the processor's caller instance
    auto *passed = reinterpret_cast<const IMA_TABLE *>(call.args[c.imaArg]);
    EXPECT_EQ(passed->term, ima.term);
    EXPECT_EQ(passed->getLineStyleDef, ima.getLineStyleDef);
    EXPECT_NE(call.args[c.imaArg + 1], 0);  // the device context's own table copy
    if (c.slot == 3 || c.slot == 4) {
      EXPECT_EQ(call.args[1], reinterpret_cast<LONG_PTR>(window));
    }
    if (c.slot == 7) {
      EXPECT_EQ(call.args[1], reinterpret_cast<LONG_PTR>(screenOdc));
    }
    if (c.slot == 8) {
      EXPECT_EQ(call.exportZdc, zdc);  // stored before the creator ran
      EXPECT_EQ(call.args[2], reinterpret_cast<LONG_PTR>(&request));
    }
    if (c.slot == 6) {
      EXPECT_STREQ(reinterpret_cast<const char *>(call.args[2]), "dev");
    }
    EXPECT_EQ(ima.getZDCKind(zdc), c.kind);
    // The default text state asked for the vertical resolution.
    bool askedCaps = false;
    for (const RecCall &caps : Calls(13)) askedCaps |= caps.args[1] == 90;
    EXPECT_TRUE(askedCaps);
    EXPECT_EQ(ima.destroyZDC(zdc), 0x4D46);
  }
  EXPECT_EQ(ima.destroyZDC(screen), 0x4D46);
  EXPECT_EQ(rec->liveOdcs, 0);
}

TEST_F(Zdcs, ABitmapMustBeCompatibleWithALiveDeviceContextOfItsProcessor) {
  IMA_ZDC native = Window(0);
  IMA_ZDC other = Window(1);
  ASSERT_NE(native, nullptr);
  ASSERT_NE(other, nullptr);
  int instances = rec->liveInstances;
  EXPECT_EQ(ima.createBitmapZDC(other, 0, 0), nullptr);
  EXPECT_EQ(ima.createBitmapZDC(reinterpret_cast<IMA_ZDC>(0x1234), 0, 0), nullptr);
  EXPECT_EQ(CountReports(10803), 2);
  EXPECT_TRUE(Calls(7).empty());
  EXPECT_EQ(rec->liveInstances, instances);
  IMA_ZDC bitmap = ima.createBitmapZDC(other, 1, 0);
  EXPECT_NE(bitmap, nullptr);
  ima.destroyZDC(bitmap);
  ima.destroyZDC(other);
  ima.destroyZDC(native);
}

TEST_F(Zdcs, LoadAndAttachCounts) {
  const int infoCalls = rec->infoCalls, instances = rec->liveInstances;
  IMA_ZDC a = Window(1), b = Window(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(rec->infoCalls, infoCalls + 1);  // one load for both
  EXPECT_EQ(Calls(0).size(), 1u);            // one caller instance for both
  EXPECT_EQ(rec->liveInstances, instances + 1);
  ima.destroyZDC(a);
  EXPECT_TRUE(Calls(1).empty());
  ima.destroyZDC(b);
  EXPECT_EQ(Calls(1).size(), 1u);
  EXPECT_EQ(rec->liveInstances, instances);
  // A new device context loads the processor again: it was freed.
  IMA_ZDC c = Window(1);
  EXPECT_EQ(rec->infoCalls, infoCalls + 2);
  ima.destroyZDC(c);
  // Processor 0 stays held by the instance.
  IMA_ZDC d = Window(0);
  ima.destroyZDC(d);
  EXPECT_EQ(rec->infoCalls, infoCalls + 2);
  EXPECT_EQ(rec->liveInstances, instances);
}

TEST_F(Zdcs, AProcessorWithOnlyTheExportCreator) {
  rec->absent = 0xFFull << 3 & ~(1ull << 8);  // slots 3 to 7 and 9, 10 absent
  const int instances = rec->liveInstances;
  EXPECT_EQ(Window(1), nullptr);
  EXPECT_EQ(ima.createMetafileZDC(1, 0), nullptr);
  ASSERT_EQ(CountReports(10819), 2);
  EXPECT_EQ(Texts(10819)[0].text, "Null OP function called");
  EXPECT_EQ(Texts(10819)[0].flags & ~ZRMSG_TEXT, ZRMSG_INTERNALWARN);
  EXPECT_EQ(rec->liveInstances, instances);
  EXPECT_EQ(rec->liveOdcs, 0);
  // Its export device context works; the absent close is reported, not called.
  ExportParams request{};
  IMA_ZDC file = ima.createFileZDC("x.rec", &request, 1, 0);
  ASSERT_NE(file, nullptr);
  host.Clear();
  EXPECT_EQ(ima.destroyZDC(file), 0);
  EXPECT_EQ(CountReports(10819), 1);
  EXPECT_EQ(rec->liveInstances, instances);
  rec->absent = 0;
  rec->liveOdcs = 0;  // the recorder never saw the close
}

TEST_F(Zdcs, ACreatorThatFailsLeavesTheCountsAsTheyWere) {
  const int instances = rec->liveInstances, infoCalls = rec->infoCalls;
  rec->failing = 1ull << 3;
  EXPECT_EQ(Window(1), nullptr);
  EXPECT_EQ(rec->liveInstances, instances);
  rec->failing = 0;
  IMA_ZDC zdc = Window(1);
  EXPECT_EQ(rec->infoCalls, infoCalls + 2);  // freed after the failure, loaded again
  ima.destroyZDC(zdc);
}

TEST_F(Zdcs, AFileCreatorThatFailsHasSeenItsDeviceContext) {
  ExportParams request{};
  rec->failing = 1ull << 8;
  EXPECT_EQ(ima.createFileZDC("x.rec", &request, 0, 0), nullptr);
  rec->failing = 0;
  ASSERT_EQ(Calls(8).size(), 1u);
  EXPECT_NE(Calls(8)[0].exportZdc, nullptr);
  EXPECT_EQ(request.zdc, Calls(8)[0].exportZdc);  // left there, and dead
  host.Clear();
  EXPECT_EQ(ima.getZDCKind(request.zdc), 0);
  EXPECT_EQ(CountReports(10803), 1);
  EXPECT_EQ(ima.createFileZDC("x.rec", nullptr, 0, 0), nullptr);
}

TEST_F(Zdcs, ExtraBytesUpToTheRecordLimit) {
  const DWORD limit = static_cast<DWORD>(65536 - sizeof(ima::Zdc));
  EXPECT_EQ(Window(0, limit), nullptr);
  EXPECT_EQ(Window(0, 0xFFFFFFFFu), nullptr);
  EXPECT_TRUE(host.reports.empty());
  EXPECT_TRUE(Calls(3).empty());
  IMA_ZDC zdc = Window(0, limit - 1);
  ASSERT_NE(zdc, nullptr);
  EXPECT_EQ(ima.setUserWord(zdc, limit - 3, 0xBEEF), 0);
  EXPECT_EQ(ima.getUserWord(zdc, limit - 3), 0xBEEF);
  ima.destroyZDC(zdc);
}

TEST_F(Zdcs, UserWordsAndLongsStayInsideTheExtraBytes) {
  struct Case {
    DWORD extra, offset;
    bool word, ok;
  } cases[] = {
      {8, 6, true, true},           {8, 7, true, false},           {8, 4, false, true},
      {8, 5, false, false},         {0, 0, true, false},           {0, 0, false, false},
      {8, 0xFFFFFFFF, true, false}, {8, 0xFFFFFFFE, false, false}, {2, 0, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.extra << " " << c.offset << " " << c.word);
    IMA_ZDC zdc = Window(0, c.extra);
    ASSERT_NE(zdc, nullptr);
    host.Clear();
    if (c.word) {
      EXPECT_EQ(ima.setUserWord(zdc, c.offset, 0x1234), 0);
      EXPECT_EQ(ima.setUserWord(zdc, c.offset, 0x5678), c.ok ? 0x1234 : 0);
      EXPECT_EQ(ima.getUserWord(zdc, c.offset), c.ok ? 0x5678 : 0);
    } else {
      EXPECT_EQ(ima.setUserLong(zdc, c.offset, 0x12345678), 0u);
      EXPECT_EQ(ima.setUserLong(zdc, c.offset, 0x9ABCDEF0), c.ok ? 0x12345678u : 0u);
      EXPECT_EQ(ima.getUserLong(zdc, c.offset), c.ok ? 0x9ABCDEF0u : 0u);
    }
    EXPECT_EQ(CountReports(10803), c.ok ? 0 : 3);
    ima.destroyZDC(zdc);
  }
}

TEST_F(Zdcs, PushAndPopStayPairedWithTheProcessors) {
  IMA_ZDC zdc = Window();
  float before[16], after[16];
  ASSERT_EQ(ima.getMatrix(zdc, before), 1);
  ASSERT_EQ(ima.pushZDC(zdc), 1);
  const float scale[6] = {2, 0, 0, 2, 5, 5};
  ASSERT_EQ(ima.combineMatrix2D(zdc, scale, 1), 1);
  ASSERT_EQ(ima.pushMatrix(zdc), 1);
  ASSERT_EQ(ima.pushZDC(zdc), 1);
  EXPECT_EQ(ima.popZDC(zdc), 1);
  EXPECT_EQ(ima.popZDC(zdc), 1);
  ASSERT_EQ(ima.getMatrix(zdc, after), 1);
  EXPECT_EQ(memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(ima.popMatrix(zdc), 0);  // the matrix stack came back too
  EXPECT_EQ(Calls(11).size(), 2u);
  EXPECT_EQ(Calls(12).size(), 2u);
  // A font never realised opens no font context at a push.
  EXPECT_EQ(tm->contextsOpened, 0);
  // A pop without a push: refused, and the device context goes on.
  host.Clear();
  EXPECT_EQ(ima.popZDC(zdc), 0);
  EXPECT_EQ(CountReports(10803), 1);
  EXPECT_EQ(Calls(12).size(), 2u);
  EXPECT_EQ(ima.getZDCKind(zdc), 1);
  ima.destroyZDC(zdc);
}

TEST_F(Zdcs, APushTheProcessorRefusesIsNotKept) {
  IMA_ZDC zdc = Window();
  rec->failing = 1ull << 11;
  EXPECT_EQ(ima.pushZDC(zdc), 0);
  rec->failing = 0;
  host.Clear();
  EXPECT_EQ(ima.popZDC(zdc), 0);
  EXPECT_EQ(CountReports(10803), 1);
  EXPECT_TRUE(Calls(12).empty());
  ima.destroyZDC(zdc);
}

TEST_F(Zdcs, DestroyPopsLeftoverStatesWithAReportEach) {
  IMA_ZDC zdc = Window();
  ASSERT_EQ(ima.pushZDC(zdc), 1);
  ASSERT_EQ(ima.pushZDC(zdc), 1);
  host.Clear();
  EXPECT_EQ(ima.destroyZDC(zdc), 0x4D46);
  int notPopped = 0;
  for (const zrtest::Report &r : host.Texts())
    if (r.id == 0 && r.text == "ZDC not popped") {
      ++notPopped;
      EXPECT_EQ(r.flags & ~ZRMSG_TEXT, ZRMSG_FAILURE);
    }
  EXPECT_EQ(notPopped, 2);
  EXPECT_EQ(Calls(12).size(), 2u);
  EXPECT_EQ(Calls(10).size(), 1u);
  EXPECT_EQ(rec->liveOdcs, 0);
}

TEST_F(Zdcs, TermDestroysTheDeviceContextsLeftOpen) {
  IMA_ZDC a = Window(0), b = Window(1);
  ASSERT_EQ(ima.pushZDC(b), 1);
  EXPECT_EQ(rec->liveOdcs, 2);
  Close();
  EXPECT_EQ(rec->liveOdcs, 0);
  EXPECT_EQ(rec->liveInstances, 0);
  // Their handles are dead now, whatever reopens.
  ASSERT_EQ(Open(), 1);
  host.Clear();
  EXPECT_EQ(ima.getZDCKind(a), 0);
  EXPECT_EQ(ima.destroyZDC(b), 0);
  EXPECT_EQ(CountReports(10803), 2);
}

TEST_F(Zdcs, EverySlotRefusesABadHandle) {
  IMA_ZDC dead = Window();
  ima.destroyZDC(dead);
  float m[16] = {};
  POINT p[2] = {};
  SIZE s{};
  const float six[6] = {1, 0, 0, 1, 0, 0};
  struct Case {
    const char *name;
    std::function<LONG_PTR(IMA_ZDC)> call;
  } cases[] = {
      {"createBitmapZDC", [&](IMA_ZDC z) { return (LONG_PTR)ima.createBitmapZDC(z, 0, 0); }},
      {"destroyZDC", [&](IMA_ZDC z) { return ima.destroyZDC(z); }},
      {"setUserWord", [&](IMA_ZDC z) { return (LONG_PTR)ima.setUserWord(z, 0, 1); }},
      {"getUserWord", [&](IMA_ZDC z) { return (LONG_PTR)ima.getUserWord(z, 0); }},
      {"setUserLong", [&](IMA_ZDC z) { return (LONG_PTR)ima.setUserLong(z, 0, 1); }},
      {"getUserLong", [&](IMA_ZDC z) { return (LONG_PTR)ima.getUserLong(z, 0); }},
      {"getDeviceCaps", [&](IMA_ZDC z) { return (LONG_PTR)ima.getDeviceCaps(z, 90); }},
      {"getDeviceHandle", [&](IMA_ZDC z) { return (LONG_PTR)ima.getDeviceHandle(z); }},
      {"pushZDC", [&](IMA_ZDC z) { return (LONG_PTR)ima.pushZDC(z); }},
      {"popZDC", [&](IMA_ZDC z) { return (LONG_PTR)ima.popZDC(z); }},
      {"getMatrix", [&](IMA_ZDC z) { return (LONG_PTR)ima.getMatrix(z, m); }},
      {"combineMatrix2D", [&](IMA_ZDC z) { return (LONG_PTR)ima.combineMatrix2D(z, six, 1); }},
      {"combineMatrix3D", [&](IMA_ZDC z) { return (LONG_PTR)ima.combineMatrix3D(z, m, 1); }},
      {"pushMatrix", [&](IMA_ZDC z) { return (LONG_PTR)ima.pushMatrix(z); }},
      {"popMatrix", [&](IMA_ZDC z) { return (LONG_PTR)ima.popMatrix(z); }},
      {"transformPoints", [&](IMA_ZDC z) { return (LONG_PTR)ima.transformPoints(z, m, p, 1, 5); }},
      {"setMapMode", [&](IMA_ZDC z) { return (LONG_PTR)ima.setMapMode(z, 1); }},
      {"getMapMode", [&](IMA_ZDC z) { return (LONG_PTR)ima.getMapMode(z); }},
      {"setWindow", [&](IMA_ZDC z) { return (LONG_PTR)ima.setWindow(z, p, &s); }},
      {"getWindow", [&](IMA_ZDC z) { return (LONG_PTR)ima.getWindow(z, p, &s); }},
      {"setViewport", [&](IMA_ZDC z) { return (LONG_PTR)ima.setViewport(z, p, &s); }},
      {"getViewport", [&](IMA_ZDC z) { return (LONG_PTR)ima.getViewport(z, p, &s); }},
      {"lpToDP", [&](IMA_ZDC z) { return (LONG_PTR)ima.lpToDP(z, p, p, 1); }},
      {"dpToLP", [&](IMA_ZDC z) { return (LONG_PTR)ima.dpToLP(z, p, p, 1); }},
      {"polylineDev", [&](IMA_ZDC z) { return (LONG_PTR)ima.polylineDev(z, p, 2); }},
      {"polygonDev", [&](IMA_ZDC z) { return (LONG_PTR)ima.polygonDev(z, p, 2); }},
      {"getZDCKind", [&](IMA_ZDC z) { return (LONG_PTR)ima.getZDCKind(z); }},
  };
  for (IMA_ZDC bad :
       {dead, reinterpret_cast<IMA_ZDC>(0x1234), static_cast<IMA_ZDC>(nullptr), reinterpret_cast<IMA_ZDC>(rec)}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      Forget();
      host.Clear();
      m[0] = 42;
      EXPECT_EQ(c.call(bad), 0);
      EXPECT_EQ(CountReports(10803), 1);
      EXPECT_EQ(rec->callCount, 0);
      EXPECT_EQ(m[0], 42);  // the output is left alone
    }
  }
}

TEST_F(Zdcs, ANullProcessorSlotIsReportedNotCalled) {
  rec->absent = (1ull << 13) | (1ull << 44) | (1ull << 14);
  IMA_ZDC zdc = Window(1);
  ASSERT_NE(zdc, nullptr);
  host.Clear();
  const POINT line[2] = {{0, 0}, {5, 5}};
  EXPECT_EQ(ima.getDeviceCaps(zdc, 8), 0);
  EXPECT_EQ(ima.polylineDev(zdc, line, 2), 0);
  EXPECT_EQ(ima.setMapMode(zdc, 2), 0);
  EXPECT_EQ(CountReports(10819), 3);
  ima.destroyZDC(zdc);
  rec->absent = 0;
}

TEST_F(Zdcs, LinesAndPolygonsPassStraightThrough) {
  IMA_ZDC zdc = Window();
  const POINT pts[3] = {{1, 2}, {3, 4}, {5, 6}};
  EXPECT_EQ(ima.polylineDev(zdc, pts, 3), 1);
  EXPECT_EQ(ima.polygonDev(zdc, pts, 3), 1);
  ASSERT_EQ(Calls(44).size(), 1u);
  ASSERT_EQ(Calls(46).size(), 1u);
  EXPECT_EQ(Calls(44)[0].args[1], reinterpret_cast<LONG_PTR>(pts));
  EXPECT_EQ(Calls(44)[0].args[2], 3);
  EXPECT_EQ(Calls(46)[0].args[2], 3);
  rec->failing = 1ull << 44;
  EXPECT_EQ(ima.polylineDev(zdc, pts, 3), 0);
  rec->failing = 0;
  ima.destroyZDC(zdc);
}

// ---- The transform pipeline --------------------------------------------------------------

TEST_F(Zdcs, CombineCodesAsATable) {
  struct Case {
    int code;
    float x, y;
  } cases[] = {{1, 12, 0}, {2, 22, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    IMA_ZDC zdc = Window();
    const float translate[6] = {1, 0, 0, 1, 10, 0};
    const float scale[6] = {2, 0, 0, 2, 0, 0};
    ASSERT_EQ(ima.combineMatrix2D(zdc, translate, 3), 1);
    ASSERT_EQ(ima.combineMatrix2D(zdc, scale, c.code), 1);
    const float in[2] = {1, 0};
    float out[2];
    ASSERT_EQ(ima.transformPoints(zdc, in, out, 1, 9), 1);
    EXPECT_EQ(out[0], c.x);
    EXPECT_EQ(out[1], c.y);
    ima.destroyZDC(zdc);
  }
  IMA_ZDC zdc = Window();
  const float n[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(ima.combineMatrix2D(zdc, n, 3), 1);
  float m[16];
  ima.getMatrix(zdc, m);
  const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 5, 6, 0, 1};
  EXPECT_EQ(memcmp(m, expected, sizeof m), 0);
  float m16[16];
  ImaIdentity3D(m16);
  m16[14] = 7;
  ASSERT_EQ(ima.combineMatrix3D(zdc, m16, 3), 1);
  ima.getMatrix(zdc, m);
  EXPECT_EQ(memcmp(m, m16, sizeof m), 0);
  for (int bad : {0, 4, -1}) {
    host.Clear();
    EXPECT_EQ(ima.combineMatrix2D(zdc, n, bad), 0);
    EXPECT_EQ(ima.combineMatrix3D(zdc, m16, bad), 0);
    EXPECT_EQ(CountReports(10803), 2);
    ima.getMatrix(zdc, m);
    EXPECT_EQ(memcmp(m, m16, sizeof m), 0);
  }
  ima.destroyZDC(zdc);
}

TEST_F(Zdcs, TheMatrixStackIsTenDeep) {
  IMA_ZDC zdc = Window();
  for (int i = 0; i < 10; ++i) {
    const float t[6] = {1, 0, 0, 1, static_cast<float>(i), 0};
    ASSERT_EQ(ima.combineMatrix2D(zdc, t, 3), 1);
    EXPECT_EQ(ima.pushMatrix(zdc), 1) << i;
  }
  host.Clear();
  EXPECT_EQ(ima.pushMatrix(zdc), 0);
  EXPECT_EQ(CountReports(10803), 1);
  for (int i = 9; i >= 0; --i) {
    ASSERT_EQ(ima.popMatrix(zdc), 1);
    float m[16];
    ima.getMatrix(zdc, m);
    EXPECT_EQ(m[12], i);
  }
  host.Clear();
  EXPECT_EQ(ima.popMatrix(zdc), 0);
  EXPECT_EQ(CountReports(10803), 1);
  ima.destroyZDC(zdc);
}

TEST_F(Zdcs, MappingIsForwardedAndRefusedWhereThereIsNoDevice) {
  IMA_ZDC window = Window();
  const POINT origin{10, 20};
  const SIZE extent{2, 4};
  EXPECT_EQ(ima.setMapMode(window, 8), 1);
  EXPECT_EQ(ima.getMapMode(window), 8);
  EXPECT_EQ(ima.setWindow(window, nullptr, &extent), 1);
  EXPECT_EQ(ima.setViewport(window, &origin, nullptr), 1);
  ASSERT_EQ(Calls(16).size(), 1u);
  EXPECT_EQ(Calls(16)[0].args[1], 0);  // a null origin is passed on
  POINT o{};
  SIZE e{};
  EXPECT_EQ(ima.getWindow(window, &o, &e), 1);
  EXPECT_EQ(e.cx, 2);
  EXPECT_EQ(ima.getViewport(window, &o, nullptr), 1);
  EXPECT_EQ(o.x, 10);
  const POINT logical[1] = {{4, 8}};
  POINT device[1];
  EXPECT_EQ(ima.lpToDP(window, logical, device, 1), 1);
  EXPECT_EQ(device[0].x, 12);  // 4 * 1 / 2 + 10
  EXPECT_EQ(device[0].y, 22);
  EXPECT_EQ(ima.dpToLP(window, device, device, 1), 1);
  EXPECT_EQ(device[0].x, 4);

  ExportParams request{};
  IMA_ZDC file = ima.createFileZDC("x.rec", &request, 0, 0);
  IMA_ZDC metafile = ima.createMetafileZDC(0, 0);
  for (IMA_ZDC zdc : {file, metafile}) {
    Forget();
    host.Clear();
    device[0] = POINT{-1, -1};
    EXPECT_EQ(ima.lpToDP(zdc, logical, device, 1), 0);
    EXPECT_EQ(ima.dpToLP(zdc, logical, device, 1), 0);
    EXPECT_EQ(CountReports(10803), 2);
    EXPECT_EQ(rec->callCount, 0);
    EXPECT_EQ(device[0].x, -1);
    ima.destroyZDC(zdc);
  }
  ima.destroyZDC(window);
}

}  // namespace
}  // namespace imatest
