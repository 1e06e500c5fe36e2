// PlayMetaFile: each record checked against its own size and the file's,
// objects created into the metafile's table and deleted at the end, the
// DC's own pen, brush, font and palette selected back.

#include <cstring>
#include <vector>

#include "gdi/metafile.h"
#include "gdi/recorder.h"
#include "gdi/slots.h"

using namespace zrwin;
using namespace zrwin::gdi;

namespace {

// Replays a metafile's records as GDI calls on a DC. PlayMetaFile walks a private copy of the
// bytes and wraps the parameter words of each record in a bounds-aware reader. Player::Play then
// decodes them by function number. Creation records fill numbered slots, which later select and
// delete records refer to, so slots must be handed out in the same order as when the metafile was
// recorded. The player must be destroyed only after the DC has its earlier objects back, because
// its destructor deletes what the records created.
class Record {
 public:
  Record(const uint8_t *p, size_t words) : p_(p), n_(words) {}
  size_t Words() const { return n_; }
  bool Has(size_t i) const { return i < n_; }
  // Sign-extends, so 0xFFFF reads as -1. A word past the end reads as 0, which lets callers decode
  // short records without a check of their own.
  int S(size_t i) const { return Has(i) ? static_cast<int16_t>(Rd16(p_ + 2 * i)) : 0; }
  unsigned U(size_t i) const { return Has(i) ? Rd16(p_ + 2 * i) : 0; }
  // The low word comes first: words 0x5678, 0x1234 give 0x12345678.
  uint32_t D(size_t i) const { return U(i) | (uint32_t{U(i + 1)} << 16); }
  // Does no bounds check, unlike the readers above. Callers must compare with Words() or
  // BytesFrom() before they read through the pointer.
  const uint8_t *Bytes(size_t i) const { return p_ + 2 * i; }
  size_t BytesFrom(size_t i) const { return i < n_ ? 2 * (n_ - i) : 0; }

 private:
  // Not owned: points into the byte copy held by PlayMetaFile, which outlives each Record.
  const uint8_t *p_;
  size_t n_;
};

class Player {
 public:
  // The table and the free list get the same size, so a slot taken from the list is a valid table
  // index.
  Player(HDC dc, size_t objects) : dc_(dc), table_(objects, nullptr) { free_.Reset(static_cast<unsigned>(objects)); }
  ~Player() {
    for (HGDIOBJ o : table_)
      if (o != nullptr) DeleteObject(o);
    for (HGDIOBJ o : leftover_) DeleteObject(o);
  }
  void Play(unsigned fn, const Record &r);
  std::vector<HGDIOBJ> &table() { return table_; }

 private:
  // A new object goes into the lowest free slot.
  void Keep(HGDIOBJ o) {
    // A failed creation takes no slot.
    if (o == nullptr) return;
    if (free_.Empty()) {
      leftover_.push_back(o);  // a full table: the object is only deleted
      return;
    }
    table_[free_.TakeLowest()] = o;
  }
  // Gives null both for an index past the table and for an empty slot, so callers need a single
  // test.
  HGDIOBJ At(unsigned i) const { return i < table_.size() ? table_[i] : nullptr; }
  std::vector<POINT> Points(const Record &r, size_t at, size_t n) {
    std::vector<POINT> pts;
    // All or nothing: if the record cannot hold n pairs, the result is empty and the caller draws
    // nothing. With at = 1 and n = 3, the record needs 7 words.
    if (at + 2 * n > r.Words()) return pts;
    for (size_t i = 0; i < n; ++i) pts.push_back(POINT{r.S(at + 2 * i), r.S(at + 2 * i + 1)});
    return pts;
  }
  // A packed DIB starting at word `at`: info and bits, checked.
  bool Dib(const Record &r, size_t at, UINT usage, const BITMAPINFO *&info, const uint8_t *&bits) {
    size_t avail = r.BytesFrom(at);
    const uint8_t *p = r.Bytes(at);
    DibView v;
    if (avail == 0 || !ParseDibHeader(reinterpret_cast<const BITMAPINFO *>(p), usage, v, avail)) return false;
    size_t off = v.headerSize + v.tableBytes;
    // The header's own sizes are not enough: the pixel data must also end inside the record, since
    // GDI reads it through a bare pointer.
    if (off + DibImageBytes(v) > avail) return false;
    info = reinterpret_cast<const BITMAPINFO *>(p);
    bits = p + off;
    // Left for the blit records, which need the height to turn their source row around.
    height_ = v.height;
    return true;
  }
  HDC dc_;
  // Indexed by the object numbers in the records; null marks a free slot.
  std::vector<HGDIOBJ> table_;
  FreeSlots free_;  // of table_
  // Objects that no record can name any more but that still have to be deleted with the player.
  std::vector<HGDIOBJ> leftover_;
  int height_ = 0;
};

void Player::Play(unsigned fn, const Record &r) {
  HDC dc = dc_;
  switch (fn) {
    case META_SAVEDC:
      SaveDC(dc);
      break;
    case META_RESTOREDC:
      // Signed, because a negative argument is relative: -1 restores the latest save.
      RestoreDC(dc, r.S(0));
      break;
    case META_SETBKCOLOR:
      SetBkColor(dc, r.D(0));
      break;
    case META_SETTEXTCOLOR:
      SetTextColor(dc, r.D(0));
      break;
    case META_SETBKMODE:
      SetBkMode(dc, r.S(0));
      break;
    case META_SETMAPMODE:
      SetMapMode(dc, r.S(0));
      break;
    case META_SETROP2:
      SetROP2(dc, r.S(0));
      break;
    case META_SETPOLYFILLMODE:
      SetPolyFillMode(dc, r.S(0));
      break;
    case META_SETSTRETCHBLTMODE:
      SetStretchBltMode(dc, r.S(0));
      break;
    case META_SETTEXTCHAREXTRA:
      SetTextCharacterExtra(dc, r.S(0));
      break;
    case META_SETTEXTALIGN:
      SetTextAlign(dc, r.U(0));
      break;
    case META_SETWINDOWORG:
      // Parameters are stored last first, so y is word 0 and x is word 1. The other coordinate
      // calls below read their words backwards for the same reason.
      SetWindowOrgEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_SETWINDOWEXT:
      SetWindowExtEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_SETVIEWPORTORG:
      SetViewportOrgEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_SETVIEWPORTEXT:
      SetViewportExtEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_OFFSETWINDOWORG:
      OffsetWindowOrgEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_OFFSETVIEWPORTORG:
      OffsetViewportOrgEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_MOVETO:
      MoveToEx(dc, r.S(1), r.S(0), nullptr);
      break;
    case META_LINETO:
      LineTo(dc, r.S(1), r.S(0));
      break;
    case META_INTERSECTCLIPRECT:
      IntersectClipRect(dc, r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_EXCLUDECLIPRECT:
      ExcludeClipRect(dc, r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_OFFSETCLIPRGN:
      OffsetClipRgn(dc, r.S(1), r.S(0));
      break;
    case META_RECTANGLE:
      Rectangle(dc, r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_ELLIPSE:
      Ellipse(dc, r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_ROUNDRECT:
      RoundRect(dc, r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_ARC:
      Arc(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_PIE:
      Pie(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_CHORD:
      Chord(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
      break;
    case META_SETPIXEL:
      // The colour is the last argument, so it takes words 0 and 1 and pushes y and x to words 2
      // and 3.
      SetPixel(dc, r.S(3), r.S(2), r.D(0));
      break;
    case META_PATBLT:
      PatBlt(dc, r.S(5), r.S(4), r.S(3), r.S(2), r.D(0));
      break;
    case META_POLYLINE:
    case META_POLYGON: {
      std::vector<POINT> pts = Points(r, 1, r.U(0));
      if (pts.empty()) break;
      if (fn == META_POLYLINE)
        Polyline(dc, pts.data(), static_cast<int>(pts.size()));
      else
        Polygon(dc, pts.data(), static_cast<int>(pts.size()));
      break;
    }
    case META_POLYPOLYGON: {
      size_t n = r.U(0), total = 0;
      // All the counts must be present before the points, which start right after them at word 1 +
      // n.
      if (n == 0 || 1 + n > r.Words()) break;
      std::vector<INT> counts;
      for (size_t i = 0; i < n; ++i) {
        counts.push_back(r.S(1 + i));
        total += r.U(1 + i);
      }
      std::vector<POINT> pts = Points(r, 1 + n, total);
      if (!pts.empty()) PolyPolygon(dc, pts.data(), counts.data(), static_cast<int>(n));
      break;
    }
    case META_TEXTOUT: {
      // The string is padded to whole words, and y and x follow it. A length of 5 takes 3 words, 1
      // to 3, so y is word 4, x is word 5 and the record needs 6 words.
      size_t len = r.U(0), words = (len + 1) / 2;
      if (1 + words + 2 > r.Words()) break;
      TextOut(dc, r.S(2 + words), r.S(1 + words), reinterpret_cast<const char *>(r.Bytes(1)), static_cast<int>(len));
      break;
    }
    case META_EXTTEXTOUT: {
      int y = r.S(0), x = r.S(1);
      size_t len = r.U(2);
      UINT opts = r.U(3);
      size_t at = 4;
      RECT rc{};
      // The rectangle is present only with one of these flags; without it the string starts at
      // word 4 instead of 8.
      bool hasRect = (opts & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
      if (hasRect) {
        rc = RECT{r.S(4), r.S(5), r.S(6), r.S(7)};
        at = 8;
      }
      size_t words = (len + 1) / 2;
      if (at + words > r.Words()) break;
      std::vector<INT> dx;
      // The advance widths are optional. With a rectangle and 5 characters, the string fills words
      // 8 to 10 and the widths words 11 to 15; a record shorter than 16 words is drawn with
      // default spacing.
      if (at + words + len <= r.Words())
        for (size_t i = 0; i < len; ++i) dx.push_back(r.S(at + words + i));
      ExtTextOut(dc, x, y, opts, hasRect ? &rc : nullptr, reinterpret_cast<const char *>(r.Bytes(at)),
                 static_cast<UINT>(len), dx.empty() ? nullptr : dx.data());
      break;
    }
    case META_CREATEPENINDIRECT: {
      LOGPEN lp{r.U(0), {r.S(1), r.S(2)}, r.D(3)};
      Keep(CreatePenIndirect(&lp));
      break;
    }
    case META_CREATEBRUSHINDIRECT: {
      unsigned style = r.U(0);
      COLORREF c = r.D(1);
      // Other styles become a hollow brush, so that a value from the file is never taken for a
      // handle or pointer in lbHatch.
      LOGBRUSH lb{style == BS_SOLID || style == BS_HATCHED ? style : static_cast<UINT>(BS_NULL), c,
                  static_cast<ULONG_PTR>(r.U(3))};
      HBRUSH b = CreateBrushIndirect(&lb);  // a hollow brush is the stock one, which deleting leaves alone
      Keep(b);
      break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
      UINT usage = r.U(1);
      size_t avail = r.BytesFrom(2);
      if (avail == 0 || PackedDibSize(r.Bytes(2), avail, usage) == 0) {
        // An unusable bitmap still yields a black brush, so the slot is filled and the objects
        // created later keep their numbers.
        Keep(CreateSolidBrush(0));
        break;
      }
      Keep(CreateDIBPatternBrushPt(r.Bytes(2), usage));
      break;
    }
    case META_CREATEFONTINDIRECT: {
      LOGFONT lf{};
      // Needed before Bytes(5): five metric words and eight single-byte fields make 9 words.
      if (r.Words() < 9) break;
      lf.lfHeight = r.S(0), lf.lfWidth = r.S(1), lf.lfEscapement = r.S(2), lf.lfOrientation = r.S(3);
      lf.lfWeight = r.S(4);
      const uint8_t *b = r.Bytes(5);
      lf.lfItalic = b[0], lf.lfUnderline = b[1], lf.lfStrikeOut = b[2], lf.lfCharSet = b[3];
      lf.lfOutPrecision = b[4], lf.lfClipPrecision = b[5], lf.lfQuality = b[6], lf.lfPitchAndFamily = b[7];
      // One byte less than the field, so the zero from the initializer still ends a name that
      // fills it.
      size_t faceBytes = std::min<size_t>(r.BytesFrom(9), LF_FACESIZE - 1);
      memcpy(lf.lfFaceName, r.Bytes(9), faceBytes);
      Keep(CreateFontIndirect(&lf));
      break;
    }
    case META_CREATEPALETTE: {
      size_t n = r.U(1);
      // Each entry is 4 bytes, or 2 words, after two leading words: 16 entries need 34 words.
      if (n == 0 || 2 + 2 * n > r.Words()) break;
      std::vector<uint8_t> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
      auto *lp = reinterpret_cast<LOGPALETTE *>(mem.data());
      lp->palVersion = 0x300;
      lp->palNumEntries = static_cast<WORD>(n);
      memcpy(lp->palPalEntry, r.Bytes(2), n * 4);
      Keep(CreatePalette(lp));
      break;
    }
    case META_SELECTOBJECT: {
      HGDIOBJ o = At(r.U(0));
      // An unknown or empty slot leaves the current selection in place.
      if (o != nullptr) SelectObject(dc, o);
      break;
    }
    case META_SELECTPALETTE: {
      HGDIOBJ o = At(r.U(0));
      if (o != nullptr) SelectPalette(dc, static_cast<HPALETTE>(o), FALSE);
      break;
    }
    case META_REALIZEPALETTE:
      RealizePalette(dc);
      break;
    case META_DELETEOBJECT: {
      unsigned i = r.U(0);
      if (i < table_.size() && table_[i] != nullptr) {
        if (!DeleteObject(table_[i])) leftover_.push_back(table_[i]);  // still selected: deleted at the end
        table_[i] = nullptr;
        // The slot is free even if the object could not be deleted yet, so the next creation
        // record reuses this number.
        free_.Give(i);
      }
      break;
    }
    case META_STRETCHDIB: {
      const BITMAPINFO *info;
      const uint8_t *bits;
      // Eleven parameter words come before the bitmap: the raster operation in two, the usage,
      // then eight coordinates and sizes.
      if (!Dib(r, 11, r.U(2), info, bits)) break;
      StretchDIBits(dc, r.S(10), r.S(9), r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), bits, info, r.U(2), r.D(0));
      break;
    }
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT: {
      bool stretch = fn == META_DIBSTRETCHBLT;
      size_t base = stretch ? 2 : 0;
      // The high byte of the function number is that count: 0x0940 gives 9 and 0x0B41 gives 11. A
      // record of exactly this length has no source and is drawn with the brush alone.
      size_t plain = fn >> 8;  // parameter words of a record without a bitmap
      if (r.Words() == plain) {
        PatBlt(dc, r.S(plain - 1), r.S(plain - 2), r.S(plain - 3), r.S(plain - 4), r.D(0));
        break;
      }
      const BITMAPINFO *info;
      const uint8_t *bits;
      if (!Dib(r, base + 8, DIB_RGB_COLORS, info, bits)) break;
      // Only the stretching record has its own source size; for the plain one these words are the
      // target size, assigned below.
      int sh = stretch ? r.S(2) : r.S(4), sw = stretch ? r.S(3) : r.S(5);
      int ys = r.S(base + 2), xs = r.S(base + 3), h = r.S(base + 4), w = r.S(base + 5);
      int y = r.S(base + 6), x = r.S(base + 7);
      if (!stretch) sh = h, sw = w;
      // The record counts source rows from the top, StretchDIBits from the bottom. With a height
      // of 100, ys = 10 and sh = 30, the source starts at row 60.
      StretchDIBits(dc, x, y, w, h, xs, height_ - (ys + sh), sw, sh, bits, info, DIB_RGB_COLORS, r.D(0));
      break;
    }
    case META_SETDIBTODEV: {
      const BITMAPINFO *info;
      const uint8_t *bits;
      if (!Dib(r, 9, r.U(0), info, bits)) break;
      SetDIBitsToDevice(dc, r.S(8), r.S(7), static_cast<DWORD>(r.S(6)), static_cast<DWORD>(r.S(5)), r.S(4), r.S(3),
                        r.U(2), r.U(1), bits, info, r.U(0));
      break;
    }
    default:
      break;  // records this stand-in does not draw are skipped
  }
}

}  // namespace

extern "C" {

// Returns FALSE for a bad handle or header before drawing anything, and also when a record's size
// is wrong. In that case the earlier records are already drawn, and the objects are still put
// back. Other DC state that the records changed, such as colours and mapping, is not put back
// here.
BOOL WINAPI PlayMetaFile(HDC dc, HMETAFILE metafile) {
  Metafile *m = AsMetafile(metafile);
  Dc *d = AsDc(dc);
  MetaHeader h;
  if (m == nullptr || d == nullptr || !ValidMetafile(m->bytes.data(), m->bytes.size(), &h)) return FALSE;
  // Played from a copy: the records may delete or replace the metafile.
  std::vector<uint8_t> bytes = m->bytes;
  // Taken before any record runs, since the records may select other objects.
  DcState keep = d->s;
  bool ok = true;
  {
    Player player(dc, h.objects);
    // The records start after the 18-byte header.
    size_t at = 18;
    while (at + 6 <= bytes.size()) {
      const uint8_t *p = bytes.data() + at;
      uint32_t words = Rd16(p) | (uint32_t{Rd16(p + 2)} << 16);
      unsigned fn = Rd16(p + 4);
      // The size counts the 3 words of size and function number, so a smaller one would underflow
      // words - 3, and zero would never advance. With 22 bytes left, the most allowed is 11 words.
      if (words < 3 || words > (bytes.size() - at) / 2) {
        ok = false;
        break;
      }
      if (fn == META_EOF) break;
      player.Play(fn, Record(p + 6, words - 3));
      at += size_t{words} * 2;
    }
    // The DC's own objects go back before the metafile's are deleted.
    if (AsDc(dc) != nullptr) {
      // Each handle is looked up first, as it may no longer exist once the records have run.
      if (Lookup(reinterpret_cast<void *>(keep.pen))) SelectObject(dc, reinterpret_cast<HGDIOBJ>(keep.pen));
      if (Lookup(reinterpret_cast<void *>(keep.brush))) SelectObject(dc, reinterpret_cast<HGDIOBJ>(keep.brush));
      if (Lookup(reinterpret_cast<void *>(keep.font))) SelectObject(dc, reinterpret_cast<HGDIOBJ>(keep.font));
      if (Lookup(reinterpret_cast<void *>(keep.palette)))
        SelectPalette(dc, reinterpret_cast<HPALETTE>(keep.palette), FALSE);
    }
  }
  return ok;
}

}  // extern "C"
