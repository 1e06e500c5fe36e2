// Keys that a library gives its callers for its records (caller instances,
// font contexts): a serial number that this copy of the table never gives
// out again, in a tagged value that is no address, each checked in the
// table of live records. A closed record's key is refused even when a new
// record gets the same memory, and a key is never read through.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <unordered_map>

class KeyTable {
 public:
  // `tag` (16 bits) tells the kinds of record apart; the serials of each
  // copy of the table start at a random point of their 48 bits, so that
  // the keys of two libraries, or of two loads of one library, do not meet.
  explicit KeyTable(uint16_t tag) : tag_(tag) {}

  // The record's new key; null when memory runs out.
  void *Enter(void *record);
  // The live record of a key, or null. The key found last is answered
  // here, in the caller.
  void *Find(const void *key) const {
    const uint64_t k = reinterpret_cast<uint64_t>(key);
    if (k == lastKey_ && k != 0) return lastRecord_;
    return FindInTable(k);
  }
  // Forgets the key; a key not in the table is ignored.
  void Remove(const void *key);
  void Clear() {
    live_.clear();
    lastKey_ = 0;
  }
  size_t Count() const { return live_.size(); }

 private:
  void *FindInTable(uint64_t k) const;

  uint16_t tag_;
  uint64_t last_ = 0;
  bool seeded_ = false;
  std::unordered_map<uint64_t, void *> live_;
  // The key found last and its record: callers work with one record at a
  // time. Never 0 while it holds a record.
  mutable uint64_t lastKey_ = 0;
  mutable void *lastRecord_ = nullptr;
};
