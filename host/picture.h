// A picture of drawing records: the records an import sends, kept with
// copies of what they point to, then drawn through the GDI stand-in into a
// PNG file, fitted to their bounds. zrhost import --picture uses it; any
// filter's records draw the same way.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zri.h"
#include "zrrecord.h"

namespace zrhost {

class RecordPicture {
 public:
  RecordPicture();
  RecordPicture(const RecordPicture &) = delete;
  RecordPicture &operator=(const RecordPicture &) = delete;

  // Keeps a copy of the record and of the points, counts, text and
  // bitmaps it points to (the record itself is gone after the sink call).
  void Add(const ZRI_RECORD &record);
  // Draws the kept records, y growing upward, into a picture whose longer
  // side has `size` pixels; false with `*error` when it cannot be made.
  bool Save(const std::string &png, int size, std::string *error) const;
  size_t count() const { return records_.size(); }
  // The kept records with their pointers set to the copies (valid while
  // this picture is), and the extents of what they draw; the bitmap
  // record's and the fill pattern's packed DIBs of record i.
  const std::deque<ZRI_RECORD> &Records(ImportExtents *extents) const {
    *extents = extents_;
    return records_;
  }
  const std::string &Bitmap(size_t i) const;
  const std::string &Pattern(size_t i) const;

 private:
  // A copy of `bytes` bytes in blocks that never move, so that the kept
  // records point to it from the start.
  void *Keep(const void *data, size_t bytes);

  // A deque: growing it copies no record, and it holds no room for more.
  std::deque<ZRI_RECORD> records_;
  std::vector<std::unique_ptr<double[]>> blocks_;  // of the copies
  BYTE *free_ = nullptr;
  size_t room_ = 0;
  // By record index; most records have neither.
  std::unordered_map<size_t, std::string> bitmaps_, patterns_;
  ImportExtents extents_;
};

// Bytes of a packed DIB as its header gives them.
size_t PackedDibBytes(const BYTE *dib);

// A packed DIB with its picture turned upside down, its rows stored in the
// same order as before (run-length coded rows are decoded to 32 bits a
// pixel first); empty when the DIB's bits are not all there.
std::string UpsideDownDib(const std::string &dib);

}  // namespace zrhost
