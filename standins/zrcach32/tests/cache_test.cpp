// The glyph cache library loaded by name, as the typeface manager loads it:
// the handshake, instances and their private caches, copies, the size
// query, the byte bound with least-recently-used eviction, and handles
// that are refused once they are gone.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zrcache.h"
#include "zrtest.h"

using namespace zrtest;

namespace {

const std::string kCacheFile = std::string(ZRTEST_BIN_DIR) + "/ZRCACH32.DLL";

class GlyphCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.Load(kCacheFile, "ZRC_INFO", ZRC_VERSION, ZRC_SLOTS));
    memcpy(&t, lib.table.data(), sizeof t);
    info = host.Caller();
    inst = t.createInstance(&info);
    ASSERT_NE(inst, nullptr);
  }
  void TearDown() override {
    if (inst) t.destroyInstance(inst);
  }
  // A value of `size` bytes that differ with `seed`.
  static std::vector<BYTE> Value(size_t size, int seed) {
    std::vector<BYTE> v(size);
    for (size_t i = 0; i < size; ++i) v[i] = static_cast<BYTE>(i * 7 + seed);
    return v;
  }
  std::vector<BYTE> Fetched(void *cache, const void *key) {
    DWORD n = t.fetch(cache, key, nullptr);
    std::vector<BYTE> out(n);
    if (n) {
      EXPECT_EQ(t.fetch(cache, key, out.data()), n);
    }
    return out;
  }

  RecordingHost host;
  Bound lib;
  ZRC_TABLE t{};
  CallerInfo info{};
  void *inst = nullptr;
};

TEST(GlyphCacheHandshake, AnswersVersionOneOnlyAndCopiesItsTable) {
  RecordingHost host;
  HMODULE m = LoadLibrary(kCacheFile.c_str());
  ASSERT_NE(m, nullptr);
  auto info = reinterpret_cast<InfoExportProc>(GetProcAddress(m, "ZRC_INFO"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info(nullptr, nullptr), 0);

  ModuleInfo mi{};
  mi.versionAsked = 2;
  EXPECT_EQ(info(&mi, nullptr), 0);
  EXPECT_EQ(mi.versionGiven, 1);

  // The table is 18 slots; the ones past slot 7 are null.
  std::vector<void *> table(ZRC_SLOTS + 2, reinterpret_cast<void *>(0x5A5A));
  mi = ModuleInfo{};
  mi.versionAsked = 1;
  mi.flags = MI_INTERNALNAME;
  ASSERT_EQ(info(&mi, table.data()), 1);
  EXPECT_EQ(mi.versionGiven, 1);
  EXPECT_EQ(mi.tableSize, ZRC_SLOTS * sizeof(void *));
  EXPECT_STREQ(mi.name, "ZRCACH");
  for (int i = 0; i <= 7; ++i) EXPECT_NE(table[i], nullptr) << i;
  for (int i = 8; i < ZRC_SLOTS; ++i) EXPECT_EQ(table[i], nullptr) << i;
  EXPECT_EQ(table[ZRC_SLOTS], reinterpret_cast<void *>(0x5A5A));  // nothing written past the table
  EXPECT_EQ(table[2], reinterpret_cast<void *>(info));

  mi.flags = MI_INTERNALNAME | MI_DISPLAYNAME;
  ASSERT_EQ(info(&mi, nullptr), 1);
  EXPECT_STREQ(mi.name, "Glyph Cache");
  FreeLibrary(m);
}

TEST_F(GlyphCache, StoresACopyAndAnswersTheSizeQuery) {
  void *c = t.createCache(inst, "ZRTVectorGlyphs", 4);
  ASSERT_NE(c, nullptr);
  const BYTE key[4] = {65, 0, 3, 0};
  std::vector<BYTE> v = Value(100, 1);
  EXPECT_EQ(t.fetch(c, key, nullptr), 0u);  // a miss
  EXPECT_EQ(t.store(c, key, v.data(), static_cast<DWORD>(v.size())), 1);
  std::vector<BYTE> kept = v;
  v.assign(v.size(), 0xEE);  // the caller's buffer changes; the cache's copy does not
  EXPECT_EQ(t.fetch(c, key, nullptr), 100u);
  EXPECT_EQ(Fetched(c, key), kept);

  // Storing the key again replaces the value, whatever its size.
  std::vector<BYTE> w = Value(7, 9);
  EXPECT_EQ(t.store(c, key, w.data(), 7), 1);
  EXPECT_EQ(Fetched(c, key), w);
  EXPECT_EQ(t.deleteCache(c), 1);
}

// A value comes back whole into the caller's buffer and nothing past it
// is written, whatever its length: every length to a few sixteens, the
// lengths of glyphs of text sizes, and lengths past them.
TEST_F(GlyphCache, ValuesOfEveryLengthComeBackWholeAndNothingPastThem) {
  void *c = t.createCache(inst, "ZRTBitmapGlyphs", 4);
  ASSERT_NE(c, nullptr);
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 70; ++n) lengths.push_back(n);
  for (size_t n = 120; n <= 160; ++n) lengths.push_back(n);
  for (size_t n = 240; n <= 280; ++n) lengths.push_back(n);
  for (size_t n = 1000; n <= 1050; ++n) lengths.push_back(n);
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    const BYTE key[4] = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), 1, 2};
    const std::vector<BYTE> v = Value(n, static_cast<int>(n));
    ASSERT_EQ(t.store(c, key, v.data(), static_cast<DWORD>(n)), 1);
    std::vector<BYTE> out(n + 32, 0xEE);
    ASSERT_EQ(t.fetch(c, key, out.data()), n);
    EXPECT_TRUE(std::equal(v.begin(), v.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(n), out.end(), [](BYTE b) { return b == 0xEE; }));
  }
  EXPECT_EQ(t.deleteCache(c), 1);
}

TEST_F(GlyphCache, KeysCompareAsBytesOfTheKeySize) {
  void *c = t.createCache(inst, "ZRTBitmapGlyphs", 16);
  ASSERT_NE(c, nullptr);
  BYTE a[17] = {}, b[17] = {};
  a[16] = 1;  // past the key: not part of it
  b[15] = 1;  // the last byte of the key
  std::vector<BYTE> v = Value(59, 2);
  ASSERT_EQ(t.store(c, a, v.data(), 59), 1);
  BYTE same[16] = {};
  EXPECT_EQ(t.fetch(c, same, nullptr), 59u);
  EXPECT_EQ(t.fetch(c, b, nullptr), 0u);
  t.deleteCache(c);
}

TEST_F(GlyphCache, RefusesWhatItCannotHoldOrAnswer) {
  void *c = t.createCache(inst, "C", 4);
  ASSERT_NE(c, nullptr);
  const BYTE key[4] = {1, 2, 3, 4};
  std::vector<BYTE> big(ZRC_MAXDATA + 1, 1);
  struct Case {
    const char *what;
    const void *key;
    const void *data;
    DWORD size;
  } cases[] = {
      {"no bytes", key, big.data(), 0},
      {"more than a fetch can answer", key, big.data(), ZRC_MAXDATA + 1},
      {"null key", nullptr, big.data(), 4},
      {"null data", key, nullptr, 4},
  };
  for (const Case &k : cases) {
    EXPECT_EQ(t.store(c, k.key, k.data, k.size), 0) << k.what;
    EXPECT_EQ(t.fetch(c, key, nullptr), 0u) << k.what;
  }
  EXPECT_EQ(t.store(c, key, big.data(), ZRC_MAXDATA), 1);
  EXPECT_EQ(t.fetch(c, key, nullptr), ZRC_MAXDATA);
  EXPECT_EQ(t.fetch(c, nullptr, nullptr), 0u);

  EXPECT_EQ(t.createCache(inst, nullptr, 4), nullptr);
  EXPECT_EQ(t.createCache(inst, "K", 0), nullptr);
  EXPECT_EQ(t.createCache(inst, "K", ZRC_MAXKEY + 1), nullptr);
  EXPECT_EQ(t.createCache(inst, "C", 16), nullptr);  // the name is taken with another key size
  t.deleteCache(c);
}

TEST_F(GlyphCache, DropsTheLeastRecentlyUsedBeyondItsLimit) {
  void *c = t.createCache(inst, "LRU", 4);
  ASSERT_NE(c, nullptr);
  // Room for three entries of 4 + 96 bytes.
  EXPECT_EQ(t.setLimit(c, 300), 4u << 20);
  BYTE keys[5][4] = {{1}, {2}, {3}, {4}, {5}};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(t.store(c, keys[i], Value(96, i).data(), 96), 1);
  // A hit makes key 1 the most recent; the next store drops key 2.
  EXPECT_EQ(t.fetch(c, keys[0], nullptr), 96u);
  ASSERT_EQ(t.store(c, keys[3], Value(96, 3).data(), 96), 1);
  EXPECT_EQ(t.fetch(c, keys[1], nullptr), 0u);
  EXPECT_EQ(Fetched(c, keys[0]), Value(96, 0));
  EXPECT_EQ(t.fetch(c, keys[2], nullptr), 96u);
  EXPECT_EQ(t.fetch(c, keys[3], nullptr), 96u);

  // A value larger than the whole limit is not kept, and the old value of
  // its key is not served in its place.
  EXPECT_EQ(t.store(c, keys[2], Value(400, 4).data(), 400), 0);
  EXPECT_EQ(t.fetch(c, keys[2], nullptr), 0u);
  EXPECT_EQ(t.fetch(c, keys[0], nullptr), 96u);

  // Lowering the limit drops at once; one entry of 100 bytes stays.
  EXPECT_EQ(t.setLimit(c, 100), 300u);
  int held = 0;
  for (auto &k : keys) held += t.fetch(c, k, nullptr) != 0;
  EXPECT_EQ(held, 1);
  t.deleteCache(c);
}

// Thousands of stores, fetches, replacements and limit changes over a few
// hundred keys (of both key sizes the typeface manager uses), against a
// model of the rules: what is held is what was last stored, the bytes
// held never pass the limit, and what goes first is the least recently
// used.
TEST_F(GlyphCache, AgreesWithAModelOfItsRulesOverManyOperations) {
  for (UINT keySize : {4u, 16u}) {
    SCOPED_TRACE(keySize);
    void *c = t.createCache(inst, keySize == 4 ? "Model4" : "Model16", keySize);
    ASSERT_NE(c, nullptr);
    struct Held {
      std::vector<BYTE> key, value;
    };
    std::vector<Held> model;  // most recently used first
    size_t limit = 6000;
    ASSERT_NE(t.setLimit(c, static_cast<DWORD>(limit)), 0u);
    uint64_t seed = 12345;
    auto next = [&] {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<unsigned>(seed >> 33);
    };
    auto keyOf = [&](unsigned n) {
      std::vector<BYTE> k(keySize, 0);
      for (UINT i = 0; i < keySize; ++i) k[i] = static_cast<BYTE>((n >> (8 * (i % 4))) ^ (i / 4 * 13));
      return k;
    };
    auto find = [&](const std::vector<BYTE> &k) {
      for (size_t i = 0; i < model.size(); ++i)
        if (model[i].key == k) return static_cast<long>(i);
      return -1L;
    };
    auto held = [&] {
      size_t bytes = 0;
      for (const Held &h : model) bytes += h.key.size() + h.value.size();
      return bytes;
    };
    for (int step = 0; step < 20000; ++step) {
      unsigned what = next() % 100;
      std::vector<BYTE> k = keyOf(next() % 300);
      long at = find(k);
      if (what < 45) {
        std::vector<BYTE> v = Value(1 + next() % 120, step);
        ASSERT_EQ(t.store(c, k.data(), v.data(), static_cast<DWORD>(v.size())), 1);
        if (at >= 0) model.erase(model.begin() + at);
        while (!model.empty() && held() + k.size() + v.size() > limit) model.pop_back();
        model.insert(model.begin(), Held{k, v});
      } else if (what < 98) {
        std::vector<BYTE> got = Fetched(c, k.data());
        if (at < 0) {
          ASSERT_TRUE(got.empty()) << step;
        } else {
          ASSERT_EQ(got, model[static_cast<size_t>(at)].value) << step;
          Held h = model[static_cast<size_t>(at)];
          model.erase(model.begin() + at);
          model.insert(model.begin(), h);
        }
      } else {
        limit = 2000 + next() % 8000;
        ASSERT_NE(t.setLimit(c, static_cast<DWORD>(limit)), 0u);
        while (!model.empty() && held() > limit) model.pop_back();
      }
    }
    // Every key agrees at the end, held or not.
    for (unsigned n = 0; n < 300; ++n) {
      std::vector<BYTE> k = keyOf(n);
      long at = find(k);
      EXPECT_EQ(t.fetch(c, k.data(), nullptr), at < 0 ? 0u : model[static_cast<size_t>(at)].value.size()) << n;
    }
    EXPECT_EQ(t.deleteCache(c), 1);
  }
}

// Values kept together in blocks of memory stay whole however the drops
// leave those blocks: a few favourites fetched again and again outlive the
// values stored beside them, small values among large ones (the largest a
// cache holds), limits lowered and raised, and values stored over. Every
// value held is read back whole, oldest first so that their order of use
// stays the model's, every few steps.
TEST_F(GlyphCache, ValuesStayWholeWhateverIsDroppedAroundThem) {
  void *c = t.createCache(inst, "Scattered", 4);
  ASSERT_NE(c, nullptr);
  struct Held {
    uint32_t key;
    std::vector<BYTE> value;
  };
  std::vector<Held> model;  // most recently used first
  size_t limit = 500000;
  ASSERT_NE(t.setLimit(c, static_cast<DWORD>(limit)), 0u);
  uint64_t seed = 777;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(seed >> 33);
  };
  auto find = [&](uint32_t k) {
    for (size_t i = 0; i < model.size(); ++i)
      if (model[i].key == k) return static_cast<long>(i);
    return -1L;
  };
  auto held = [&] {
    size_t bytes = 0;
    for (const Held &h : model) bytes += 4 + h.value.size();
    return bytes;
  };
  auto touch = [&](long at) {
    Held h = std::move(model[static_cast<size_t>(at)]);
    model.erase(model.begin() + at);
    model.insert(model.begin(), std::move(h));
  };
  uint32_t newest = 0;
  for (int step = 1; step <= 6000; ++step) {
    // Mostly new keys, now and then one stored over.
    const uint32_t k = next() % 8 == 0 && newest > 0 ? next() % newest : newest++;
    const unsigned kind = next() % 100;
    const size_t size = kind < 95 ? 1 + next() % 2000 : kind < 99 ? 4000 + next() % 30000 : ZRC_MAXDATA;
    std::vector<BYTE> v = Value(size, step);
    ASSERT_EQ(t.store(c, &k, v.data(), static_cast<DWORD>(size)), 1) << step;
    if (long at = find(k); at >= 0) model.erase(model.begin() + at);
    while (!model.empty() && held() + 4 + size > limit) model.pop_back();
    model.insert(model.begin(), Held{k, std::move(v)});
    // The favourites: the multiples of 16 among the last keys.
    const uint32_t favourite = (newest - 1 - next() % std::min(newest, 400u)) / 16 * 16;
    if (long at = find(favourite); at >= 0) {
      ASSERT_EQ(Fetched(c, &favourite), model[static_cast<size_t>(at)].value) << step;
      touch(at);
    }
    if (step % 150 == 0) {
      limit = 100000 + next() % 800000;
      ASSERT_NE(t.setLimit(c, static_cast<DWORD>(limit)), 0u);
      while (!model.empty() && held() > limit) model.pop_back();
    }
    if (step % 25 == 0) {
      for (size_t i = model.size(); i-- > 0;) ASSERT_EQ(Fetched(c, &model[i].key), model[i].value) << step;
      for (uint32_t n = 0; n < newest; ++n)
        if (find(n) < 0) {
          ASSERT_EQ(t.fetch(c, &n, nullptr), 0u) << step << " " << n;
        }
    }
  }
  EXPECT_EQ(t.deleteCache(c), 1);
}

// A miss followed by a store of its key, as each new glyph is made, with
// the slots changed in between: by the store that grows the table past
// half full, by entries dropped for room, and by a lower limit. Every key
// held must be found afterwards, with its own value.
TEST_F(GlyphCache, AStoreAfterAMissFindsItsPlaceWhenTheSlotsChanged) {
  enum Between { kNothing, kGrowth, kRoom, kLimit };
  // Many keys for the one that misses: where its slot lies after the change
  // differs from key to key.
  for (Between between : {kNothing, kGrowth, kRoom, kLimit})
    for (uint32_t missing = 1; missing <= 48; ++missing) {
      SCOPED_TRACE(std::to_string(between) + " " + std::to_string(missing));
      void *c = t.createCache(inst, "AfterAMiss", 4);
      ASSERT_NE(c, nullptr);
      // 32 entries fill the first table of 64 slots to half; the 33rd grows it.
      const int before = between == kGrowth ? 32 : 20;
      if (between == kRoom) {
        ASSERT_NE(t.setLimit(c, 21 * (4 + 40)), 0u);
      }
      std::vector<uint32_t> keys;
      for (int i = 0; i < before; ++i) {
        const uint32_t k = 1000 + 37 * static_cast<uint32_t>(i);  // never a missing one
        std::vector<BYTE> v = Value(40, i);
        ASSERT_EQ(t.store(c, &k, v.data(), 40), 1);
        keys.push_back(k);
      }
      ASSERT_EQ(t.fetch(c, &missing, nullptr), 0u);
      if (between == kLimit) {
        ASSERT_NE(t.setLimit(c, 10 * (4 + 40)), 0u);
      }
      // With kRoom the store drops the oldest entries to make its room.
      std::vector<BYTE> v = Value(between == kRoom ? 200 : 40, 99);
      ASSERT_EQ(t.store(c, &missing, v.data(), static_cast<DWORD>(v.size())), 1);
      int held = 0;
      for (size_t i = 0; i < keys.size(); ++i) {
        std::vector<BYTE> got = Fetched(c, &keys[i]);
        if (got.empty()) continue;
        ++held;
        EXPECT_EQ(got, Value(40, static_cast<int>(i))) << i;
      }
      const int expected = between == kLimit ? 9 : between == kRoom ? 16 : before;
      EXPECT_EQ(held, expected);
      // Looked up by its slot, not as the last entry found.
      EXPECT_EQ(Fetched(c, &missing), v);
      EXPECT_EQ(t.deleteCache(c), 1);
    }
}

// Callers fetch each glyph twice in a row (size, then data), and right
// after storing it; scripts of the orders in which a cache could serve a
// lookup it made before: after a store over the key, after the entry was
// evicted or dropped by a limit change (and its room reused), and after a
// miss that a store then answers.
TEST_F(GlyphCache, RepeatedLookupsFollowStoresDropsAndLimits) {
  struct Op {
    char what;     // 'S' store, 'F' fetch (expecting `size`, 0 a miss), 'L' limit
    BYTE key;      // S, F
    DWORD size;    // S: the value's size; F: the size expected; L: the limit
    int seed = 0;  // S: the value's bytes; F: those expected
  };
  struct Case {
    const char *name;
    std::vector<Op> ops;
  } cases[] = {
      {"a miss, then a store of that key",
       {{'S', 3, 1, 3}, {'F', 1, 0}, {'F', 1, 0}, {'S', 1, 50, 1}, {'F', 3, 1, 3}, {'F', 1, 50, 1}}},
      {"a store over a key that missed and was then stored",
       {{'L', 0, 200},
        {'S', 3, 1, 3},
        {'F', 1, 0},
        {'S', 1, 96, 1},
        {'S', 1, 96, 2},
        {'S', 2, 96, 3},
        {'F', 1, 96, 2},
        {'F', 2, 96, 3},
        {'F', 3, 0}}},
      {"a miss, a store of another key, then of the missed one",
       {{'S', 3, 1, 3}, {'F', 1, 0}, {'S', 2, 30, 2}, {'S', 1, 20, 1}, {'F', 1, 20, 1}, {'F', 2, 30, 2}}},
      {"a store over the key just fetched",
       {{'S', 1, 50, 1}, {'F', 1, 50, 1}, {'S', 1, 20, 2}, {'F', 1, 20, 2}, {'F', 1, 20, 2}}},
      {"the key just fetched is evicted",
       {{'L', 0, 200},
        {'S', 1, 96, 1},
        {'F', 1, 96, 1},
        {'S', 2, 96, 2},
        {'S', 3, 96, 3},
        {'F', 1, 0},
        {'F', 3, 96, 3}}},
      {"its room goes to another key",
       {{'L', 0, 200},
        {'S', 1, 96, 1},
        {'S', 2, 96, 2},
        {'F', 1, 96, 1},
        {'S', 3, 96, 3},
        {'S', 4, 96, 4},
        {'F', 1, 0},
        {'F', 2, 0},
        {'F', 4, 96, 4},
        {'F', 3, 96, 3}}},
      {"a lower limit drops the key just fetched",
       {{'S', 1, 96, 1},
        {'S', 2, 96, 2},
        {'F', 1, 96, 1},
        {'F', 2, 96, 2},
        {'L', 0, 100},
        {'F', 1, 0},
        {'F', 2, 96, 2}}},
      {"a value too large for the limit replaces the key just fetched",
       {{'L', 0, 200}, {'S', 1, 96, 1}, {'F', 1, 96, 1}, {'S', 1, 300, 2}, {'F', 1, 0}, {'F', 1, 0}}},
      {"a miss stays a miss through a limit change",
       {{'S', 2, 96, 2}, {'F', 1, 0}, {'L', 0, 50}, {'F', 1, 0}, {'F', 2, 0}, {'S', 1, 40, 1}, {'F', 1, 40, 1}}},
      {"fetching the key again keeps it the most recent",
       {{'L', 0, 200},
        {'S', 1, 96, 1},
        {'S', 2, 96, 2},
        {'F', 1, 96, 1},
        {'F', 1, 96, 1},
        {'S', 3, 96, 3},
        {'F', 2, 0},
        {'F', 1, 96, 1}}},
      {"the key fetched between others",
       {{'S', 1, 10, 1}, {'S', 2, 11, 2}, {'F', 1, 10, 1}, {'F', 2, 11, 2}, {'F', 3, 0}, {'F', 1, 10, 1}, {'F', 3, 0}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // A cache that never held a value answers a fetch without a lookup: the
    // scripts about misses store another key first.
    void *c = t.createCache(inst, "Repeated", 4);
    ASSERT_NE(c, nullptr);
    int step = 0;
    for (const Op &op : k.ops) {
      ++step;
      BYTE key[4] = {op.key, 0, 0, 7};
      if (op.what == 'S') {
        t.store(c, key, Value(op.size, op.seed).data(), op.size);
      } else if (op.what == 'L') {
        t.setLimit(c, op.size);
      } else {
        EXPECT_EQ(Fetched(c, key), op.size ? Value(op.size, op.seed) : std::vector<BYTE>{}) << step;
      }
    }
    EXPECT_EQ(t.deleteCache(c), 1);
  }
}

TEST_F(GlyphCache, NamesArePrivateToTheirInstance) {
  CallerInfo second = host.Caller("Second");
  void *other = t.createInstance(&second);
  ASSERT_NE(other, nullptr);
  void *mine = t.createCache(inst, "ZRTVectorGlyphs", 4);
  void *theirs = t.createCache(other, "ZRTVectorGlyphs", 4);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(mine, theirs);
  const BYTE key[4] = {9};
  ASSERT_EQ(t.store(mine, key, Value(10, 1).data(), 10), 1);
  EXPECT_EQ(t.fetch(theirs, key, nullptr), 0u);
  // Deleting the other instance's cache of that name leaves this one's glyphs.
  EXPECT_EQ(t.deleteCache(theirs), 1);
  EXPECT_EQ(t.fetch(mine, key, nullptr), 10u);
  EXPECT_EQ(t.destroyInstance(other), 1);
  EXPECT_EQ(t.fetch(mine, key, nullptr), 10u);

  // Within one instance the name finds the same cache, and each create is
  // matched by a delete.
  void *again = t.createCache(inst, "ZRTVectorGlyphs", 4);
  EXPECT_EQ(again, mine);
  EXPECT_EQ(t.deleteCache(again), 1);
  EXPECT_EQ(t.fetch(mine, key, nullptr), 10u);
  EXPECT_EQ(t.deleteCache(mine), 1);
  EXPECT_EQ(t.fetch(mine, key, nullptr), 0u);
}

TEST_F(GlyphCache, HandlesAreRefusedOnceTheyAreGone) {
  void *c = t.createCache(inst, "Gone", 4);
  ASSERT_NE(c, nullptr);
  const BYTE key[4] = {1};
  ASSERT_EQ(t.store(c, key, "ab", 2), 1);
  EXPECT_EQ(t.deleteCache(c), 1);
  EXPECT_EQ(t.deleteCache(c), 0);
  EXPECT_EQ(t.store(c, key, "ab", 2), 0);
  EXPECT_EQ(t.fetch(c, key, nullptr), 0u);
  EXPECT_EQ(t.setLimit(c, 10), 0u);
  // A cache made after it, very likely in its memory, answers to its own
  // handle only.
  void *again = t.createCache(inst, "Gone", 4);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, c);
  EXPECT_EQ(t.store(c, key, "ab", 2), 0);
  EXPECT_EQ(t.deleteCache(c), 0);
  EXPECT_EQ(t.deleteCache(again), 1);

  // Destroying an instance takes its caches with it.
  void *d = t.createCache(inst, "WithInstance", 4);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(t.destroyInstance(inst), 1);
  EXPECT_EQ(t.destroyInstance(inst), 0);
  EXPECT_EQ(t.createCache(inst, "After", 4), nullptr);
  EXPECT_EQ(t.fetch(d, key, nullptr), 0u);
  EXPECT_EQ(t.deleteCache(d), 0);
  void *next = t.createInstance(&info);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, inst);
  EXPECT_EQ(t.destroyInstance(inst), 0);
  EXPECT_EQ(t.destroyInstance(next), 1);
  inst = nullptr;

  // Pointers that were never ours are refused without being read.
  int stranger = 0x4352;
  EXPECT_EQ(t.destroyInstance(&stranger), 0);
  EXPECT_EQ(t.deleteCache(&stranger), 0);
  EXPECT_EQ(t.createInstance(nullptr), nullptr);
}

}  // namespace
