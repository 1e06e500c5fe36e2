// A picture of drawing records: the records an import sends, kept with
// copies of what they point to, then drawn through the GDI stand-in into a
// PNG file, fitted to their bounds. zrhost import --picture uses it; any
// filter's records draw the same way.
#pragma once

#include <string>
#include <vector>

#include "zri.h"

namespace zrhost {

class RecordPicture {
 public:
  // Keeps a copy of the record and of the points, counts, text and
  // bitmaps it points to (the record itself is gone after the sink call).
  void Add(const ZRI_RECORD &record);
  // Draws the kept records, y growing upward, into a picture whose longer
  // side has `size` pixels; false with `*error` when it cannot be made.
  bool Save(const std::string &png, int size, std::string *error) const;
  size_t count() const { return kept_.size(); }
  // The kept records with their pointers set to the copies (valid while
  // this picture is), and the extents of what they draw; the bitmap
  // record's and the fill pattern's packed DIBs of record i.
  std::vector<ZRI_RECORD> Records(ImportExtents *extents) const;
  const std::string &Bitmap(size_t i) const { return kept_[i].bitmap; }
  const std::string &Pattern(size_t i) const { return kept_[i].pattern; }

 private:
  struct Kept {
    ZRI_RECORD record;
    std::vector<double> points;
    std::vector<LONG> rings;
    std::string text;
    std::string bitmap;   // the bitmap record's packed DIB
    std::string pattern;  // the fill's pattern
  };
  std::vector<Kept> kept_;
};

// Bytes of a packed DIB as its header gives them.
size_t PackedDibBytes(const BYTE *dib);

}  // namespace zrhost
