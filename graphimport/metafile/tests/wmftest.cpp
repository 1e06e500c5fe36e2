#include "wmftest.h"

#include <string.h>

namespace wmftest {
namespace {

WmfTest *gCurrent = nullptr;

int WINAPI Sink(const ZRI_RECORD *record, ULONG_PTR) { return gCurrent ? gCurrent->Record(*record) : 1; }

void Put16(std::string &s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string &s, DWORD v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>(v >> 16));
}
DWORD Get32(const BYTE *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

}  // namespace

size_t DibBytes(const BYTE *dib) {
  DWORD header = Get32(dib);
  LONG width = static_cast<LONG>(Get32(dib + 4)), height = static_cast<LONG>(Get32(dib + 8));
  WORD bits = static_cast<WORD>(dib[14] | (dib[15] << 8));
  DWORD compression = Get32(dib + 16), image = Get32(dib + 20), used = Get32(dib + 32);
  size_t colours = used ? used : bits <= 8 ? 1u << bits : 0;
  size_t masks = compression == 3 ? 12 : 0;
  size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  size_t rows = height < 0 ? size_t(-height) : size_t(height);
  size_t data = compression == 0 || compression == 3 ? stride * rows : image;
  return header + masks + colours * 4 + data;
}

std::string Rec(WORD function, std::initializer_list<int> words, const std::string &raw) {
  std::string body;
  for (int w : words) Put16(body, w);
  body += raw;
  if (body.size() % 2) body += '\0';
  std::string r;
  Put32(r, static_cast<DWORD>(3 + body.size() / 2));
  Put16(r, function);
  return r + body;
}

std::string Colorref(int r, int g, int b) { return std::string{char(r), char(g), char(b), 0}; }

std::string Points(std::initializer_list<std::pair<int, int>> points) {
  std::string s;
  for (auto [x, y] : points) {
    Put16(s, x);
    Put16(s, y);
  }
  return s;
}

std::string Metafile(const std::vector<std::string> &records, WORD objects) {
  std::string body;
  DWORD largest = 3;
  for (const std::string &r : records) {
    body += r;
    largest = std::max(largest, Get32(reinterpret_cast<const BYTE *>(r.data())));
  }
  body += Rec(0, {});
  std::string h;
  Put16(h, 1);
  Put16(h, 9);
  Put16(h, 0x0300);
  Put32(h, static_cast<DWORD>(9 + body.size() / 2));
  Put16(h, objects);
  Put32(h, largest);
  Put16(h, 0);
  return h + body;
}

std::string Dib(LONG width, LONG height, WORD bits, const std::string &table, const std::string &rows, DWORD used) {
  std::string h;
  Put32(h, 40);
  Put32(h, static_cast<DWORD>(width));
  Put32(h, static_cast<DWORD>(height));
  Put16(h, 1);
  Put16(h, bits);
  Put32(h, 0);
  Put32(h, static_cast<DWORD>(rows.size()));
  Put32(h, 0);
  Put32(h, 0);
  Put32(h, used);
  Put32(h, 0);
  return h + table + rows;
}

std::string RecordedMetafile(void (*draw)(HDC)) {
  HDC dc = CreateMetaFile(nullptr);
  EXPECT_NE(dc, nullptr);
  draw(dc);
  HMETAFILE mf = CloseMetaFile(dc);
  UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
  std::string bytes(size, '\0');
  GetMetaFileBitsEx(mf, size, bytes.data());
  DeleteMetaFile(mf);
  return bytes;
}

void WmfTest::SetUp() {
  ASSERT_TRUE(lib.Load(std::string(ZRTEST_BIN_DIR) + "/ZRIWMF32.DLL", "ZRI_INFO", ZRI_VERSION, ZRI_SLOTS));
  memcpy(&table, lib.table.data(), sizeof table);
  table.recordSink = Sink;
  instance = lib.Open(host.Caller("WmfTest"));
  ASSERT_NE(instance, nullptr);
  host.Clear();
  gCurrent = this;
}

void WmfTest::TearDown() {
  gCurrent = nullptr;
  if (instance) lib.Close(instance);
}

std::string WmfTest::Fixture(const std::string &name) {
  return std::string(ZRTEST_SOURCE_DIR) + "/graphimport/metafile/tests/fixtures/" + name;
}

int WmfTest::ImportFile(const std::string &path, WORD flags) {
  records.clear();
  ZRI_REQUEST request{flags, path.c_str(), &table, 0, nullptr};
  return table.importFile(instance, &request);
}

int WmfTest::ImportBytes(const std::string &bytes, WORD flags) {
  records.clear();
  ZRI_REQUEST request{flags, "memory.wmf", &table, 0, nullptr};
  return table.importMemory(instance, &request, bytes.data(), static_cast<DWORD>(bytes.size()));
}

std::vector<Seen> WmfTest::Drawn(const std::string &bytes, int *result) {
  int r = ImportBytes(bytes);
  if (result) *result = r;
  std::vector<Seen> out;
  for (const Seen &s : records)
    if (s.type != ZRI_BEGIN && s.type != ZRI_END) out.push_back(s);
  return out;
}

std::vector<UINT> WmfTest::Heard() const {
  std::vector<UINT> out;
  for (const zrtest::Report &r : host.Texts()) out.push_back(r.id);
  return out;
}

int WmfTest::Record(const ZRI_RECORD &r) {
  Seen s;
  s.type = r.head.type;
  s.mask = r.head.mask;
  auto takeFill = [&s](const FillAttr &f) {
    s.fill = f;
    if (f.kind == ZRI_FILL_PATTERN && f.pattern)
      s.pattern.assign(reinterpret_cast<const char *>(f.pattern), DibBytes(f.pattern));
    s.fill.pattern = nullptr;
  };
  switch (r.head.type) {
    case ZRI_POLYLINE:
      s.line = r.polyline.line;
      s.points.assign(r.polyline.points, r.polyline.points + 2 * r.polyline.pointCount);
      break;
    case ZRI_POLYGONSET: {
      s.line = r.polygonSet.line;
      takeFill(r.polygonSet.fill);
      size_t total = 0;
      for (DWORD i = 0; i < r.polygonSet.ringCount; ++i) {
        s.rings.push_back(r.polygonSet.ringPoints[i]);
        total += static_cast<size_t>(r.polygonSet.ringPoints[i]);
      }
      s.points.assign(r.polygonSet.points, r.polygonSet.points + 2 * total);
      break;
    }
    case ZRI_RECTANGLE:
    case ZRI_ROUNDRECT: {
      const ZriRectangleRecord &q = r.rectangle;
      s.line = q.line;
      takeFill(q.fill);
      double b[4] = {q.left, q.top, q.right, q.bottom};
      memcpy(s.box, b, sizeof b);
      s.centre[0] = q.x;
      s.centre[1] = q.y;
      s.radius[0] = q.radiusX;
      s.radius[1] = q.radiusY;
      break;
    }
    case ZRI_ELLIPSE:
    case ZRI_ARC:
    case ZRI_PIE:
    case ZRI_CHORD: {
      const ZriEllipticRecord &e = r.elliptic;
      s.line = e.line;
      takeFill(e.fill);
      double b[4] = {e.left, e.top, e.right, e.bottom};
      memcpy(s.box, b, sizeof b);
      s.centre[0] = e.x;
      s.centre[1] = e.y;
      s.start[0] = e.startX;
      s.start[1] = e.startY;
      s.end[0] = e.endX;
      s.end[1] = e.endY;
      break;
    }
    case ZRI_TEXT: {
      const ZriTextRecord &t = r.text;
      takeFill(t.fill);
      s.centre[0] = t.x;
      s.centre[1] = t.y;
      s.text = t.text;
      s.face.assign(t.faceName, strnlen(t.faceName, sizeof t.faceName));
      s.height = t.height;
      s.angle = t.angle;
      s.widthFactor = t.widthFactor;
      s.style = t.style;
      s.pitchFamily = t.pitchFamily;
      s.alignment = t.alignment;
      break;
    }
    case ZRI_BITMAP: {
      const ZriBitmapRecord &b = r.bitmap;
      s.bitmap.assign(reinterpret_cast<const char *>(b.bitmap), DibBytes(b.bitmap));
      double c[4] = {b.x1, b.y1, b.x2, b.y2};
      memcpy(s.corners, c, sizeof c);
      break;
    }
  }
  records.push_back(s);
  return static_cast<long>(records.size()) - 1 == refuseAt ? 0 : 1;
}

}  // namespace wmftest
