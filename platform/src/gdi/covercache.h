// The pixels that small polygons cover, kept for the same polygon drawn
// again: a text's glyphs repeat, and a polygon of integer device points
// that lies wholly inside a rectangular clip covers the same pixels,
// moved by whole pixels, wherever it is moved to (while its crossings are
// found with integers, crossing.h).
//
// A polygon is known by its exact shape: the fill mode, the count of
// each ring and every point from its bounds' top-left, all compared on a
// find, the hash only choosing where to look. The pixels are rows of
// runs from that corner. The room is fixed: sets of a few slots, each
// slot holding one polygon of bounded points and runs, a new polygon
// taking the place of the one of its set used least lately. A polygon is
// kept only when it is met a second time among the last few that missed
// in its set, so that polygons drawn once (most of a drawing's) cost
// only their hash.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/polyspans.h"

namespace zrwin::gdi {

class CoverCache {
 public:
  // Pixels [x0, x1) of row y, from the polygon's top-left.
  struct Run {
    uint16_t y, x0, x1;
  };
  // The largest polygon kept: its bounds (points included) at most
  // kMaxSide pixels wide and high, and of at most kMaxRings rings,
  // kMaxPoints points and kMaxRuns runs. The kSets x kWays slots hold
  // about 1.3 MB at the most (a point is two bytes, a run six), the
  // surface a polygon is recorded on 256 KB.
  static constexpr int64_t kMaxSide = 256;
  static constexpr size_t kMaxRings = 64, kMaxPoints = 1024, kMaxRuns = 512;
  static constexpr size_t kSets = 64, kWays = 4;

  // The cache of the GDI, which runs on one thread at a time.
  static CoverCache &Shared();

  // Whether polygons are kept at all (a test's switch); turning it either
  // way empties the cache.
  bool On() const { return on_; }
  void TurnOn(bool on);

  // Whether a polygon of these bounds may be kept: small enough, and
  // its crossings found with integers wherever it lies.
  static bool Fits(const RECT &bounds) {
    return bounds.left >= -EdgeStep::kExactReach && bounds.top >= -EdgeStep::kExactReach &&
           bounds.right <= EdgeStep::kExactReach && bounds.bottom <= EdgeStep::kExactReach &&
           int64_t{bounds.right} - bounds.left < kMaxSide && int64_t{bounds.bottom} - bounds.top < kMaxSide;
  }

  // The runs of a polygon whose bounds Fit, when it is kept; else null,
  // and `record` tells whether it is to be recorded (Record) this time.
  const std::vector<Run> *Find(const RingList &rings, int fillMode, const RECT &bounds, bool &record);

  // Records the polygon last found to be recorded: its points, moved to
  // its bounds' top-left, handed to draw(rings, surface) to draw with
  // the pixel 1 on a surface of the bounds' size, cleared to 0, whose
  // clip is the whole of it; then the runs of pixels written. Answers
  // them (kept when they fit the room).
  template <typename Draw>
  const std::vector<Run> &Record(const RingList &rings, int fillMode, const RECT &bounds, Draw &&draw);

  // A surface of 32-bit pixels: its first row and the step from row to
  // row.
  struct Surface {
    uint32_t *first;
    ptrdiff_t stride;
    int width, height;
  };

 private:
  struct Slot {
    uint64_t hash = 0, used = 0;
    bool kept = false;
    int fillMode = 0;
    int width = 0, height = 0;
    std::vector<INT> counts;
    std::vector<uint8_t> points;  // x and y of each from the top-left: less than kMaxSide
    std::vector<Run> runs;
  };
  struct Set {
    Slot slots[kWays];
    uint64_t missed[kWays] = {};  // the hashes of the last polygons not found
    size_t nextMissed = 0;
  };
  static uint64_t Hash(const RingList &rings, size_t total, int fillMode, const RECT &bounds);
  static bool Same(const Slot &s, const RingList &rings, size_t total, int fillMode, const RECT &bounds);
  // Moves the rings into the slot and into moved_, from the bounds'
  // top-left.
  void Take(Slot &s, const RingList &rings, int fillMode, const RECT &bounds);
  // Reads the runs of the drawn pixels, and keeps them when they fit.
  const std::vector<Run> &Read(Slot &s);

  bool on_ = true;
  uint64_t clock_ = 0;  // counts the finds, for the slots' last use
  Set sets_[kSets];
  Slot *recording_ = nullptr;  // the slot that Find chose to record
  uint64_t recordingHash_ = 0;
  std::vector<POINT> moved_;       // the points being recorded, at most kMaxPoints
  std::vector<uint32_t> surface_;  // at most kMaxSide x kMaxSide
  std::vector<Run> spare_;         // the runs of a polygon with too many to keep: one for two pixels at most
};

template <typename Draw>
const std::vector<CoverCache::Run> &CoverCache::Record(const RingList &rings, int fillMode, const RECT &bounds,
                                                       Draw &&draw) {
  Slot &s = *recording_;
  recording_ = nullptr;
  Take(s, rings, fillMode, bounds);
  s.hash = recordingHash_;
  surface_.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 0);
  draw(RingList{moved_.data(), s.counts.data(), s.counts.size()}, Surface{surface_.data(), s.width, s.width, s.height});
  return Read(s);
}

}  // namespace zrwin::gdi
