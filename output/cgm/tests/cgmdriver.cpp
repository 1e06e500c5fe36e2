// The test driver of the CGM processor.

#include "cgmdriver.h"

#include <string.h>

#include <sstream>

namespace cgmtest {

ImaFontMetrics gMetrics{};
bool gMetricsOk = false;
int gMetricsCalls = 0;

namespace {

int WINAPI ScriptedMetrics(void *, ImaFontMetrics *metrics) {
  ++gMetricsCalls;
  if (!gMetricsOk) return 0;
  *metrics = gMetrics;
  return 1;
}

}  // namespace

std::vector<std::string> Decode(const std::string &file) {
  std::string out;
  int status =
      zrtest::RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/output/cgm/tests/cgmdecode.py '" + file + "'", &out);
  EXPECT_EQ(status, 0) << file << ": " << out.substr(0, 400);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Body(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string &l : lines) {
    if (l.rfind("0/5 ", 0) == 0) in = false;
    if (in) out.push_back(l);
    if (l.rfind("0/4 ", 0) == 0) in = true;
  }
  return out;
}

std::vector<std::string> Only(const std::vector<std::string> &lines, const std::string &name) {
  std::vector<std::string> out;
  for (const std::string &l : lines) {
    size_t from = l.find(' ');
    if (from == std::string::npos) continue;
    size_t to = l.find(' ', from + 1);
    if (l.compare(from + 1, to == std::string::npos ? std::string::npos : to - from - 1, name) == 0) out.push_back(l);
  }
  return out;
}

Bytes Words(std::initializer_list<unsigned> words) {
  Bytes out;
  for (unsigned w : words) {
    out.push_back(static_cast<unsigned char>(w >> 8));
    out.push_back(static_cast<unsigned char>(w));
  }
  return out;
}

void CgmTest::SetUp() {
  ZrTestReset();
  ASSERT_TRUE(cgm.Load("ZROCGM32.DLL", "ZRO_INFO", ZRO_VERSION, ZRO_SLOTS));
  table = reinterpret_cast<const ZRO_TABLE *>(cgm.table.data());
  copy = *table;
  ima.getFontMetrics = ScriptedMetrics;
  gMetricsOk = false;
  gMetricsCalls = 0;
  Open("CgmTest");
}

void CgmTest::Open(const char *appName) {
  if (instance) cgm.Close(instance);
  CallerInfo info = host.Caller(appName);
  info.version = ZRO_VERSION;
  instance = cgm.Open(info);
  ASSERT_NE(instance, nullptr);
  request = ExportParams{};
  request.resolution = 1000;
  request.page = RECT{0, 0, 2000, 1500};
  strcpy(request.descriptor.displayName, "Computer Graphics Metafile");
  strcpy(request.descriptor.libraryFile, "ZROCGM32.DLL");
  strcpy(request.descriptor.formatKey, "CGM");
  // The start's length, from an export with nothing drawn.
  HODC odc = Export("empty.cgm");
  ASSERT_NE(odc, nullptr);
  ASSERT_EQ(T().deleteODC(odc), 1);
  startSize = zrtest::ReadFile(Path("empty.cgm")).size() - 4;
  host.Clear();
}

void CgmTest::TearDown() {
  if (instance) cgm.Close(instance);
  cgm.Unload();
}

std::vector<std::string> CgmTest::Heard() const {
  std::vector<std::string> out;
  for (const zrtest::Report &r : host.Texts())
    out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT));
  return out;
}

HODC CgmTest::Export(const std::string &name, DWORD flags, const char *options) {
  request.flags = flags;
  request.options = options;
  return T().createExportODC(instance, Path(name).c_str(), &request, &ima, &copy);
}

Bytes CgmTest::BodyBytes(const std::string &file) {
  std::string all = zrtest::ReadFile(file);
  if (all.size() < startSize + 4) return {};
  return Bytes(all.begin() + static_cast<long>(startSize), all.end() - 4);
}

}  // namespace cgmtest
