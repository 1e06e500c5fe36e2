// The three kinds of file, the pre-check, and the failures of the header,
// the kinds and the record sizes with their ids.

#include "wmftest.h"

namespace wmftest {
namespace {

// A record list as text, for comparing imports.
std::string Describe(const std::vector<Seen> &records) {
  std::string out;
  for (const Seen &s : records) {
    out += std::to_string(s.type) + ":";
    for (double v : s.box) out += " " + std::to_string(v);
    for (double v : s.start) out += " " + std::to_string(v);
    for (double v : s.end) out += " " + std::to_string(v);
    out += " line " + std::to_string(s.line.color.red) + "," + std::to_string(s.line.style) + "\n";
  }
  return out;
}

using KindTest = WmfTest;

// A clipboard file whose metafile picture's entry says `length` bytes,
// its metafile's header claiming a huge record.
std::string Clipboard(DWORD length) {
  std::string mf = Metafile({Rec(0x0325, {2}, Points({{1, 2}, {3, 4}}))});
  mf[15] = 0x7F;  // the largest record: 2 G words, more than any buffer may take
  std::string entry = std::string("\x03\x00", 2);
  for (DWORD v : {length, DWORD{4 + 89}})
    for (int i = 0; i < 4; ++i) entry += static_cast<char>((v >> (8 * i)) & 0xFF);
  entry += std::string(79, '\0');
  return std::string("\x50\xC3\x01\x00", 4) + entry + std::string(8, '\0') + mf;
}

TEST_F(KindTest, OneMetafilePlainPlaceableAndInAClipboardFileGivesTheSameRecords) {
  ASSERT_EQ(ImportFile(Fixture("shapes.wmf")), ZRIR_DONE);
  std::vector<Seen> plain = records;
  ASSERT_EQ(plain.size(), 8u);  // begin, six shapes, end
  EXPECT_EQ(plain.front().type, DWORD{ZRI_BEGIN});
  EXPECT_EQ(plain.back().type, DWORD{ZRI_END});
  for (const char *name : {"shapes-placeable.wmf", "shapes-clipboard.clp"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(ImportFile(Fixture(name)), ZRIR_DONE);
    EXPECT_EQ(Describe(records), Describe(plain));
    std::string bytes = zrtest::ReadFile(Fixture(name));
    ASSERT_EQ(ImportBytes(bytes), ZRIR_DONE);
    EXPECT_EQ(Describe(records), Describe(plain));
    EXPECT_EQ(ImportFile(Fixture(name), ZRIF_PRECHECK), ZRIR_DONE);
  }
  EXPECT_TRUE(Heard().empty());
}

struct Failure {
  const char *fixture;
  int result;  // of the import
  int precheck;
};

TEST_F(KindTest, BrokenFilesFailWithTheirIds) {
  const Failure cases[] = {
      {"broken-nopicture.clp", ZRIE_FORMAT, ZRIR_PRECHECKFAILED},  // no metafile picture
      {"broken-header.wmf", ZRIE_READ, ZRIR_PRECHECKFAILED},       // header size 8
      {"broken-recordsize.wmf", ZRIE_FORMAT, ZRIR_DONE},           // a record of 2 words
      {"broken-short.wmf", ZRIE_READ, ZRIR_DONE},                  // the last record crosses the end
      {"shapes-oversize.wmf", ZRIR_DONE, ZRIR_DONE},               // size counting the placeable header
  };
  for (const Failure &f : cases) {
    SCOPED_TRACE(f.fixture);
    host.Clear();
    EXPECT_EQ(ImportFile(Fixture(f.fixture)), f.result);
    if (f.result != ZRIR_DONE) {
      EXPECT_EQ(Heard(), std::vector<UINT>{static_cast<UINT>(f.result)});
      // The message names the file it is about.
      const std::string text = host.Texts().at(0).text;
      const std::string tail = "\r\n" + Fixture(f.fixture);
      EXPECT_TRUE(text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
          << text;
      EXPECT_NE(records.back().type, DWORD{ZRI_END});
    }
    host.Clear();
    EXPECT_EQ(ImportFile(Fixture(f.fixture), ZRIF_PRECHECK), f.precheck);
    EXPECT_TRUE(Heard().empty()) << "the pre-check reports nothing";
    EXPECT_TRUE(records.empty());
  }
}

TEST_F(KindTest, RecordHeadsAreCheckedAgainstTheHeaderAndTheEnd) {
  std::string line = Rec(0x0325, {2}, Points({{1, 2}, {3, 4}}));
  struct Case {
    const char *what;
    std::string bytes;
    int result;
  };
  std::string big = Metafile({line});
  big[12] = 4;  // the largest record: 4 words, the polyline has 12
  std::string truncatedHead = Metafile({line}).substr(0, 18 + 4);
  std::string noEnd = Metafile({line});
  noEnd.resize(noEnd.size() - 6);  // no end record: the size ends the loop
  std::string hugeLargest = Metafile({line});
  hugeLargest[15] = 0x7F;  // a largest record of 2 GB words: buffers stay within the source
  const Case cases[] = {
      {"a record larger than the largest", big, ZRIE_FORMAT},
      {"a record head cut short", truncatedHead, ZRIE_READ},
      {"the size ends the records", noEnd, ZRIR_DONE},
      {"a huge largest record", hugeLargest, ZRIR_DONE},
      {"a file shorter than a header", std::string("\x01\x00\x09\x00", 4), ZRIE_READ},
      {"a clipboard entry outside the file",
       std::string("\x50\xC3\x01\x00\x03\x00\xFF\x00\x00\x00\xF0\xFF\x00\x00", 14) + std::string(79, '\0'), ZRIE_READ},
      {"a clipboard entry shorter than its picture header", Clipboard(4), ZRIE_READ},
      {"a clipboard entry one byte short of the metafile header", Clipboard(8 + 17), ZRIE_READ},
      {"a clipboard entry ending after the metafile header", Clipboard(8 + 18), ZRIR_DONE},
      {"a clipboard directory longer than the file", std::string("\x50\xC3\x09\x00", 4) + std::string(100, '\0'),
       ZRIE_READ},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host.Clear();
    EXPECT_EQ(ImportBytes(c.bytes), c.result);
    if (c.result != ZRIR_DONE) {
      EXPECT_EQ(Heard(), std::vector<UINT>{static_cast<UINT>(c.result)});
    }
  }
}

TEST_F(KindTest, AnImportWithoutDrawingSendsTheBeginAndEndRecordsOnly) {
  ASSERT_EQ(ImportBytes(Metafile({Rec(0x0102, {1}), Rec(0x001E, {})})), ZRIR_DONE);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, DWORD{ZRI_BEGIN});
  EXPECT_EQ(records[1].type, DWORD{ZRI_END});
}

TEST_F(KindTest, TheSinksRefusalEndsTheImportAtOnceAndFreesEverything) {
  std::string dib = Dib(8, 8, 1, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8), std::string(32, '\x55'));
  std::string line = Rec(0x0325, {2}, Points({{1, 2}, {3, 4}}));
  std::string bytes = Metafile({Rec(0x0142, {5, 0}, dib), Rec(0x012D, {0}), Rec(0x001E, {}),
                                Rec(0x00F7, {0x300, 1}, std::string(4, 'p')), Rec(0x0234, {1}), line, line, line});
  refuseAt = 2;  // the second line
  EXPECT_EQ(ImportBytes(bytes), ZRIR_SINKSTOP);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records.back().type, DWORD{ZRI_POLYLINE});
  EXPECT_TRUE(Heard().empty());
  // With the status dialog, the wait cursor and pumping the same file runs to its end.
  refuseAt = -1;
  EXPECT_EQ(ImportBytes(bytes, ZRIF_IMPORT | ZRIF_STATUS | ZRIF_WAITCURSOR | ZRIF_PUMP), ZRIR_DONE);
  EXPECT_EQ(records.size(), 5u);
}

TEST_F(KindTest, InformationExportNamesTheFilter) {
  EXPECT_EQ(lib.info.component, 121);
  EXPECT_EQ(lib.info.componentClass, 6);
  EXPECT_EQ(lib.info.kind, 0x07FF);
  ModuleInfo mi{};
  mi.versionAsked = ZRI_VERSION;
  mi.flags = 2;
  ASSERT_EQ(lib.Slot<InfoExportProc>(2)(&mi, nullptr), 1);
  EXPECT_STREQ(mi.name, "ZRIWMF");
  // Flag 0x40 shows nothing: there are no settings.
  ZRI_REQUEST request{ZRIF_IMPORT | ZRIF_OPTIONS, "x.wmf", &table, 0, nullptr};
  std::string bytes = Metafile({});
  EXPECT_EQ(table.importMemory(instance, &request, bytes.data(), static_cast<DWORD>(bytes.size())), ZRIR_DONE);
}

}  // namespace
}  // namespace wmftest
