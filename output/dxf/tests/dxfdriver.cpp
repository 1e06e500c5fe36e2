// The test driver of the DXF processor.

#include "dxfdriver.h"

#include "imamatrix.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace dxftest {

std::ostream &operator<<(std::ostream &os, const Group &g) { return os << "(" << g.code << ", " << g.value << ")"; }

ValueType TypeOf(int code) {
  if ((code >= 10 && code <= 59)) return ValueType::kReal;
  if (code >= 60 && code <= 99) return ValueType::kInt;
  return ValueType::kString;
}

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1A";  // and its zero byte

bool ParseAscii(const std::string &b, std::vector<Group> *groups, std::string *error) {
  size_t at = 0;
  auto line = [&](std::string *out) {
    size_t end = b.find("\r\n", at);
    if (end == std::string::npos) return false;
    *out = b.substr(at, end - at);
    if (out->find('\n') != std::string::npos || out->find('\r') != std::string::npos) return false;
    at = end + 2;
    return true;
  };
  while (at < b.size()) {
    std::string code, value;
    if (!line(&code) || !line(&value)) {
      *error = "a group without CR LF line ends at byte " + std::to_string(at);
      return false;
    }
    if (code.size() != 3) {
      *error = "code not in three columns: '" + code + "'";
      return false;
    }
    groups->push_back(Group{atoi(code.c_str()), value});
  }
  return true;
}

bool ParseBinary(const std::string &b, std::vector<Group> *groups, std::string *error) {
  size_t at = sizeof kSentinel;
  while (at < b.size()) {
    int code = static_cast<unsigned char>(b[at++]);
    Group g{code, ""};
    switch (TypeOf(code)) {
      case ValueType::kString: {
        size_t end = b.find('\0', at);
        if (end == std::string::npos) {
          *error = "an unterminated string";
          return false;
        }
        g.value = b.substr(at, end - at);
        at = end + 1;
        break;
      }
      case ValueType::kReal: {
        if (at + 8 > b.size()) {
          *error = "a short real";
          return false;
        }
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(b[at + i]);
        double v;
        memcpy(&v, &bits, sizeof v);
        char text[40];
        snprintf(text, sizeof text, "%f", v);
        g.value = text;
        at += 8;
        break;
      }
      case ValueType::kInt: {
        if (at + 2 > b.size()) {
          *error = "a short integer";
          return false;
        }
        auto v = static_cast<int16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
        g.value = std::to_string(v);
        at += 2;
        break;
      }
    }
    groups->push_back(g);
  }
  return true;
}

}  // namespace

bool ParseDxf(const std::string &bytes, std::vector<Group> *groups, std::string *error) {
  groups->clear();
  if (bytes.compare(0, sizeof kSentinel, std::string(kSentinel, sizeof kSentinel)) == 0)
    return ParseBinary(bytes, groups, error);
  return ParseAscii(bytes, groups, error);
}

std::vector<Group> EntityAt(const std::vector<Group> &groups, size_t at) {
  std::vector<Group> out;
  if (at >= groups.size()) return out;
  out.push_back(groups[at]);
  for (size_t i = at + 1; i < groups.size() && groups[i].code != 0; ++i) out.push_back(groups[i]);
  return out;
}

std::vector<size_t> Find(const std::vector<Group> &groups, const std::string &name) {
  std::vector<size_t> out;
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i].code == 0 && groups[i].value == name) out.push_back(i);
  return out;
}

// ---- The fixture's imaging system ---------------------------------------------------

std::vector<LineStyleDef> FixtureIma::styles;
float FixtureIma::styleScale = 1.0f;
bool FixtureIma::metricsOk = false;
ImaFontMetrics FixtureIma::metrics{};

void FixtureIma::Reset() {
  styles.clear();
  styleScale = 1.0f;
  metricsOk = false;
  metrics = ImaFontMetrics{};
}

namespace {

float WINAPI LineStyleScale(void *) { return FixtureIma::styleScale; }

int WINAPI LineStyleDefOf(LineStyleDef *definition, int id) {
  size_t i = static_cast<size_t>(id - ZROLS_USER);
  if (definition && id >= ZROLS_USER && i < FixtureIma::styles.size()) *definition = FixtureIma::styles[i];
  return static_cast<int>(FixtureIma::styles.size());
}

int WINAPI FontMetrics(void *, ImaFontMetrics *metrics) {
  if (!FixtureIma::metricsOk) return 0;
  *metrics = FixtureIma::metrics;
  return 1;
}

}  // namespace

IMA_TABLE FixtureIma::Table() {
  IMA_TABLE t = imamatrix::Table();
  t.getLineStyleScale = LineStyleScale;
  t.getLineStyleDef = LineStyleDefOf;
  t.getFontMetrics = FontMetrics;
  return t;
}

// ---- The test ----------------------------------------------------------------------------

void DxfTest::SetUp() {
  ZrTestReset();
  FixtureIma::Reset();
  ASSERT_TRUE(dxf.Load("ZRODXF32.DLL", "ZRO_INFO", ZRO_VERSION, ZRO_SLOTS));
  table = reinterpret_cast<const ZRO_TABLE *>(dxf.table.data());
  copy = *table;
  ima = FixtureIma::Table();
  CallerInfo info = host.Caller("DxfTest");
  info.version = ZRO_VERSION;
  instance = dxf.Open(info);
  ASSERT_NE(instance, nullptr);
  host.Clear();
  request.resolution = 100;
  request.scale = 1;
  request.originX = 0;
  request.originY = 800;
  request.page = RECT{0, 0, 1000, 800};
  request.bounds = RECT{0, 0, 1000, 800};
  request.target = ZroRectF{0, 8, 10, 0};
  request.zdc = &request;  // any address: the fixture ignores it
  strcpy(request.descriptor.displayName, "AutoCAD DXF");
  strcpy(request.descriptor.libraryFile, "ZRODXF32.DLL");
  strcpy(request.descriptor.formatKey, "DXF");
}

void DxfTest::TearDown() {
  if (instance) dxf.Close(instance);
  dxf.Unload();
  ZrTestScriptClear();
}

std::vector<std::string> DxfTest::Heard() const {
  std::vector<std::string> out;
  for (const zrtest::Report &r : host.Texts())
    out.push_back(std::to_string(r.id) + ":" + std::to_string(r.flags & ~ZRMSG_TEXT));
  return out;
}

HODC DxfTest::Export(const char *options, const std::string &name) {
  request.options = options;
  return T().createExportODC(instance, Path(name).c_str(), &request, &ima, &copy);
}

std::vector<Group> DxfTest::Close(HODC odc, LONG_PTR expected) {
  EXPECT_EQ(T().deleteODC(odc), expected);
  std::vector<Group> groups;
  std::string error;
  EXPECT_TRUE(ParseDxf(zrtest::ReadFile(Path()), &groups, &error)) << error;
  return groups;
}

}  // namespace dxftest
