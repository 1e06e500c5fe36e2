// Byte and text sources over files and memory blocks.

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "source/source.h"

namespace supporttest {
namespace {

enum class Kind { kMemory, kFile };

class SourceTest : public FrameTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // A source over `bytes`, in the kind under test.
  Source Over(const std::string &bytes) {
    data_ = bytes;
    Source s;
    if (GetParam() == Kind::kMemory) {
      EXPECT_TRUE(InitSource(s, instance, kFrameKind.inconsistencyId, "clipboard.txt",
                             reinterpret_cast<const BYTE *>(data_.data()), static_cast<DWORD>(data_.size())));
    } else {
      EXPECT_TRUE(InitSource(s, instance, kFrameKind.inconsistencyId, dir_.Write("Source.TXT", bytes).c_str()));
    }
    return s;
  }
  bool IsMemory() const { return GetParam() == Kind::kMemory; }

  zrtest::TempDir dir_;
  std::string data_;
};

INSTANTIATE_TEST_SUITE_P(Kinds, SourceTest, ::testing::Values(Kind::kMemory, Kind::kFile),
                         [](const auto &info) { return info.param == Kind::kMemory ? "Memory" : "File"; });

TEST_P(SourceTest, SizesPositionsAndReadsAtTheEnd) {
  Source s = Over("0123456789");
  ASSERT_EQ(OpenSource(s, OF_READ), 1);
  EXPECT_EQ(s.size, 10u);
  EXPECT_EQ(s.position, 0u);
  char buffer[16] = {};
  EXPECT_EQ(ReadSource(s, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(s.position, 4u);
  EXPECT_EQ(ReadSource(s, buffer, 16), 6);  // only what is left
  EXPECT_EQ(s.position, 10u);
  EXPECT_EQ(ReadSource(s, buffer, 16), 0);
  EXPECT_EQ(SeekSource(s, 10), 1);  // exactly the size
  EXPECT_EQ(s.position, 10u);
  EXPECT_EQ(SeekSource(s, 3), 1);
  EXPECT_EQ(ReadSourceChunked(s, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "34");
  // One byte beyond: a memory block refuses; a file takes it and reads nothing there.
  EXPECT_EQ(SeekSource(s, 11), IsMemory() ? 0 : 1);
  EXPECT_EQ(s.position, IsMemory() ? 5u : 11u);
  if (!IsMemory()) {
    EXPECT_EQ(ReadSource(s, buffer, 4), 0);
  }
  EXPECT_EQ(CloseSource(s), 0);
  EXPECT_TRUE(Heard().empty());
}

TEST_P(SourceTest, LinesKeepTheirLineFeedAndSplitWhenLong) {
  Source s = Over("first\r\nsecond line that is long\nlast");
  ASSERT_EQ(OpenTextSource(s, "rb"), 1);
  EXPECT_EQ(s.size, 36u);
  char line[12];
  std::vector<std::string> lines;
  for (int n; (n = ReadSourceLine(s, line, sizeof line)) > 0;) {
    EXPECT_EQ(n, static_cast<int>(strlen(line)));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first\r\n", "second line", " that is lo", "ng\n", "last"}));
  EXPECT_EQ(s.position, 36u);
  EXPECT_EQ(ReadSourceLine(s, line, sizeof line), 0);
  EXPECT_EQ(NextSourceChar(s), -1);
  EXPECT_EQ(SeekTextSource(s, 7), 1);
  EXPECT_EQ(NextSourceChar(s), 's');
  EXPECT_EQ(s.position, 8u);
  EXPECT_EQ(SeekTextSource(s, 37), IsMemory() ? 0 : 1);
  EXPECT_EQ(CloseTextSource(s), 0);
}

TEST_P(SourceTest, ZeroAndEndOfFileBytesEndOnlyAMemorySource) {
  Source s =
      Over(std::string("ab\0cd\x1A"
                       "ef\n",
                       9));
  ASSERT_EQ(OpenTextSource(s, "rb"), 1);
  char line[32];
  if (IsMemory()) {
    EXPECT_EQ(ReadSourceLine(s, line, sizeof line), 2);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(NextSourceChar(s), -1);  // the zero byte is not consumed
    EXPECT_EQ(s.position, 2u);
    EXPECT_EQ(SeekTextSource(s, 3), 1);
    EXPECT_EQ(NextSourceChar(s), 'c');
    EXPECT_EQ(NextSourceChar(s), 'd');
    EXPECT_EQ(NextSourceChar(s), -1);  // 0x1A
    EXPECT_EQ(s.position, 5u);
  } else {
    // A file's line holds every byte read, and its length counts them.
    EXPECT_EQ(ReadSourceLine(s, line, sizeof line), 9);
    EXPECT_EQ(memcmp(line,
                     "ab\0cd\x1A"
                     "ef\n",
                     9),
              0);
    EXPECT_EQ(s.position, 9u);
  }
  CloseTextSource(s);
}

TEST_P(SourceTest, LargeReadsReturnTheWholeCount) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  Source s = Over(bytes);
  ASSERT_EQ(OpenSource(s, OF_READ), 1);
  ASSERT_EQ(SeekSource(s, 1000), 1);
  std::vector<char> buffer(100000);
  EXPECT_EQ(ReadSourceChunked(s, buffer.data(), 70000), 70000);
  EXPECT_EQ(s.position, 71000u);
  EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 1000, 70000), 0);
  EXPECT_EQ(ReadSource(s, buffer.data(), 100000), 100000);
  EXPECT_EQ(memcmp(buffer.data(), bytes.data() + 71000, 100000), 0);
  EXPECT_EQ(ReadSourceChunked(s, buffer.data(), 100000), 29000);
  EXPECT_EQ(s.position, 200000u);
  CloseSource(s);
}

TEST_P(SourceTest, ClosingTwice) {
  Source s = Over("x");
  ASSERT_EQ(OpenSource(s, OF_READ), 1);
  EXPECT_EQ(CloseSource(s), 0);
  EXPECT_EQ(CloseSource(s), IsMemory() ? 0 : -1);
  std::vector<std::string> expected;
  if (!IsMemory())
    expected.push_back("14104:" + std::to_string(ZRMSG_WARNING) + ":Internal inconsistency detected in Import Filter");
  EXPECT_EQ(Heard(), expected);

  host.Clear();
  ASSERT_EQ(OpenTextSource(s, "rb"), 1);
  EXPECT_EQ(CloseTextSource(s), 0);
  EXPECT_EQ(CloseTextSource(s), IsMemory() ? 0 : -1);
  EXPECT_TRUE(Heard().empty());
}

TEST_P(SourceTest, ProgressNeverDividesByZero) {
  Source empty = Over("");
  ASSERT_EQ(OpenSource(empty, OF_READ), 1);
  int percent = -1;
  EXPECT_FALSE(SourcePercent(empty, &percent));
  EXPECT_EQ(percent, -1);
  CloseSource(empty);

  Source s = Over(std::string(1000, 'x'));
  ASSERT_EQ(OpenSource(s, OF_READ), 1);
  ASSERT_EQ(SeekSource(s, 333), 1);
  EXPECT_TRUE(SourcePercent(s, &percent));
  EXPECT_EQ(percent, 33);
  CloseSource(s);
  // Past 42 MB a 32-bit product of position and 100 would overflow.
  s.size = 4000000000u;
  s.position = 3000000000u;
  EXPECT_TRUE(SourcePercent(s, &percent));
  EXPECT_EQ(percent, 75);
}

TEST_F(FrameTest, FileSourcesThatDoNotOpen) {
  zrtest::TempDir dir;
  Source s;
  ASSERT_TRUE(InitSource(s, instance, 13904, (dir / "missing.txt").c_str()));
  EXPECT_EQ(OpenSource(s, OF_READ), 0);
  EXPECT_EQ(OpenTextSource(s, "rb"), 0);
  EXPECT_EQ(ReadSourceLine(s, nullptr, 0), 0);
  char line[8];
  EXPECT_EQ(ReadSourceLine(s, line, sizeof line), -1);
  EXPECT_EQ(NextSourceChar(s), -1);
  EXPECT_EQ(CloseTextSource(s), -1);  // closing on every path is safe
  EXPECT_EQ(CloseSource(s), -1);
  // The kind's message, as the source's owner names it.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"13904:" + std::to_string(ZRMSG_WARNING) +
                                               ":Internal inconsistency detected in Worksheet Import Filter"}));

  // The byte test opens, the stream does not.
  std::string path = dir.Write("there.txt", "abc");
  ASSERT_TRUE(InitSource(s, instance, 13904, path.c_str()));
  ZrTestFailCalls(ZRTEST_FAIL_OPEN, 1, 1);
  EXPECT_EQ(OpenTextSource(s, "rb"), 0);
  EXPECT_EQ(s.stream, nullptr);
  EXPECT_EQ(CloseTextSource(s), -1);

  // A path that does not fit is refused, never cut.
  std::string longPath = dir.path() + "/" + std::string(300, 'a');
  EXPECT_FALSE(InitSource(s, instance, 13904, longPath.c_str()));
  EXPECT_STREQ(s.path, "");
}

// A read error is reported as one, also when part of a line came before
// it, and a file that is no regular one does not open (nor block).
TEST_F(FrameTest, FileSourcesThatFailToRead) {
  zrtest::TempDir dir;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  Source s;
  ASSERT_TRUE(InitSource(s, instance, 13904, dir.Write("lines.txt", text).c_str()));
  ZrTestFailCalls(ZRTEST_FAIL_READ, 1, 1);  // the first block reads, the next fails
  ASSERT_EQ(OpenTextSource(s, "rb"), 1);
  char line[64];
  int n;
  int lines = 0;
  while ((n = ReadSourceLine(s, line, sizeof line)) > 0) {
    EXPECT_EQ(line[n - 1], '\n') << "a line cut by the read error is not given as a line";
    ++lines;
  }
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  EXPECT_EQ(n, -1);
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, 2000);
  CloseTextSource(s);

  BYTE buffer[16];
  ASSERT_TRUE(InitSource(s, instance, 13904, (dir / "lines.txt").c_str()));
  ASSERT_EQ(OpenSource(s, OF_READ), 1);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 1);
  EXPECT_EQ(ReadSource(s, buffer, sizeof buffer), -1);
  ZrTestFailCalls(ZRTEST_FAIL_READ, 0, 0);
  EXPECT_EQ(ReadSource(s, buffer, sizeof buffer), 16);
  CloseSource(s);

  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
  alarm(20);
  for (std::string path : {dir / "pipe.txt", std::string("/dev/zero")}) {
    ASSERT_TRUE(InitSource(s, instance, 13904, path.c_str()));
    EXPECT_EQ(OpenSource(s, OF_READ), 0) << path;
    EXPECT_EQ(OpenTextSource(s, "rb"), 0) << path;
  }
  alarm(0);
}

}  // namespace
}  // namespace supporttest
