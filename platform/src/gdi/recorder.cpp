// Writing metafile records and the object table of a metafile DC.

#include "gdi/recorder.h"

#include <algorithm>
#include <cstring>

namespace zrwin::gdi {
namespace {

// Low byte first, with bits above the lowest 16 dropped: 0x0142 goes out as 0x42, 0x01.
void Put16(std::vector<uint8_t> &v, unsigned w) {
  v.push_back(static_cast<uint8_t>(w & 0xFF));
  v.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t> &v, uint32_t d) {
  Put16(v, d & 0xFFFF);
  Put16(v, d >> 16);
}

}  // namespace

// Opens a record with a zero size that End overwrites. Only one start is remembered, so each Begin
// needs its End before the next Begin.
void Recorder::Begin(uint16_t function) {
  Guarded([&] {
    recordStart_ = body_.size();
    Put32(body_, 0);
    Put16(body_, function);
  });
}

// Negative values keep their low 16 bits, so -1 is written as 0xFFFF.
void Recorder::Word(int value) {
  Guarded([&] { Put16(body_, Cut(value)); });
}
void Recorder::Words(std::initializer_list<int> values) {
  for (int v : values) Word(v);
}
void Recorder::Dword(uint32_t value) {
  Guarded([&] { Put32(body_, value); });
}

// The padding keeps body_ a whole number of 16-bit words, which the sizes in End and Finish count
// on: 5 bytes take up 6.
void Recorder::Bytes(const void *data, size_t size) {
  Guarded([&] {
    const auto *p = static_cast<const uint8_t *>(data);
    body_.insert(body_.end(), p, p + size);
    if (size % 2) body_.push_back(0);
  });
}

// The size counts the whole record in words, including its own field and the function number. A
// record with one parameter has 4 + 2 + 2 = 8 bytes, so 4 is stored. After a failure the record
// may be cut short, so nothing is patched.
void Recorder::End() {
  if (failed_) return;
  uint32_t words = static_cast<uint32_t>((body_.size() - recordStart_) / 2);
  StoreLe(body_, recordStart_, words);
  maxRecord_ = std::max(maxRecord_, words);
}

void Recorder::Record(uint16_t function, std::initializer_list<int> words) {
  Begin(function);
  Words(words);
  End();
}

int Recorder::Slot(const Object &object) {
  auto it = slots_.find(object.handle);
  return it == slots_.end() ? -1 : it->second;
}

// Writes only the creation record; Select assigns the slot afterwards. A type without such a
// record returns false before anything is written.
bool Recorder::WriteCreate(const Object &o) {
  switch (o.type) {
    case Type::Pen: {
      const auto &p = static_cast<const Pen &>(o);
      // The colour is split low word first: 0x00FF8040 becomes 0x8040, then 0x00FF. The 0 is the
      // unused y of the width, which the record stores as a point.
      Record(META_CREATEPENINDIRECT,
             {p.style, p.width, 0, static_cast<int>(p.color & 0xFFFF), static_cast<int>(p.color >> 16)});
      return true;
    }
    case Type::Brush: {
      const auto &b = static_cast<const Brush &>(o);
      if (b.style == BS_DIBPATTERN) {
        Begin(META_DIBCREATEPATTERNBRUSH);
        Word(BS_DIBPATTERN);
        Word(static_cast<int>(b.usage));
        Bytes(b.packedDib.data(), b.packedDib.size());
        End();
        return true;
      }
      if (b.style == BS_PATTERN) {
        // A device bitmap pattern travels as a 1-bit or 24-bit DIB pattern.
        int bits = b.pattern.monochrome ? 1 : 24;
        Bitmap tmp;
        tmp.width = b.pattern.width;
        tmp.height = b.pattern.height;
        tmp.pixels = b.pattern.pixels;
        // These buffers are allocated outside the guards of Begin and Word; the guard in Select,
        // which surrounds this call, catches running out of memory here.
        std::vector<uint32_t> table = DefaultTable(bits, nullptr);
        std::vector<uint8_t> image = EncodeDibBits(tmp, bits, table, false);
        Begin(META_DIBCREATEPATTERNBRUSH);
        Word(BS_DIBPATTERN);
        Word(DIB_RGB_COLORS);
        std::vector<uint8_t> dib;
        // A 40-byte BITMAPINFOHEADER, then the colour table, then the pixels. The colour count
        // must match the entries written, because a reader uses it to find where the pixels start.
        Put32(dib, 40);
        Put32(dib, static_cast<uint32_t>(tmp.width));
        Put32(dib, static_cast<uint32_t>(tmp.height));
        Put16(dib, 1);
        Put16(dib, static_cast<unsigned>(bits));
        Put32(dib, 0);
        Put32(dib, static_cast<uint32_t>(image.size()));
        Put32(dib, 0);
        Put32(dib, 0);
        Put32(dib, static_cast<uint32_t>(table.size()));
        Put32(dib, 0);
        for (uint32_t c : table) Put32(dib, c);
        dib.insert(dib.end(), image.begin(), image.end());
        Bytes(dib.data(), dib.size());
        End();
        return true;
      }
      int style = b.style == BS_NULL ? BS_NULL : (b.style == BS_HATCHED ? BS_HATCHED : BS_SOLID);
      Record(META_CREATEBRUSHINDIRECT,
             {style, static_cast<int>(b.color & 0xFFFF), static_cast<int>(b.color >> 16), b.hatch});
      return true;
    }
    case Type::Font: {
      const LOGFONT &lf = static_cast<const Font &>(o).lf;
      Begin(META_CREATEFONTINDIRECT);
      Word(lf.lfHeight);
      Word(lf.lfWidth);
      Word(lf.lfEscapement);
      Word(lf.lfOrientation);
      Word(lf.lfWeight);
      uint8_t bytes[8] = {lf.lfItalic,       lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                          lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
      Bytes(bytes, 8);
      // Zero-filled and copied one byte short, so the name always ends in a zero.
      char face[LF_FACESIZE] = {};
      memcpy(face, lf.lfFaceName, LF_FACESIZE - 1);
      Bytes(face, LF_FACESIZE);
      End();
      return true;
    }
    case Type::Palette: {
      const auto &p = static_cast<const Palette &>(o);
      Begin(META_CREATEPALETTE);
      Word(0x0300);
      Word(static_cast<int>(p.entries.size()));
      for (const PALETTEENTRY &e : p.entries) Bytes(&e, 4);
      End();
      return true;
    }
    default:
      return false;
  }
}

// Guarded returns nothing, so the result comes back through held. Running out of memory does not
// make it false; that shows in failed().
bool Recorder::Select(const Object &object) {
  bool held = true;
  Guarded([&] {
    int slot = Slot(object);
    if (slot < 0) {
      if (!WriteCreate(object)) {
        held = false;
        return;
      }
      // The lowest free slot, or a new one at the end.
      if (free_.Empty()) {
        table_.push_back(object.handle);
        slot = static_cast<int>(table_.size() - 1);
      } else {
        // A creation record carries no slot number: the player puts the object in its lowest free
        // slot, so the same choice must be made here. With slots 0 to 2 used and 1 freed, the next
        // object gets 1.
        slot = static_cast<int>(free_.TakeLowest());
        table_[static_cast<size_t>(slot)] = object.handle;
      }
      slots_[object.handle] = slot;
      // table_ never shrinks, so this is the number of slots a player must provide.
      peak_ = std::max(peak_, table_.size());
    }
    Record(object.type == Type::Palette ? META_SELECTPALETTE : META_SELECTOBJECT, {slot});
  });
  return held;
}

// An object that was never selected has no slot and leaves no record.
void Recorder::Forget(uintptr_t key) {
  auto it = slots_.find(key);
  if (it == slots_.end()) return;
  const int slot = it->second;
  Record(META_DELETEOBJECT, {slot});
  table_[static_cast<size_t>(slot)] = 0;
  // A later object may get the same handle value; with the entry left in, Select would take it for
  // already created.
  slots_.erase(it);
  Guarded([&] { free_.Give(static_cast<unsigned>(slot)); });
}

// Adds the end record to body_, so it is meant to be called once. After a failed recording the
// result is empty.
std::vector<uint8_t> Recorder::Finish() {
  Record(META_EOF, {});
  std::vector<uint8_t> out;
  if (failed_) return out;
  // The total size in words, header included: with just the 3-word end record it is 9 + 3 = 12.
  uint32_t words = static_cast<uint32_t>(9 + body_.size() / 2);
  Put16(out, 1);       // memory metafile
  Put16(out, 9);       // header words
  Put16(out, 0x0300);  // version
  Put32(out, words);
  Put16(out, static_cast<unsigned>(peak_));
  Put32(out, maxRecord_);
  Put16(out, 0);
  out.insert(out.end(), body_.begin(), body_.end());
  return out;
}

Recorder *RecorderOf(HDC dc) {
  Dc *d = AsDc(dc);
  return (d != nullptr && d->kind == DcKind::Meta) ? d->recorder.get() : nullptr;
}

}  // namespace zrwin::gdi
