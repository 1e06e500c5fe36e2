// The device-context state, its saved copies and the metafile's object
// table: the records that keep state, and those that make, select and
// delete objects.

#include "reader.h"
#include "win/user.h"
#include "zrmem/zrmem.h"

namespace wmf {
namespace {

// An object goes into the lowest free slot.
int NewObject(Reader &r, const Object &object) {
  DWORD slot = r.free.Lowest();
  if (slot == r.objectCount) {
    Object dropped = object;
    LetObject(dropped);
    return r.Fail(__LINE__, kInconsistent);
  }
  r.objects[slot] = object;
  r.free.Take(slot);
  return ZRIR_DONE;
}

Pen ReadPen(const BYTE *p) { return Pen{U16(p), I16(p + 2), I16(p + 4), ColourOf(U32(p + 6))}; }

Font ReadFont(const BYTE *p, DWORD bytes) {
  Font f{};
  f.height = I16(p);
  f.width = I16(p + 2);
  f.escapement = I16(p + 4);
  f.orientation = I16(p + 6);
  f.weight = I16(p + 8);
  f.italic = p[10];
  f.underline = p[11];
  f.strikeOut = p[12];
  f.charSet = p[13];
  f.outPrecision = p[14];
  f.clipPrecision = p[15];
  f.quality = p[16];
  f.pitchFamily = p[17];
  // The face ends at a zero, after 32 bytes, or at the record's end.
  DWORD room = bytes - 18 < 32 ? bytes - 18 : 32;
  DWORD n = 0;
  while (n < room && p[18 + n]) ++n;
  memcpy(f.face, p + 18, n);
  f.face[n] = '\0';
  return f;
}

// CREATEPALETTE: version, count, entries.
int CreatePalette(Reader &r) {
  if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
  Object o{};
  o.kind = kPalette;
  o.palette.version = U16(r.params);
  o.palette.count = U16(r.params + 2);
  DWORD bytes = o.palette.count * 4u;
  if (!r.Has(4 + size_t{bytes})) return r.Fail(__LINE__, ZRIE_FORMAT);
  o.palette.entries = NewShared(bytes);
  if (!o.palette.entries) return r.Fail(__LINE__, ZRIE_GLOBALMEMORY);
  memcpy(o.palette.entries->data(), r.params + 4, bytes);
  return NewObject(r, o);
}

// SETPALENTRIES: start, count, entries; those beyond the palette are not
// written.
int SetPalEntries(Reader &r) {
  if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
  DWORD start = U16(r.params), count = U16(r.params + 2);
  if (!r.Has(4 + size_t{count} * 4)) return r.Fail(__LINE__, ZRIE_FORMAT);
  Palette &p = r.state.palette;
  for (DWORD i = 0; i < count && p.entries && start + i < p.count; ++i)
    memcpy(p.entries->data() + (start + i) * 4, r.params + 4 + i * 4, 4);
  return ZRIR_DONE;
}

// CREATEREGION: the region's bounding box, converted.
int CreateRegion(Reader &r) {
  if (!r.Has(22)) return r.Fail(__LINE__, ZRIE_FORMAT);
  const BYTE *b = r.params + 14;
  Object o{};
  o.kind = kRegion;
  o.region = Box{r.X(I16(b)), r.Y(I16(b + 2)), r.X(I16(b + 4)), r.Y(I16(b + 6))};
  return NewObject(r, o);
}

// DIBCREATEPATTERNBRUSH: style, colour usage, the DIB.
int CreateDibPatternBrush(Reader &r) {
  if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
  WORD usage = U16(r.params + 2);
  Dib dib;
  UINT error = ReadDib(r.params + 4, r.paramBytes - 4, usage, &dib);
  if (error) return r.Fail(__LINE__, error);
  DWORD bytes = 0;
  BYTE *copy = CopyDib(r, dib, usage, nullptr, &bytes, &error);
  if (!copy) return r.Fail(__LINE__, error);
  Object o{};
  o.kind = kBrush;
  o.brush.style = U16(r.params);
  o.brush.colour = r.state.background;
  o.brush.pattern = NewShared(bytes);
  if (o.brush.pattern) memcpy(o.brush.pattern->data(), copy, bytes);
  MemFree(copy);
  if (!o.brush.pattern) return r.Fail(__LINE__, ZRIE_GLOBALMEMORY);
  return NewObject(r, o);
}

// An object by its index: null (reported, `*result` set) for an index
// outside the table or an empty slot.
Object *Slot(Reader &r, int *result) {
  if (!r.Has(2)) {
    *result = r.Fail(__LINE__, ZRIE_FORMAT);
    return nullptr;
  }
  WORD index = U16(r.params);
  if (index >= r.objectCount || r.objects[index].kind == kEmpty) {
    *result = r.Fail(__LINE__, ZRIE_FORMAT);
    return nullptr;
  }
  return &r.objects[index];
}

int Select(Reader &r) {
  int result = ZRIR_DONE;
  Object *o = Slot(r, &result);
  if (!o) return result;
  State &s = r.state;
  switch (o->kind) {
    case kPen:
      s.pen = o->pen;
      break;
    case kBrush:
      Let(s.brush.pattern);
      s.brush = o->brush;
      Hold(s.brush.pattern);
      break;
    case kFont:
      s.font = o->font;
      break;
    case kPalette:
      Let(s.palette.entries);
      s.palette = o->palette;
      Hold(s.palette.entries);
      break;
    case kRegion:
      s.region = o->region;
      break;
    case kPlaceholder:
      break;
    default:
      return r.Fail(__LINE__, kInconsistent);
  }
  return ZRIR_DONE;
}

int Delete(Reader &r) {
  int result = ZRIR_DONE;
  Object *o = Slot(r, &result);
  if (!o) return result;
  LetObject(*o);  // a selected or saved pattern or palette keeps its own share
  r.free.Give(static_cast<DWORD>(o - r.objects));
  return ZRIR_DONE;
}

int SaveDc(Reader &r) {
  if (r.depth == r.savedRoom) {
    DWORD room = r.savedRoom ? r.savedRoom * 2 : 8;
    uint64_t bytes = uint64_t{room} * sizeof(State);
    void *grown = bytes <= 0xFFFFFFFFu ? MemRealloc(r.saved, static_cast<DWORD>(bytes)) : nullptr;
    if (!grown) return r.Fail(__LINE__, ZRIE_GLOBALMEMORY);
    r.saved = static_cast<State *>(grown);
    r.savedRoom = room;
  }
  r.saved[r.depth] = r.state;
  HoldState(r.saved[r.depth]);
  ++r.depth;
  return ZRIR_DONE;
}

// n >= 1: the state saved n-th; n < 0: the one saved -n levels up.
int RestoreDc(Reader &r) {
  if (!r.Has(2)) return r.Fail(__LINE__, ZRIE_FORMAT);
  int n = I16(r.params);
  DWORD index;
  if (n >= 1 && static_cast<DWORD>(n) <= r.depth)
    index = static_cast<DWORD>(n) - 1;
  else if (n < 0 && static_cast<DWORD>(-n) <= r.depth)
    index = r.depth - static_cast<DWORD>(-n);
  else {
    r.Fail(__LINE__, kInconsistent, ZRMSG_WARNING);
    return kInconsistent;
  }
  LetState(r.state);
  r.state = r.saved[index];  // takes over the saved copy's shares
  for (DWORD i = index + 1; i < r.depth; ++i) LetState(r.saved[i]);
  r.depth = index;
  return ZRIR_DONE;
}

}  // namespace

Shared *NewShared(DWORD size) {
  uint64_t bytes = uint64_t{size} + sizeof(Shared);
  auto *s = bytes <= 0xFFFFFFFFu ? static_cast<Shared *>(MemAlloc(static_cast<DWORD>(bytes))) : nullptr;
  if (s) {
    s->holders = 1;
    s->size = size;
  }
  return s;
}

Shared *Hold(Shared *block) {
  if (block) ++block->holders;
  return block;
}

void Let(Shared *&block) {
  if (block && --block->holders == 0) MemFree(block);
  block = nullptr;
}

void HoldState(State &s) {
  Hold(s.brush.pattern);
  Hold(s.palette.entries);
}

void LetState(State &s) {
  Let(s.brush.pattern);
  Let(s.palette.entries);
}

void LetObject(Object &o) {
  Let(o.brush.pattern);
  Let(o.palette.entries);
  o.kind = kEmpty;
}

void DefaultState(State &s) {
  memset(&s, 0, sizeof s);
  s.mapMode = 1;
  s.bkMode = 2;
  s.rop2 = 13;
  s.stretchMode = 3;
  s.fillMode = 1;
  s.extentX = 0x7FFF;
  s.extentY = 0x7FFF;
  s.brush.colour = Colour{255, 255, 255};
  s.font.height = 138;
  s.font.weight = 400;
  strcpy(s.font.face, "Helv");
  s.palette.version = 0x0300;
  s.region = Box{0, 32767, 32767, 0};
  s.background = ColourOf(GetSysColor(COLOR_BACKGROUND));
  s.text = ColourOf(GetSysColor(COLOR_WINDOWTEXT));
}

int StateRecord(Reader &r) {
  State &s = r.state;
  const BYTE *p = r.params;
  // The one-word and two-word records.
  WORD *word = nullptr;
  switch (r.function) {
    case kSetBkMode:
      word = &s.bkMode;
      break;
    case kSetMapMode:
      word = &s.mapMode;
      break;
    case kSetRop2:
      word = &s.rop2;
      break;
    case kSetPolyFillMode:
      word = &s.fillMode;
      break;
    case kSetStretchBltMode:
      word = &s.stretchMode;
      break;
    case kSetTextAlign:
      word = &s.textAlign;
      break;
    default:
      break;
  }
  if (word) {
    if (!r.Has(2)) return r.Fail(__LINE__, ZRIE_FORMAT);
    *word = U16(p);
    return ZRIR_DONE;
  }
  switch (r.function) {
    case kSetBkColor:
    case kSetTextColor:
      if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
      (r.function == kSetBkColor ? s.background : s.text) = ColourOf(U32(p));
      return ZRIR_DONE;
    case kSetWindowOrg:
      if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
      s.originY = I16(p);
      s.originX = I16(p + 2);
      r.currentX = s.originX;
      r.currentY = s.originY;
      return ZRIR_DONE;
    case kSetWindowExt:
      if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
      s.extentY = I16(p);
      s.extentX = I16(p + 2);
      return ZRIR_DONE;
    case kMoveTo:
      if (!r.Has(4)) return r.Fail(__LINE__, ZRIE_FORMAT);
      r.currentY = I16(p);
      r.currentX = I16(p + 2);
      return ZRIR_DONE;
    case kSaveDc:
      return SaveDc(r);
    case kRestoreDc:
      return RestoreDc(r);
    case kCreatePenIndirect: {
      if (!r.Has(10)) return r.Fail(__LINE__, ZRIE_FORMAT);
      Object o{};
      o.kind = kPen;
      o.pen = ReadPen(p);
      return NewObject(r, o);
    }
    case kCreateBrushIndirect: {
      if (!r.Has(8)) return r.Fail(__LINE__, ZRIE_FORMAT);
      Object o{};
      o.kind = kBrush;
      o.brush.style = U16(p);
      o.brush.colour = ColourOf(U32(p + 2));
      o.brush.hatch = U16(p + 6);
      return NewObject(r, o);
    }
    case kCreateFontIndirect: {
      if (!r.Has(18)) return r.Fail(__LINE__, ZRIE_FORMAT);
      Object o{};
      o.kind = kFont;
      o.font = ReadFont(p, r.paramBytes);
      return NewObject(r, o);
    }
    case kCreatePalette:
      return CreatePalette(r);
    case kCreateRegion:
      return CreateRegion(r);
    case kDibCreatePatternBrush:
      return CreateDibPatternBrush(r);
    case kCreateBitmap:
    case kCreateBitmapIndirect:
    case kCreatePatternBrush: {
      // Bitmaps take a slot, so the indices after them stay right.
      Object o{};
      o.kind = kPlaceholder;
      return NewObject(r, o);
    }
    case kSelectObject:
    case kSelectClipRegion:
    case kSelectPalette:
      return Select(r);
    case kDeleteObject:
      return Delete(r);
    case kSetPalEntries:
      return SetPalEntries(r);
    default:
      return -1;
  }
}

}  // namespace wmf
