// The table of keys given out for live records.

#include "frame/keys.h"

#include <sys/random.h>
#include <time.h>

#include <new>

namespace {

constexpr uint64_t kSerialMask = (uint64_t{1} << 48) - 1;

// A starting point for the serials; the clock stands in when the kernel's
// random source cannot answer.
uint64_t RandomStart() {
  uint64_t v = 0;
  if (getrandom(&v, sizeof v, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof v)) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    v = static_cast<uint64_t>(t.tv_sec) * 1000000007u + static_cast<uint64_t>(t.tv_nsec);
  }
  // Room for at least 2^47 keys before the serials wrap.
  return (v & kSerialMask) >> 1;
}

}  // namespace

void *KeyTable::Enter(void *record) {
  if (!seeded_) {
    last_ = RandomStart();
    seeded_ = true;
  }
  uint64_t serial = (last_ + 1) & kSerialMask;
  if (serial == 0) serial = 1;  // a key is never null
  uint64_t key = (uint64_t{tag_} << 48) | serial;
  try {
    if (!live_.emplace(key, record).second) return nullptr;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  last_ = serial;
  return reinterpret_cast<void *>(key);
}

void *KeyTable::FindInTable(uint64_t k) const {
  auto it = live_.find(k);
  if (it == live_.end()) return nullptr;
  lastKey_ = k;
  lastRecord_ = it->second;
  return it->second;
}

void KeyTable::Remove(const void *key) {
  const uint64_t k = reinterpret_cast<uint64_t>(key);
  if (k == lastKey_) lastKey_ = 0;
  live_.erase(k);
}
