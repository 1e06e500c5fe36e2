#include "import_fixture.h"

#include <dirent.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

namespace zritest {
namespace {

ImportTest *gCurrent = nullptr;

int WINAPI RecordingSink(const ZRI_RECORD *record, ULONG_PTR userValue) {
  ImportTest *t = gCurrent;
  EXPECT_EQ(userValue, 0xC0FFEEu);
  if (t == nullptr) return 1;
  return t->Record(*record);
}

}  // namespace

const char *const kDrawing =
    "ZRTEXT 1\n"
    "# a square, a frame and a word\n"
    "pen 255 0 0 0.5\n"
    "line 0 0 10 0 10 10 0 10 0 0\n"
    "status Drawing the frame\n"
    "rect 1 9 9 1\n"
    "pen 0 0 255\n"
    "text 2 5 1.5 Plan A\n";

void ImportTest::SetUp() {
  ASSERT_TRUE(lib.Load(std::string(ZRTEST_TESTBIN_DIR) + "/ZRITXT32.DLL", "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS));
  ASSERT_EQ(lib.info.tableSize, sizeof table);
  memcpy(&table, lib.table.data(), sizeof table);
  table.recordSink = RecordingSink;
  owner =
      CreateWindowEx(0, "STATIC", "Host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  instance = lib.Open(host.Caller("ImportTest", owner));
  ASSERT_NE(instance, nullptr);
  host.Clear();
  gCurrent = this;
}

void ImportTest::TearDown() {
  gCurrent = nullptr;
  if (instance) lib.Close(instance);
  DestroyWindow(owner);
}

int ImportTest::Record(const ZRI_RECORD &r) {
  int answer = onRecord ? onRecord(r) : 1;
  Seen s{r.head.type, r.head.position, {}, {}, {}};
  switch (r.head.type) {
    case ZRI_BEGIN:
      context = r.begin.context;
      break;
    case ZRI_POLYLINE:
      s.points.assign(r.polyline.points, r.polyline.points + 2 * r.polyline.pointCount);
      s.color = r.polyline.line.color;
      break;
    case ZRI_RECTANGLE:
      s.points = {r.rectangle.left, r.rectangle.top, r.rectangle.right, r.rectangle.bottom};
      s.color = r.rectangle.line.color;
      break;
    case ZRI_TEXT:
      s.text = r.text.text;
      s.points = {r.text.x, r.text.y, r.text.height};
      s.color = r.text.fill.fill;
      break;
  }
  records.push_back(s);
  return answer;
}

int ImportTest::Import(WORD flags, const std::string &path, const char *options) {
  ZRI_REQUEST request{flags, path.c_str(), &table, 0xC0FFEE, options};
  return table.importFile(instance, &request);
}

int ImportTest::ImportMemory(WORD flags, const std::string &name, const std::string *bytes, const char *options) {
  ZRI_REQUEST request{flags, name.c_str(), &table, 0xC0FFEE, options};
  return table.importMemory(instance, &request, bytes ? bytes->data() : nullptr,
                            bytes ? static_cast<DWORD>(bytes->size()) : 0);
}

std::vector<DWORD> ImportTest::Types() const {
  std::vector<DWORD> out;
  for (const Seen &s : records) out.push_back(s.type);
  return out;
}

std::vector<UINT> ImportTest::Heard() const {
  std::vector<UINT> out;
  for (const zrtest::Report &r : host.Texts()) out.push_back(r.id);
  return out;
}

int ImportTest::OpenHandles(const std::string &path) {
  char wanted[PATH_MAX];
  if (realpath(path.c_str(), wanted) == nullptr) return 0;
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  if (d == nullptr) return 0;
  while (dirent *e = readdir(d)) {
    char link[PATH_MAX];
    std::string fd = std::string("/proc/self/fd/") + e->d_name;
    ssize_t k = readlink(fd.c_str(), link, sizeof link - 1);
    if (k <= 0) continue;
    link[k] = '\0';
    if (strcmp(link, wanted) == 0) ++n;
  }
  closedir(d);
  return n;
}

}  // namespace zritest
