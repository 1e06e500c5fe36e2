#include "vcthost.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <sstream>

namespace vcttest {
namespace {

VctHost *gCurrent = nullptr;

int WINAPI RecordingSink(const ZRI_RECORD *record, ULONG_PTR userValue) {
  EXPECT_EQ(userValue, 0x5EEDu);
  return gCurrent ? gCurrent->Record(*record) : 1;
}

std::vector<std::string> Words(const std::string &line) {
  // Blank-separated, a quoted word kept whole (quotes inside stand as they are
  // up to the last quote of the word's run).
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = i;
    if (line[i] == '"') {
      j = line.find("\" ", i + 1);
      j = j == std::string::npos ? line.size() : j + 1;
    } else {
      while (j < line.size() && line[j] != ' ') ++j;
    }
    words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

int BuiltinPenNumber(const LineAttr &l) {
  static const BYTE rgb[8][3] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  if (l.width != 0 || l.dashCount != 0 || (l.style != 0 && l.style != 1)) return 0;
  for (int i = 0; i < 8; ++i)
    if (l.color.red == rgb[i][0] && l.color.green == rgb[i][1] && l.color.blue == rgb[i][2]) return i + 1 + 8 * l.style;
  return 0;
}

std::string ModulePath(const char *file) { return std::string(ZRTEST_BIN_DIR) + "/" + file; }

std::string FixturePath(const std::string &name) {
  return std::string(ZRTEST_SOURCE_DIR) + "/graphimport/vectrine/tests/fixtures/" + name;
}

VctHost::VctHost(const std::string &module) {
  std::string file = module.empty() ? ModulePath("ZRIVCT32.DLL") : module;
  if (!lib.Load(file, "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS)) return;
  memcpy(&table, lib.table.data(), sizeof table);
  table.recordSink = RecordingSink;
  owner =
      CreateWindowEx(0, "STATIC", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  instance = lib.Open(host.Caller("VctTest", owner));
  host.Clear();
  gCurrent = this;
}

VctHost::~VctHost() {
  gCurrent = nullptr;
  if (instance) lib.Close(instance);
  if (owner) DestroyWindow(owner);
}

int VctHost::Record(const ZRI_RECORD &r) {
  int answer = onRecord ? onRecord(r) : 1;
  Seen s;
  s.type = r.head.type;
  s.position = r.head.position;
  s.mask = r.head.mask;
  switch (r.head.type) {
    case ZRI_BEGIN:
      s.hasExtents = r.begin.hasExtents != 0;
      s.extents = r.begin.extents;
      break;
    case ZRI_POLYLINE:
      s.line = r.polyline.line;
      s.points.assign(r.polyline.points, r.polyline.points + 2 * r.polyline.pointCount);
      break;
    case ZRI_TEXT:
      s.x = r.text.x;
      s.y = r.text.y;
      s.height = r.text.height;
      s.widthFactor = r.text.widthFactor;
      s.angle = r.text.angle;
      s.face.assign(r.text.faceName, strnlen(r.text.faceName, sizeof r.text.faceName));
      s.text = r.text.text;
      s.style = r.text.style;
      s.pitchFamily = r.text.pitchFamily;
      s.alignment = r.text.alignment;
      s.fill = r.text.fill;
      break;
  }
  records.push_back(s);
  return answer;
}

int VctHost::Import(const std::string &path, WORD flags, const char *options) {
  records.clear();
  ZRI_REQUEST request{flags, path.c_str(), &table, 0x5EED, options};
  return table.importFile(instance, &request);
}

int VctHost::ImportMemory(const std::string &bytes, WORD flags, const char *options) {
  records.clear();
  ZRI_REQUEST request{flags, "memory.vct", &table, 0x5EED, options};
  return table.importMemory(instance, &request, bytes.data(), static_cast<DWORD>(bytes.size()));
}

std::string VctHost::Describe(int result) const {
  std::string out;
  char buffer[512];
  for (const Seen &s : records) {
    if (s.type == ZRI_BEGIN) {
      out += "begin\n";
    } else if (s.type == ZRI_END) {
      out += "end\n";
    } else if (s.type == ZRI_POLYLINE) {
      snprintf(buffer, sizeof buffer, "polyline %d", BuiltinPenNumber(s.line));
      out += buffer;
      for (double v : s.points) {
        snprintf(buffer, sizeof buffer, " %.9g", v);
        out += buffer;
      }
      out += "\n";
    } else if (s.type == ZRI_TEXT) {
      LineAttr pen{};
      pen.color = s.fill.fill;
      snprintf(buffer, sizeof buffer, "text %d %.9g %.9g %.9g %.9g \"%s\" \"%s\"\n", BuiltinPenNumber(pen), s.x, s.y,
               s.height, s.angle, s.face.c_str(), s.text.c_str());
      out += buffer;
    }
  }
  out += "result " + std::to_string(result) + "\n";
  return out;
}

std::vector<UINT> VctHost::Heard() const {
  std::vector<UINT> ids;
  for (const zrtest::Report &r : host.Texts()) {
    if (r.id != 0) ids.push_back(r.id);  // the symbol engine's version reports have none
  }
  return ids;
}

std::string VctHost::Setting(const char *key) const {
  char value[1024];
  GetPrivateProfileString("Options,ZRIVCT", key, "", value, sizeof value, host.profile().c_str());
  return value;
}

void ExpectSameRecords(const std::string &expected, const std::string &actual, double tolerance) {
  std::vector<std::string> e = Lines(expected), a = Lines(actual);
  ASSERT_EQ(e.size(), a.size()) << "expected:\n" << expected << "actual:\n" << actual;
  for (size_t i = 0; i < e.size(); ++i) {
    std::vector<std::string> we = Words(e[i]), wa = Words(a[i]);
    ASSERT_EQ(we.size(), wa.size()) << e[i] << "\n" << a[i];
    for (size_t k = 0; k < we.size(); ++k) {
      char *end1, *end2;
      double x = strtod(we[k].c_str(), &end1), y = strtod(wa[k].c_str(), &end2);
      if (*end1 == '\0' && *end2 == '\0' && !we[k].empty() && we[k][0] != '"')
        EXPECT_NEAR(x, y, tolerance * (1 + fabs(x))) << "line " << i + 1 << ": " << e[i] << "\n" << a[i];
      else
        EXPECT_EQ(we[k], wa[k]) << "line " << i + 1;
    }
  }
}

}  // namespace vcttest
