// The advances and glyph images text painting keeps (textcache.h). A face
// and a size stand for the outlines FreeType gives, unhinted, so a key of
// the face, the size in 26.6 as SetFtSize sets it, the glyph and the offset
// names one image; the faces' records live until the catalogue is read
// again, which forgets everything kept.

#include "gdi/textcache.h"

#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zrwin::gdi {
namespace {

struct SizeKey {
  FT_Face face;
  long width, height;  // 26.6, as SetFtSize sets them
  bool operator==(const SizeKey &) const = default;
};

SizeKey KeyOf(const SizedFont &f) { return {f.face->ft, std::lround(f.ppemX * 64), std::lround(f.ppemY * 64)}; }

// One font's advances; GlyphOfCode reads the code page of the logical
// font's character set as well as the face's.
struct Advances {
  SizeKey size;
  bool oem;
  std::bitset<256> known;
  std::array<int, 256> value;
};
constexpr size_t kAdvanceFonts = 8;

std::vector<Advances> &AdvanceTables() {
  static auto *tables = new std::vector<Advances>;  // the last used first
  return *tables;
}

struct GlyphKey {
  SizeKey size;
  FT_UInt glyph;
  FT_Pos dx, dy;
  bool operator==(const GlyphKey &) const = default;
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey &k) const {
    size_t h = std::hash<const void *>()(k.size.face);
    for (long v :
         {k.size.width, k.size.height, static_cast<long>(k.glyph), static_cast<long>(k.dx), static_cast<long>(k.dy)})
      h = h * 1000003u ^ std::hash<long>()(v);
    return h;
  }
};
// The images in a table of twice as many places as it keeps, found by
// their key's hash and the places after it: a glyph's first image costs
// the room of its bits alone, and a place emptied keeps that room for the
// image that takes it next.
struct KeptImage {
  bool used = false;
  bool drawn = false;  // loaded and rendered
  GlyphKey key{};
  GlyphImage image;
};
constexpr size_t kImagesMax = 4096, kPlaces = 2 * kImagesMax;
// The room an emptied place keeps at most.
constexpr size_t kRoomKept = 4096;

struct ImageTable {
  std::vector<KeptImage> places = std::vector<KeptImage>(kPlaces);
  size_t count = 0;
  void Clear(bool all) {
    for (KeptImage &k : places) {
      k.used = false;
      if (all || k.image.bits.capacity() > kRoomKept) k.image = GlyphImage();
    }
    count = 0;
  }
};

// The first place to look for a key: its hash with the high bits mixed
// into the low ones that pick the place.
size_t FirstPlace(const GlyphKey &key) {
  uint64_t h = GlyphKeyHash()(key);
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return static_cast<size_t>(h ^ (h >> 31)) & (kPlaces - 1);
}

ImageTable &Images() {
  static auto *images = new ImageTable;
  return *images;
}

}  // namespace

int KeptAdvance(const SizedFont &f, unsigned code) {
  if (code > 0xFF) return Advance(f, code);
  const SizeKey size = KeyOf(f);
  const bool oem = f.lf.lfCharSet == OEM_CHARSET;
  std::vector<Advances> &tables = AdvanceTables();
  size_t t = 0;
  while (t < tables.size() && !(tables[t].size == size && tables[t].oem == oem)) ++t;
  if (t == tables.size()) {
    if (tables.size() == kAdvanceFonts) tables.pop_back();
    tables.insert(tables.begin(), Advances{size, oem, {}, {}});
    t = 0;
  } else if (t > 0) {
    std::swap(tables[t], tables[0]);
    t = 0;
  }
  Advances &a = tables[t];
  if (!a.known[code]) {
    a.value[code] = Advance(f, code);
    a.known[code] = true;
  }
  return a.value[code];
}

const GlyphImage *KeptGlyphImage(const SizedFont &f, FT_UInt glyph, FT_Pos dx, FT_Pos dy) {
  ImageTable &images = Images();
  const GlyphKey key{KeyOf(f), glyph, dx, dy};
  size_t at = FirstPlace(key);
  while (images.places[at].used && !(images.places[at].key == key)) at = (at + 1) & (kPlaces - 1);
  KeptImage *kept = &images.places[at];
  if (!kept->used) {
    if (images.count >= kImagesMax) {
      images.Clear(false);
      at = FirstPlace(key);
      kept = &images.places[at];
    }
    FT_Outline *outline = LoadGlyph(f, glyph, nullptr, nullptr);
    kept->drawn = outline != nullptr && RenderMono(outline, dx, dy, kept->image);
    kept->used = true;
    kept->key = key;
    ++images.count;
  }
  return kept->drawn ? &kept->image : nullptr;
}

void ForgetKeptText() {
  AdvanceTables().clear();
  Images().Clear(true);
}

}  // namespace zrwin::gdi
