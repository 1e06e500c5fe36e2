// The import sinks called as a filter calls them: column-format records,
// the measuring pass, and a document that goes during an import.

#include "importbridge.h"
#include "opendata.h"
#include "unit.h"

namespace {

// Calls the import callbacks directly, with hand-built records and a target passed as an integer,
// and checks what each call does to the document and the target's counters. The fixture's builders
// zero a record and fill in only the fields its kind uses. A return of 1 lets the import go on,
// even when a record changes nothing, and 0 stops it. Storing writes into the document its target
// names, while measuring leaves the cells alone and only widens the target's bounds. The last two
// tests cover the helpers that turn file names into full paths.
class Sinks : public UnitSheet {
 public:
  // lastRow starts one row above the origin, so for row 0 a value of -1 still means that no cell
  // has been placed. The handle goes along with the pointer because a new document may take the
  // memory of a destroyed one, and then the pointer alone could not tell them apart.
  WsiCellTarget Target(LONG row = 0, LONG column = 0) {
    WsiCellTarget t{};
    t.originRow = row;
    t.originColumn = column;
    t.lastRow = row - 1;
    t.doc = doc;
    t.handle = handle;
    return t;
  }
  // The mask decides which of the later arguments count; the rest travel in the record and are
  // ignored.
  static WSI_CELLREC Format(LONG column, WORD mask, LONG width, LONG kind, LONG digits, LONG align) {
    WSI_CELLREC r{};
    r.kind = WSIC_COLUMNFORMAT;
    r.column = column;
    r.data.format = {mask, width, kind, digits, align};
    return r;
  }
  // Hides the base fixture's reader of the same name, so a test that reads a cell back has to
  // write UnitSheet::Number.
  static WSI_CELLREC Number(LONG row, LONG column, double v) {
    WSI_CELLREC r{};
    r.kind = WSIC_NUMBER;
    r.row = row;
    r.column = column;
    r.data.number = v;
    return r;
  }
};

TEST_F(Sinks, ColumnFormatRecordsChangeTheEntryItemByItem) {
  // Mask bit 0x02 must be set for anything to change; 0x04 then selects the width, 0x08 the kind,
  // 0x10 the digits, 0x20 the alignment and 0x40 the thousands bit. The width has seven bits under
  // the hidden bit 0x80, so 200 ends as 127. Fixed on 0x27F3 keeps 0x07F3 and adds 0x8000, which
  // gives 0x87F3.
  struct Case {
    WORD before;
    BYTE widthBefore;
    WSI_CELLREC record;
    WORD after;
    BYTE widthAfter;
  } cases[] = {
      {0x2007, 0x80 | 9, Format(0, 0x06, 200, 0, 0, 0), 0x2007, 0x80 | 127},  // hidden bit kept
      {0x2007, 9, Format(0, 0x04, 20, 0, 0, 0), 0x2007, 9},                   // no column item: nothing
      {0x2007, 9, Format(0, 0x06, -1, 0, 0, 0), 0x2007, 127},                 // taken as unsigned
      {0x8302, 9, Format(0, 0x0A, 0, 0, 0, 0), 0x2307, 9},                    // kind 0: General 7, alignment kept
      {0x27F3, 9, Format(0, 0x0A, 0, 1, 0, 0), 0x87F3, 9},                    // Fixed keeps bits 0-10
      {0x2007, 9, Format(0, 0x0A, 0, 5, 0, 0), 0x0807, 9},                    // Currency
      {0x2007, 9, Format(0, 0x0A, 0, 6, 0, 0), 0x2007, 9},                    // unknown kind
      {0x2007, 9, Format(0, 0x12, 0, 0, 12, 0), 0x2009, 9},                   // digits cut to 9
      {0x2207, 9, Format(0, 0x22, 0, 0, 0, 2), 0x2107, 9},                    // centre
      {0x2107, 9, Format(0, 0x22, 0, 0, 0, 3), 0x2207, 9},                    // right
      {0x2307, 9, Format(0, 0x22, 0, 0, 0, 1), 0x2007, 9},                    // left
      {0x2307, 9, Format(0, 0x22, 0, 0, 0, 7), 0x2307, 9},                    // unknown alignment
      {0x2007, 9, Format(0, 0x42, 0, 0, 0, 0), 0x2407, 9},                    // thousands
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before << " mask " << c.record.data.format.mask);
    Column(3).format = c.before;
    Column(3).width = c.widthBefore;
    // The record's column 0 is relative to the target's origin, so the change lands in column 3.
    WsiCellTarget t = Target(0, 3);
    EXPECT_EQ(StoreFilterCell(&c.record, reinterpret_cast<ULONG_PTR>(&t)), 1);
    EXPECT_EQ(Column(3).format, c.after);
    EXPECT_EQ(Column(3).width, c.widthAfter);
    EXPECT_EQ(t.lastRow, -1);  // a format record places no cell
  }
}

TEST_F(Sinks, FormatRecordsOutsideTheColumnsChangeNothing) {
  // The whole column table is copied, so a write through a wrapped or clamped index shows up
  // wherever it lands.
  std::vector<WksColumn> before(doc->columns, doc->columns + WKS_COLUMNS);
  // Origin and column are summed before the range check: 200 + 56 gives 256, one past the last
  // column, though each part is in range. 255 + INT32_MAX does not fit 32 bits and must not wrap
  // into a column.
  for (auto [origin, column] : {std::pair{0, -1}, {0, 256}, {200, 56}, {0, INT32_MIN}, {255, INT32_MAX}}) {
    WsiCellTarget t = Target(0, origin);
    // 0x7E selects every item with a usable value, so the column alone is the reason nothing
    // changes.
    WSI_CELLREC r = Format(column, 0x7E, 50, 1, 3, 3);
    EXPECT_EQ(StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 1);
  }
  for (int c = 0; c < WKS_COLUMNS; ++c) {
    EXPECT_EQ(Column(c).format, before[c].format) << c;
    EXPECT_EQ(Column(c).width, before[c].width) << c;
  }
}

TEST_F(Sinks, ARecordForAGoneDocumentStopsTheImport) {
  WsiCellTarget t = Target();
  WSI_CELLREC r = Number(0, 0, 1);
  EXPECT_EQ(StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 1);
  // Taken off the current position first, so that the document is not current while it is
  // destroyed.
  PopWksDoc();
  ASSERT_GE(wksDestroy(handle), 0);
  EXPECT_EQ(StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 0);
}

// Between two records, what pumped messages may do to the documents: the
// second record goes into the target's document, current or not, while it
// lives; once it has gone, even with a new document made in its place,
// the import stops.
TEST_F(Sinks, RecordsAfterOtherDocumentsCameAndWent) {
  struct Case {
    const char *what;
    bool destroyTarget, destroyOther, otherCurrent;
  } cases[] = {
      {"nothing happened", false, false, false},
      {"another document is current", false, false, true},
      {"another document was destroyed", false, true, false},
      {"the target went, a new one came", true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    HWKS target = wksCreate(kKey);
    WksDoc *targetDoc = DocFromHandle(target);
    ASSERT_NE(targetDoc, nullptr);
    HWKS other = wksCreate(kKey);
    WsiCellTarget t = Target();
    // Target() names the fixture's own document, so pointer and handle are both replaced, and they
    // must belong together.
    t.doc = targetDoc;
    t.handle = target;
    WSI_CELLREC first = Number(0, 0, 1), second = Number(1, 0, 2);
    EXPECT_EQ(StoreFilterCell(&first, reinterpret_cast<ULONG_PTR>(&t)), 1);
    if (c.destroyOther) {
      ASSERT_GE(wksDestroy(other), 0);
    }
    HWKS replacement = nullptr;
    if (c.destroyTarget) {
      ASSERT_GE(wksDestroy(target), 0);
      replacement = wksCreate(kKey);  // may take the freed record's memory
    }
    // With the target gone, the new document is the current one. A sink that trusted a reused
    // pointer, or simply wrote to the current document, would put the second record there.
    WksDoc *current = c.otherCurrent ? DocFromHandle(replacement ? replacement : other) : doc;
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(PushWksDoc(current), 1);
    EXPECT_EQ(StoreFilterCell(&second, reinterpret_cast<ULONG_PTR>(&t)), c.destroyTarget ? 0 : 1);
    // The sink may have to switch to the target's document to store the cell; it must leave the
    // caller's document current again.
    EXPECT_EQ(gWks.currentDoc, current);
    PopWksDoc();
    if (c.destroyTarget) {
      ASSERT_GE(wksDestroy(replacement), 0);
    } else {
      // The reads below work on the current document, so the target is pushed for them and popped
      // before it is destroyed.
      ASSERT_EQ(PushWksDoc(targetDoc), 1);
      EXPECT_EQ(UnitSheet::Number(0, 0), 1.0f);
      EXPECT_EQ(UnitSheet::Number(1, 0), 2.0f);
      PopWksDoc();
      ASSERT_GE(wksDestroy(target), 0);
    }
    if (!c.destroyOther) {
      ASSERT_GE(wksDestroy(other), 0);
    }
    EXPECT_EQ(Used(), kEmpty) << "the unit's own document is untouched";
  }
}

// Both sums exceed 32 bits. The cell is clipped and not stored, yet lastRow still moves on to the
// full 64-bit row; a wrapped sum would be negative and could pass for an earlier row.
TEST_F(Sinks, PositionsAreSummedWide) {
  WsiCellTarget t = Target(WKS_LASTROW, 255);
  WSI_CELLREC r = Number(INT32_MAX, INT32_MAX, 1);
  EXPECT_EQ(StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 1);
  EXPECT_EQ(t.clipped, 1);
  EXPECT_EQ(t.lastRow, int64_t{WKS_LASTROW} + INT32_MAX);
  EXPECT_EQ(Used(), kEmpty);
}

// The smallest row and column come from different records: column 2 from the first, row 1 from the
// second. The third lies past both edges, so the far bounds stop at 255 and WKS_LASTROW, and it
// counts as clipped once, not once per axis.
TEST_F(Sinks, MeasuringWidensByTheRecordsOwnPlaces) {
  WsiExtentTarget t;
  t.doc = doc;
  for (WSI_CELLREC r : {Number(3, 2, 1), Number(1, 5, 1), Number(WKS_LASTROW + 5, 300, 1)}) {
    EXPECT_EQ(MeasureFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 1);
  }
  EXPECT_EQ(t.firstColumn, 2);
  EXPECT_EQ(t.firstRow, 1);
  EXPECT_EQ(t.lastColumn, 255);
  EXPECT_EQ(t.lastRow, WKS_LASTROW);
  EXPECT_EQ(t.clipped, 1);
  EXPECT_EQ(Used(), kEmpty);
}

TEST(FileLists, AnswersBecomeFullNames) {
  // Lengths are given explicitly because the answers contain NULs. One name is already a full
  // path; with several, the first is the folder and the others are joined to it, without a second
  // slash when the folder is "/".
  struct Case {
    std::string answer;
    std::vector<std::string> names;
  } cases[] = {
      {std::string("\0", 1), {}},
      {std::string("/d/one file.csv\0\0", 17), {"/d/one file.csv"}},
      {std::string("/d/x.csv\0", 9), {"/d/x.csv"}},
      {std::string("/d d\0a\0b c\0\0", 12), {"/d d/a", "/d d/b c"}},
      {std::string("/\0a\0\0", 5), {"/a"}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> names;
    EXPECT_EQ(ParseFileList(c.answer.data(), c.answer.size(), names), static_cast<int>(c.names.size()));
    EXPECT_EQ(names, c.names);
  }
  // The list is emptied even for a null answer, so names from an earlier call cannot linger.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(ParseFileList(nullptr, 0, names), 0);
  EXPECT_TRUE(names.empty());
}

TEST_F(Sinks, PathsAreExpandedWithoutChangingLetters) {
  struct Case {
    const char *name, *full;
  } cases[] = {
      {"/A/b/../C.CSV", "/A/C.CSV"},
      {"/a//./b", "/a/b"},
      {"/..", "/"},
      {"/x.y/z", "/x.y/z"},
  };
  for (const Case &c : cases) {
    std::string full;
    EXPECT_TRUE(ExpandPath(c.name, full)) << c.name;
    EXPECT_EQ(full, c.full);
  }
  std::string full;
  // A slash and 255 letters make 256 characters, which is too long. This failure and the empty
  // name each report one text, and the successful calls above report none, hence the count of 2.
  EXPECT_FALSE(ExpandPath(("/" + std::string(255, 'a')).c_str(), full));
  EXPECT_FALSE(ExpandPath("", full));
  EXPECT_EQ(host.Texts().size(), 2u);
}

}  // namespace
