// The import sinks called as a filter calls them: column-format records,
// the measuring pass, and a document that goes during an import.

#include <math.h>
#include <string.h>

#include <cmath>

#include "loading/importbridge.h"
#include "loading/opendata.h"
#include "tests/unit.h"

namespace {

class Sinks : public UnitSheet {
 public:
  WsiCellTarget Target(LONG row = 0, LONG column = 0) {
    WsiCellTarget t{};
    t.originRow = row;
    t.originColumn = column;
    t.lastRow = row - 1;
    t.doc = doc;
    t.handle = handle;
    return t;
  }
  static WSI_CELLREC Format(LONG column, WORD mask, LONG width, LONG kind, LONG digits, LONG align) {
    WSI_CELLREC r{};
    r.kind = WSIC_COLUMNFORMAT;
    r.column = column;
    r.data.format = {mask, width, kind, digits, align};
    return r;
  }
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
    WsiCellTarget t = Target(0, 3);
    EXPECT_EQ(StoreFilterCell(&c.record, reinterpret_cast<ULONG_PTR>(&t)), 1);
    EXPECT_EQ(Column(3).format, c.after);
    EXPECT_EQ(Column(3).width, c.widthAfter);
    EXPECT_EQ(t.lastRow, -1);  // a format record places no cell
  }
}

TEST_F(Sinks, FormatRecordsOutsideTheColumnsChangeNothing) {
  std::vector<WksColumn> before(doc->columns, doc->columns + WKS_COLUMNS);
  for (auto [origin, column] : {std::pair{0, -1}, {0, 256}, {200, 56}, {0, INT32_MIN}, {255, INT32_MAX}}) {
    WsiCellTarget t = Target(0, origin);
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
    WksDoc *current = c.otherCurrent ? DocFromHandle(replacement ? replacement : other) : doc;
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(PushWksDoc(current), 1);
    EXPECT_EQ(StoreFilterCell(&second, reinterpret_cast<ULONG_PTR>(&t)), c.destroyTarget ? 0 : 1);
    EXPECT_EQ(gWks.currentDoc, current);
    PopWksDoc();
    if (c.destroyTarget) {
      ASSERT_GE(wksDestroy(replacement), 0);
    } else {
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

// A number record stored while its document is current takes the sink's
// inline store when its block exists; with another document current it
// takes the general one. Both leave the same cell, extents, flags, target
// and reports, for numbers that fit a float and those that do not, places
// inside, before and past the sheet, and slots holding a text or in no block.
TEST_F(Sinks, NumbersStoredInlineAsTheGeneralStoreStoresThem) {
  enum Slot { kNoBlock, kBlock, kText };
  struct Case {
    const char *what;
    LONG originRow, originColumn, row, column;
    double value;
    Slot slot;
  } cases[] = {
      {"plain", 0, 0, 5, 3, 1234.567891, kBlock},
      {"negative", 0, 0, 300, 0, -0.001, kBlock},
      {"minus zero", 0, 0, 7, 255, -0.0, kBlock},
      {"rounded to a float", 10, 2, 1000, 7, 0.1, kBlock},
      {"a float's largest", 0, 0, 1, 1, 3.4028234663852886e38, kBlock},
      {"a float's most negative", 0, 0, 2, 1, -3.4028234663852886e38, kBlock},
      {"rounds to a float's largest", 0, 0, 10, 1, 3.4028235e38, kBlock},
      {"just below the halfway point to infinity", 0, 0, 11, 1, -0x1.fffffefffffffp127, kBlock},
      {"the halfway point to infinity", 0, 0, 13, 1, 0x1.ffffffp127, kBlock},
      {"a float's smallest", 0, 0, 3, 1, 1.4e-45, kBlock},
      {"below a float's smallest", 0, 0, 4, 1, 1e-50, kBlock},
      {"past a float", 0, 0, 5, 1, 3.5e38, kBlock},
      {"past a float, negative", 0, 0, 6, 1, -1e300, kBlock},
      {"infinite", 0, 0, 8, 1, HUGE_VAL, kBlock},
      {"not a number", 0, 0, 9, 1, NAN, kBlock},
      {"over a text", 0, 0, 12, 4, 2.5, kText},
      {"into no block", 0, 0, 700, 9, 2.5, kNoBlock},
      {"the last row", WKS_LASTROW, 0, 0, 3, 1, kBlock},
      {"past the last row", WKS_LASTROW, 0, 1, 3, 1, kNoBlock},
      {"past the last column", 0, 255, 0, 1, 1, kNoBlock},
      {"above the first row", 0, 0, -1, 0, 1, kNoBlock},
      {"left of the first column", 0, 0, 0, -1, 1, kNoBlock},
      {"far past both", WKS_LASTROW, 255, INT32_MAX, INT32_MAX, 1, kNoBlock},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t row = int64_t{c.originRow} + c.row, column = int64_t{c.originColumn} + c.column;
    const bool inside = row >= 0 && row <= WKS_LASTROW && column >= 0 && column < WKS_COLUMNS;
    struct Outcome {
      int answer;
      WsiCellTarget target;
      int kind;
      uint32_t bits;
      std::string text;
      Extents used;
      bool modified;
      size_t reports;
    } outcomes[2];
    for (int general = 0; general < 2; ++general) {
      HWKS h = wksCreate(kKey);
      WksDoc *d = DocFromHandle(h);
      ASSERT_NE(d, nullptr);
      ASSERT_EQ(PushWksDoc(d), 1);
      // Another cell of the same block, or a text in the slot itself.
      const LONG neighbour = static_cast<LONG>(row ^ 1);
      if (c.slot == kBlock && inside) {
        ASSERT_EQ(Set(neighbour, static_cast<LONG>(column), 9), 1);
      }
      if (c.slot == kText && inside) {
        ASSERT_EQ(SetText(static_cast<LONG>(row), static_cast<LONG>(column), "was here"), 1);
      }
      d->flags &= static_cast<WORD>(~kDocModified);
      PopWksDoc();
      WsiCellTarget t = Target(c.originRow, c.originColumn);
      t.doc = d;
      t.handle = h;
      WSI_CELLREC r = Number(c.row, c.column, c.value);
      host.Clear();
      ASSERT_EQ(PushWksDoc(general ? doc : d), 1);
      // The begin record comes first, as in an import: the document is
      // then known live.
      WSI_CELLREC begin{};
      begin.kind = WSIC_BEGIN;
      ASSERT_EQ(StoreFilterCell(&begin, reinterpret_cast<ULONG_PTR>(&t)), 1);
      Outcome &o = outcomes[general];
      o.answer = StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t));
      PopWksDoc();
      o.target = t;
      o.reports = host.reports.size();
      ASSERT_EQ(PushWksDoc(d), 1);
      o.kind = inside ? GetCellType(static_cast<LONG>(row), static_cast<LONG>(column)) : WKS_EMPTY;
      o.bits = 0;
      if (o.kind == WKS_NUMBER) {
        EXPECT_EQ(GetCell(static_cast<LONG>(row), static_cast<LONG>(column), &o.bits, 4), o.kind);
      }
      if (o.kind == WKS_TEXT) o.text = Text(static_cast<LONG>(row), static_cast<LONG>(column));
      o.used = {d->firstColumn, d->firstRow, d->lastColumn, d->lastRow};
      o.modified = d->flags & kDocModified;
      PopWksDoc();
      ASSERT_GE(wksDestroy(h), 0);
    }
    const Outcome &fast = outcomes[0], &slow = outcomes[1];
    EXPECT_EQ(fast.answer, slow.answer);
    EXPECT_EQ(fast.kind, slow.kind);
    EXPECT_EQ(fast.bits, slow.bits);
    EXPECT_EQ(fast.text, slow.text);
    EXPECT_EQ(fast.used, slow.used);
    EXPECT_EQ(fast.modified, slow.modified);
    EXPECT_EQ(fast.reports, slow.reports);
    EXPECT_EQ(fast.target.lastRow, slow.target.lastRow);
    EXPECT_EQ(fast.target.lastColumn, slow.target.lastColumn);
    EXPECT_EQ(fast.target.clipped, slow.target.clipped);
    EXPECT_EQ(fast.target.overflow, slow.target.overflow);
    if (c.slot == kBlock && inside && std::isfinite(static_cast<float>(c.value))) {
      // The case reaches the inline store: a number that fits, stored.
      EXPECT_EQ(fast.kind, WKS_NUMBER);
      const float want = static_cast<float>(c.value);
      uint32_t wantBits;
      memcpy(&wantBits, &want, sizeof wantBits);
      EXPECT_EQ(fast.bits, wantBits);
    }
  }
  EXPECT_EQ(Used(), kEmpty) << "the unit's own document is untouched";
}

// A number is a cell's number when its nearest float is finite: up to
// the halfway point between FLT_MAX and 2^128, which rounds to infinity
// (ties to the even float), so numbers past FLT_MAX that round back to it
// are FLT_MAX and those from the halfway point on are "OVERFLOW", with the
// overflow flag, through the inline store and the general one alike.
TEST_F(Sinks, NumbersAreCellsWhenTheirNearestFloatIsFinite) {
  const double halfway = 0x1.ffffffp127;
  const struct Case {
    double value;
    bool fits;
  } cases[] = {
      {3.4028234663852886e38, true},
      {3.4028235e38, true},
      {nextafter(halfway, 0), true},
      {-nextafter(halfway, 0), true},
      {halfway, false},
      {-halfway, false},
      {nextafter(halfway, INFINITY), false},
      {1e39, false},
      {HUGE_VAL, false},
      {NAN, false},
      {0x1.fffffep127, true},
      {-0x1.fffffe8p127, true},
  };
  for (const Case &c : cases) {
    for (bool block : {true, false}) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << c.value << (block ? " into a block" : " into a new block"));
      ClearDoc(doc);
      if (block) {
        ASSERT_EQ(Set(1, 0, 9), 1);
      }
      WsiCellTarget t = Target();
      WSI_CELLREC begin{};
      begin.kind = WSIC_BEGIN;
      ASSERT_EQ(StoreFilterCell(&begin, reinterpret_cast<ULONG_PTR>(&t)), 1);
      WSI_CELLREC r = Number(0, 0, c.value);
      ASSERT_EQ(StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 1);
      EXPECT_EQ(t.overflow, c.fits ? 0 : 1);
      if (c.fits) {
        ASSERT_EQ(GetCellType(0, 0), WKS_NUMBER);
        float f = 0;
        EXPECT_EQ(GetCell(0, 0, &f, sizeof f), WKS_NUMBER);
        EXPECT_EQ(f, static_cast<float>(c.value));
        EXPECT_TRUE(std::isfinite(f));
      } else {
        EXPECT_EQ(Text(0, 0), "OVERFLOW");
      }
    }
  }
}

TEST_F(Sinks, PositionsAreSummedWide) {
  WsiCellTarget t = Target(WKS_LASTROW, 255);
  WSI_CELLREC r = Number(INT32_MAX, INT32_MAX, 1);
  EXPECT_EQ(StoreFilterCell(&r, reinterpret_cast<ULONG_PTR>(&t)), 1);
  EXPECT_EQ(t.clipped, 1);
  EXPECT_EQ(t.lastRow, int64_t{WKS_LASTROW} + INT32_MAX);
  EXPECT_EQ(Used(), kEmpty);
}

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
  EXPECT_FALSE(ExpandPath(("/" + std::string(255, 'a')).c_str(), full));
  EXPECT_FALSE(ExpandPath("", full));
  EXPECT_EQ(host.Texts().size(), 2u);
}

}  // namespace
