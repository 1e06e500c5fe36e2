// The free slots of a metafile's object table, taken lowest first, as the
// format's object indices are given: a heap of the free slot numbers, so
// that neither taking nor giving one back walks the table.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace zrwin::gdi {

class FreeSlots {
 public:
  // Slots 0 to count - 1, all free.
  void Reset(unsigned count) {
    heap_.clear();
    for (unsigned i = 0; i < count; ++i) heap_.push_back(i);  // ascending: a heap already
  }
  bool Empty() const { return heap_.empty(); }
  unsigned TakeLowest() {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>());
    unsigned slot = heap_.back();
    heap_.pop_back();
    return slot;
  }
  void Give(unsigned slot) {
    heap_.push_back(slot);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>());
  }

 private:
  std::vector<unsigned> heap_;
};

}  // namespace zrwin::gdi
