// The reader on its own, over a block of memory, with the memory module's
// guards on: a write past the end of any block it takes is reported as
// the block is freed.

#include <string.h>

#include "wmf.h"
#include "wmftest.h"
#include "zrmem/zrmem.h"

namespace wmftest {
namespace {

struct Memory {
  std::string bytes;
  DWORD position = 0;
  std::vector<UINT> reported;
};

Memory &Of(void *user) { return *static_cast<Memory *>(user); }
LONG Read(void *user, void *buffer, DWORD count) {
  Memory &m = Of(user);
  const DWORD size = static_cast<DWORD>(m.bytes.size());
  const DWORD n = count < size - m.position ? count : size - m.position;
  memcpy(buffer, m.bytes.data() + m.position, n);
  m.position += n;
  return static_cast<LONG>(n);
}
int Seek(void *user, DWORD position) {
  Memory &m = Of(user);
  if (position > m.bytes.size()) return 0;
  m.position = position;
  return 1;
}
DWORD Position(void *user) { return Of(user).position; }
DWORD Size(void *user) { return static_cast<DWORD>(Of(user).bytes.size()); }
int Send(void *, ZRI_RECORD &) { return 1; }
void Report(void *user, int, UINT id, WORD) { Of(user).reported.push_back(id); }
int Pump(void *) { return 1; }
void Progress(void *) {}

std::vector<int> gDamage;
void Hook(const char *, int line) { gDamage.push_back(line); }

class GuardedReader : public ::testing::Test {
 protected:
  void SetUp() override {
    gDamage.clear();
    ASSERT_EQ(MemSetDebug(1, Hook), 1u);
  }
  void TearDown() override { MemSetDebug(0, nullptr); }
  int Import(const std::string &bytes, std::vector<UINT> *reported) {
    Memory m{bytes, 0, {}};
    wmf::WmfIo io{&m, Read, Seek, Position, Size, Send, Report, Pump, Progress};
    int result = wmf::ImportRecords(io);
    *reported = m.reported;
    return result;
  }
};

TEST_F(GuardedReader, PaletteEntriesPastThePalettesEndAreNotWritten) {
  const std::string palette = Rec(0x00F7, {0x300, 2}, std::string("\x10\x20\x30\0\x40\x50\x60\0", 8));
  const std::string select = Rec(0x0234, {0});
  const std::string entries = std::string("\1\2\3\0\4\5\6\0\7\x08\x09\0", 12);
  const struct {
    const char *what;
    int start, count;
  } cases[] = {
      {"the last entry and one past it", 1, 2},
      {"from the end", 2, 1},
      {"far past the end", 3, 3},
      {"all and one more", 0, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gDamage.clear();
    const std::string set = Rec(0x0037, {c.start, c.count}, entries.substr(0, 4 * static_cast<size_t>(c.count)));
    std::vector<UINT> reported;
    EXPECT_EQ(Import(Metafile({palette, select, set, Rec(0x01F0, {0})}), &reported), ZRIR_DONE);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(gDamage.empty()) << "a guard is damaged, line " << gDamage.front();
  }
}

}  // namespace
}  // namespace wmftest
