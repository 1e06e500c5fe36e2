// The Transform command: the run over document fixtures (skipped rows,
// errors and overflows with their report caps, the float boundary), cell
// values against mpmath narrowed by numpy (data/make_transform_cases.py),
// the dialog's proposals and refusals, progress with Cancel, and undo.

#include <fenv.h>
#include <float.h>
#include <immintrin.h>
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/progress.h"
#include "commands/transform.h"
#include "commands/undo.h"
#include "expr/expr.h"
#include "tests/sheetwindow.h"

namespace {

// TransformColumn is called directly where only the stored cells matter, and TransformCommand
// where the dialog and undo take part. TransformColumn counts its rows from 1 and its destination
// column from 0, while the cell helpers count both from 0. Rows evaluated in batches and stored in
// stretches are held against results worked out one row at a time.
class Transform : public SheetWindow {
 public:
  PermMathMem *Settings() { return static_cast<PermMathMem *>(doc->instance->transform); }
  // Gives one string for the three kinds of cell: nothing for an empty one, the digits for a
  // number, and a leading apostrophe for a text, so that a text 5 and a number 5 differ.
  std::string Cell(LONG row, LONG column) {
    char buffer[64] = "";
    float v;
    int kind = GetCell(row, column, buffer, sizeof buffer);
    if (kind == WKS_NUMBER) {
      // GetCell leaves the raw bytes of the float in the character buffer; memcpy reads them
      // without relying on its alignment.
      memcpy(&v, buffer, sizeof v);
      char text[64];
      // Nine significant digits are enough to tell any two floats apart, which is why 0.1 reads as
      // 0.100000001.
      snprintf(text, sizeof text, "%.9g", v);
      return text;
    }
    return kind == WKS_TEXT ? std::string("'") + buffer : "";
  }
  int Count(const char *prefix) {
    int n = 0;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (const std::string &t : Reported()) n += t.rfind(prefix, 0) == 0;
    return n;
  }
  // The dialog answered by the script: fields 101 to 103, then OK.
  void ScriptDialog(const char *formula, const char *first, const char *last) {
    // A null argument leaves that field as the dialog proposed it. The script ends with OK, so a
    // test that expects a refusal has to add a Cancel of its own.
    ZrTestScriptDialog("#10179");
    if (formula) ZrTestScriptSetText(101, formula);
    if (first) ZrTestScriptSetText(102, first);
    if (last) ZrTestScriptSetText(103, last);
    ZrTestScriptClick(IDOK);
  }
  static std::string Field(HWND dialog, int id) {
    char text[300] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
  }
};

// Letters count in base 26 from A = 0 with AA following Z: IV is 9 * 26 + 21 = 255 and ZZ is 26 *
// 26 + 25 = 701. IW parses as 256 although the sheet ends at IV; the dialog is what refuses it.
// Three letters, a digit or no letter at all give -1.
TEST(TransformDestination, LettersBeforeTheEqualsSign) {
  struct Case {
    const char *formula;
    LONG column;
  } cases[] = {
      {"C = A + B", 2}, {"  c= a", 2},   {"AA = 1", 26},   {"iv = 1", 255}, {"IW = A", 256},
      {"ZZ=1", 701},    {"ABC = 1", -1}, {"1 = A", -1},    {"A + B", -1},   {"", -1},
      {" = 3", -1},     {"A1 = 2", -1},  {"\tb\t=\t4", 1}, {"Ab = 0", 27},
  };
  for (const Case &c : cases) EXPECT_EQ(ParseDestination(c.formula), c.column) << c.formula;
  EXPECT_EQ(ParseDestination(nullptr), -1);
}

TEST_F(Transform, RowsWithATextOrEmptyCellAreSkipped) {
  Set(0, 0, 1), Set(1, 0, 2), Set(2, 0, 3);
  Set(0, 1, 10), Set(1, 1, 20), SetText(2, 1, "x");
  Set(2, 2, 99);
  ASSERT_EQ(TransformColumn(window, "C = A + B", 1, 4, 2), 1);
  EXPECT_EQ(Cell(0, 2), "11");
  EXPECT_EQ(Cell(1, 2), "22");
  EXPECT_EQ(Cell(2, 2), "99");  // B3 is a text
  EXPECT_EQ(Cell(3, 2), "");    // row 4 is empty
  EXPECT_TRUE(Reported().empty());
  ASSERT_EQ(CellsChanged().size(), 1u);
  // The notice spans the whole range asked for, with the skipped rows 3 and 4 in it.
  EXPECT_EQ(CellsChanged()[0], (CellRect{2, 0, 2, 3}));
}

// A row is skipped only for the sake of a variable it lacks, so 2 + 3 fills rows that hold
// nothing. The float maximum must be stored as a number in both signs, since only values beyond it
// overflow.
TEST_F(Transform, FormulasOverRowsTheirOwnColumnAndNoColumnAtAll) {
  struct Case {
    const char *name, *formula;
    LONG first, last, destination;
    std::vector<std::string> column;  // the destination's rows from 0
  } cases[] = {
      {"row()", "C = row()", 5, 7, 2, {"", "", "", "", "5", "6", "7", ""}},
      {"the destination is a source", "A = A*2", 1, 3, 0, {"2", "4", "6", ""}},
      {"no variables fill every row", "D = 2 + 3", 2, 4, 3, {"", "5", "5", "5", ""}},
      {"lower case", "c = a + 1", 1, 2, 2, {"2", "3", ""}},
      {"exactly the float maximum", "B = 3.4028234663852886e38", 1, 1, 1, {"3.40282347e+38"}},
      {"its negative", "B = -3.4028234663852886e38", 1, 1, 1, {"-3.40282347e+38"}},
      {"rounded to the nearest float", "B = 0.1", 1, 1, 1, {"0.100000001"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    Set(0, 0, 1), Set(1, 0, 2), Set(2, 0, 3);
    host.Clear();
    ASSERT_EQ(TransformColumn(window, c.formula, c.first, c.last, c.destination), 1);
    // Several lists start before the range or run one row past it, so a store outside the range
    // shows up as well.
    for (size_t r = 0; r < c.column.size(); ++r) EXPECT_EQ(Cell(static_cast<LONG>(r), c.destination), c.column[r]) << r;
    EXPECT_TRUE(Reported().empty());
  }
}

// Messages stop at four of a kind, but the summary counts on: five failing rows give four messages
// and Errors: 5. The formula 1e38 * 1e38 * A is no error in doubles, where 1e76 fits; it overflows
// only when narrowed to a float.
TEST_F(Transform, ErrorsAndOverflowsAreStoredAsTextsWithFourReportsEach) {
  struct Case {
    const char *name, *formula;
    int rows;
    float a, b;
    const char *cell;
    int messages;  // of the one kind; -1: as the evaluator finds
    const char *message;
    const char *summary;
  } cases[] = {
      {"divide by zero", "C = A / B", 1, 1, 0, "'ERROR", 1, "MATH ERROR:  Divide(1,0)\r\nDivide by 0 error\r\nRow 1",
       "Summary of math errors\r\nErrors:  1\r\nOverflows:  0"},
      // A result that is not a number is counted, with no message of its own.
      {"a NaN is counted", "C = A + B", 1, NAN, 0, "'ERROR", 0, "MATH ERROR",
       "Summary of math errors\r\nErrors:  1\r\nOverflows:  0"},
      {"0 / 0 is counted", "C = A / B", 1, 0, 0, "'ERROR", 0, "MATH ERROR",
       "Summary of math errors\r\nErrors:  1\r\nOverflows:  0"},
      {"five failing rows", "C = A / B", 5, 1, 0, "'ERROR", 4, "MATH ERROR",
       "Summary of math errors\r\nErrors:  5\r\nOverflows:  0"},
      {"beyond the floats", "C = 1e38 * 1e38 * A", 1, 1, 0, "'OVERFLOW", 1, "Overflow!\r\nRow 1",
       "Summary of math errors\r\nErrors:  0\r\nOverflows:  1"},
      {"five overflows", "C = A * 1e39", 5, 1, 0, "'OVERFLOW", 4, "Overflow!",
       "Summary of math errors\r\nErrors:  0\r\nOverflows:  5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    for (int r = 0; r < c.rows; ++r) Set(r, 0, c.a), Set(r, 1, c.b);
    host.Clear();
    ASSERT_EQ(TransformColumn(window, c.formula, 1, c.rows, 2), 1);
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(Cell(r, 2), c.cell) << r;
    if (c.messages >= 0) {
      EXPECT_EQ(Count(c.message), c.messages);
    }
    ASSERT_FALSE(Reported().empty());
    EXPECT_EQ(Reported().back(), c.summary);
    // The full text is compared only where exactly one message is due, which must then come first,
    // ahead of the summary.
    if (c.messages == 1) {
      EXPECT_EQ(Reported()[0], c.message);
    }
  }
}

TEST_F(Transform, AgreesWithARowByRowModelAcrossBlocks) {
  // Sources and destination of every kind, in blocks that exist and blocks
  // that do not, over a range crossing block edges with progress steps.
  std::mt19937 rng(25);
  struct Model {
    int kind;  // 0 empty, 1 number, 2 text
    float value;
  };
  std::vector<std::vector<Model>> cells(3, std::vector<Model>(2600));
  for (int c = 0; c < 3; ++c)
    for (LONG r = 0; r < 2600; ++r) {
      // Blocks are 256 rows. Column A lacks blocks 0, 3, 6 and 9, B lacks 1, 4 and 7, and C lacks
      // 2, 5 and 8, so in each block one of the three columns has no cells.
      bool present = (r / 256) % 3 != c;  // whole blocks left out, another each column
      int kind = present ? static_cast<int>(rng() % 5) : 0;
      // Draws of 3 and 4 count as numbers too, which makes about three fifths of the cells in a
      // present block numeric and gives enough rows where both sources are.
      kind = kind >= 3 ? 1 : kind;
      // Eighths between -100 and 149.875, which a float holds exactly.
      float value = static_cast<float>(rng() % 2000) / 8.0f - 100;
      cells[c][r] = {kind, value};
      if (kind == 1) Set(r, c, value);
      if (kind == 2) SetText(r, c, "t");
    }
  ASSERT_EQ(TransformColumn(window, "C = A*B + 1", 101, 2301, 2), 1);
  LONG lastUsed = -1;
  for (LONG r = 0; r < 2600; ++r) {
    Model want = cells[2][r];
    // Rows 101 to 2301 of the call are indexes 100 to 2300 here. A row outside them, or without
    // two numeric sources, keeps what the destination held.
    if (r >= 100 && r <= 2300 && cells[0][r].kind == 1 && cells[1][r].kind == 1)
      want = {1, static_cast<float>(static_cast<double>(cells[0][r].value) * cells[1][r].value + 1)};
    // The last used row counts all three columns, with the destination as it stands after the run.
    for (int c = 0; c < 3; ++c)
      if ((c == 2 ? want.kind : cells[c][r].kind) != 0) lastUsed = r;
    std::string expected = want.kind == 0 ? "" : want.kind == 2 ? "'t" : Cell(r, 2);
    if (want.kind == 1) {
      ASSERT_EQ(GetCellType(r, 2), WKS_NUMBER) << r;
      EXPECT_EQ(Number(r, 2), want.value) << r;
    } else {
      EXPECT_EQ(Cell(r, 2), expected) << r;
    }
  }
  EXPECT_EQ(doc->lastRow, lastUsed);
  EXPECT_EQ(doc->lastColumn, 2);
  // Rows written into a block that held one cell enter the extents, and
  // the document is modified.
  ClearDoc(doc);
  Set(3, 5, 7);
  // Cleared so that only the run itself can raise it again.
  doc->flags &= ~kDocModified;
  ASSERT_EQ(TransformColumn(window, "F = row()", 1, 200, 5), 1);
  // F1 to F200 are used although only F4 was before: storing into the block must widen the extents
  // both up and down.
  EXPECT_EQ(Used(), (Extents{5, 0, 5, 199}));
  EXPECT_TRUE(Modified());
  EXPECT_EQ(Number(199, 5), 200);
}

// The rows evaluated together gave each row's result evaluated alone, bit
// for bit.
void ExpectEachRowAlone(ParseStruct *ps, double **slots, const std::vector<const double *> &inputs,
                        const std::vector<double> &together) {
  for (int i = 0; i < kBatchRows; ++i) {
    // A slot is the double the compiled expression reads its variable from, so filling the slots
    // sets up one row for the single evaluation.
    for (size_t v = 0; v < inputs.size(); ++v) *slots[v] = inputs[v][i];
    const double alone = EvaluateParseStruct(ps);
    // Bytes are compared, not values, because == takes 0 and -0 for equal and a NaN for different
    // from itself.
    ASSERT_EQ(memcmp(&alone, &together[i], sizeof alone), 0) << i << ": " << alone << " " << together[i];
  }
}

// EvaluateRows may refuse a formula or a set of rows by returning false, and the caller then
// evaluates row by row. The plan's answer and the actual run must agree, and fabs, sum over a
// range and randu are among what is not run together.
TEST_F(Transform, RowsEvaluatedTogetherGiveEachRowsOwnResult) {
  struct Case {
    const char *formula;
    bool together;
  } cases[] = {
      {"C = 1.5*A + 0.25", true},
      {"C = (A*A + 2) / (A + 2) - A", true},
      {"C = -A / 3 - (B - A) * (B + 7)", true},
      {"C = row() * A - 1e-3", true},
      {"C = 2 / 3 - A + B / 7 + (A - B)", true},
      {"C = ((((((A + 1) * 2 + 3) * 4 + 5) * 6 + 7) * 8 + 9) * B)", true},
      {"C = sqrt(A*A + 1.5) / (A + 0.25) + B", true},
      {"C = sin(A)*cos(B) + exp(-A/10)", true},
      {"C = atan2(A, B) - pow(B, 2) * tanh(A)", true},
      {"C = log(2) * A + fmod(A, B) - exp(B/10)", true},
      {"C = fabs(A) + B", false},
      {"C = sum(A..B)", false},
      {"C = randu(1) + A", false},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-100, 100);
  std::vector<double> a(kBatchRows), b(kBatchRows), rows(kBatchRows), together(kBatchRows);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.formula);
    // The parse structure has to be allocated before CompileExpression and freed before the next
    // formula gets its own.
    ASSERT_EQ(ALLOCPARSE(nullptr), 1);
    double **slots = nullptr;
    int32_t *columns = nullptr, count = 0;
    ASSERT_EQ(CompileExpression(c.formula, &slots, &columns, &count, nullptr), 1);
    ParseStruct *ps = CurrentParseStruct();
    EXPECT_EQ(PlanRunsRows(ps), c.together);
    std::vector<const double *> inputs;
    // Inputs go in the order of the compiled variables, which need not be A before B. A column
    // other than 0 and 1 stands for row() in these formulas.
    for (int32_t v = 0; v < count; ++v)
      inputs.push_back(columns[v] == 0 ? a.data() : columns[v] == 1 ? b.data() : rows.data());
    // Row numbers start at 1, as row() counts them, so index 0 holds 1.
    for (int i = 0; i < kBatchRows; ++i) a[i] = value(rng), b[i] = value(rng), rows[i] = i + 1.0;
    bool ran = EvaluateRows(ps, inputs.data(), kBatchRows, together.data());
    EXPECT_EQ(ran, c.together);
    if (ran) ExpectEachRowAlone(ps, slots, inputs, together);
    FreeParseStruct(nullptr);
  }
  // A row that divides by zero or makes a NaN leaves the rows to be
  // evaluated one by one, for its error record.
  ASSERT_EQ(ALLOCPARSE(nullptr), 1);
  double **slots = nullptr;
  int32_t *columns = nullptr, count = 0;
  ASSERT_EQ(CompileExpression("C = A / B", &slots, &columns, &count, nullptr), 1);
  // Only the middle row is bad, with good ones on both sides, so the check cannot pass by looking
  // at the first or the last row alone.
  double x[3] = {1, 2, 3}, y[3] = {1, 0, 1}, nan[3] = {1, NAN, 1}, out[3] = {-1, -1, -1};
  const double *divide[2] = {x, y}, *invalid[2] = {x, nan};
  EXPECT_FALSE(EvaluateRows(CurrentParseStruct(), divide, 3, out));
  EXPECT_FALSE(EvaluateRows(CurrentParseStruct(), invalid, 3, out));
  // A refused run leaves the output as it was, here the -1 it started with.
  EXPECT_EQ(out[0], -1);
  // The mask 0x3F picks out the six sticky exception flags of the MXCSR register; on this
  // processor the FE_ constants have the same bits.
  EXPECT_EQ(_mm_getcsr() & 0x3F & (FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW), 0u);  // no flag left up
  // So it does under a caller whose flags are up, which stay as they were.
  for (unsigned mxcsr : {0x1F80u | FE_UNDERFLOW | FE_INEXACT, 0x1F80u | FE_OVERFLOW | 0x02}) {
    _mm_setcsr(mxcsr);
    const bool ran = EvaluateRows(CurrentParseStruct(), divide, 3, out);
    const unsigned after = _mm_getcsr();
    // Back to the default before the checks, so that the raised flags do not reach the test
    // framework or the next round.
    _mm_setcsr(0x1F80);
    EXPECT_FALSE(ran) << std::hex << mxcsr;
    EXPECT_EQ(after, mxcsr);
    EXPECT_EQ(out[0], -1);
  }
  FreeParseStruct(nullptr);
  // So does a library function's domain or range error, and the caller's
  // errno stays its own.
  // A square root's domain error counts even when its NaN is lost on the
  // way (pow(NaN, 0) is 1).
  for (const char *formula : {"C = sqrt(A) + B", "C = exp(A) * B", "C = log(A) + B", "C = pow(sqrt(A), B - 1)"}) {
    SCOPED_TRACE(formula);
    ASSERT_EQ(ALLOCPARSE(nullptr), 1);
    ASSERT_EQ(CompileExpression(formula, &slots, &columns, &count, nullptr), 1);
    // The fifth character of the formula tells exp from the rest: 1000 makes exp overflow, a range
    // error, while -1 is outside the domain of sqrt and log. With B = 1 the pow formula raises its
    // NaN to the power 0 and yields 1, so looking at the result would miss the error.
    double bad[3] = {1, formula[4] == 'e' ? 1000.0 : -1.0, 1}, one[3] = {1, 1, 1};
    const double *rows2[2] = {bad, one};
    // A number that no library function is expected to set, so any change or reset of errno is
    // noticed.
    errno = 1234;
    EXPECT_FALSE(EvaluateRows(CurrentParseStruct(), rows2, 3, out));
    EXPECT_EQ(errno, 1234);
    EXPECT_EQ(_mm_getcsr() & 0x3F & (FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW), 0u);
    FreeParseStruct(nullptr);
  }
}

#if defined(__x86_64__)
// A caller whose fault flags are up already (they stay up until cleared,
// so most hosts have some) has its rows evaluated together all the same,
// with each row's own result, and finds its status as it was afterwards.
TEST_F(Transform, RowsRunTogetherUnderACallersRaisedFlags) {
  // Each value is the default 0x1F80 with some flags already up, as earlier arithmetic in a host
  // would leave them.
  const unsigned raised[] = {0x1F80 | FE_UNDERFLOW | 0x02 | FE_INEXACT, 0x1F80 | FE_DIVBYZERO | FE_OVERFLOW,
                             0x1F80 | FE_UNDERFLOW | FE_INVALID};
  std::vector<double> a(kBatchRows), b(kBatchRows), together(kBatchRows);
  // A starts at 0.5 and grows, so neither divisor, A + 2 nor A + 0.25, reaches zero and no row
  // gives a reason to refuse the batch.
  for (int i = 0; i < kBatchRows; ++i) a[i] = 0.5 + i * 0.25, b[i] = 3 - i * 0.125;
  for (const char *formula :
       {"C = (A*A + 2) / (A + 2) - A", "C = sqrt(A*A + 1.5) / (A + 0.25) + B", "C = sin(A)*cos(B) + exp(-A/10)"}) {
    SCOPED_TRACE(formula);
    ASSERT_EQ(ALLOCPARSE(nullptr), 1);
    double **slots = nullptr;
    int32_t *columns = nullptr, count = 0;
    ASSERT_EQ(CompileExpression(formula, &slots, &columns, &count, nullptr), 1);
    ParseStruct *ps = CurrentParseStruct();
    std::vector<const double *> inputs;
    for (int32_t v = 0; v < count; ++v) inputs.push_back(columns[v] == 0 ? a.data() : b.data());
    for (unsigned mxcsr : raised) {
      _mm_setcsr(mxcsr);
      const bool ran = EvaluateRows(ps, inputs.data(), kBatchRows, together.data());
      // Read straight after the call, since any floating-point work in between could raise a flag
      // of its own.
      const unsigned after = _mm_getcsr();
      _mm_setcsr(0x1F80);
      EXPECT_TRUE(ran) << std::hex << mxcsr;
      EXPECT_EQ(after, mxcsr);
      // The single evaluations run under the default status set above, so they also show that the
      // caller's flags did not change the results.
      if (ran) ExpectEachRowAlone(ps, slots, inputs, together);
    }
    FreeParseStruct(nullptr);
  }
}
#endif

// The special row multiplies 1000 by b: 1e36 gives 1e39 and overflows, 1e-44 gives a float below
// the normal range, and -0 gives -0. The ranges end in the middle of a block, at its edge or past
// it, so that both the main stretch and its odd rest are stored.
TEST_F(Transform, StretchesStoredInOneGoAgreeWithRowByRowStores) {
  // A destination block that exists (numbers and empty cells), its rows
  // stored together, against a row-by-row model: whole and part blocks, odd lengths, results at and
  // beyond the float range, subnormal floats and zeros of both signs, a
  // text in the way.
  struct Case {
    const char *name;
    LONG first, last;  // rows, 0-based
    LONG special;      // the row given `b`, or -1
    float b;
    LONG text;  // a text in the destination there, or -1
  } cases[] = {
      {"whole blocks", 0, 1023, -1, 0, -1},
      {"one row", 5, 5, -1, 0, -1},
      {"two rows", 6, 7, -1, 0, -1},
      {"three rows", 253, 255, -1, 0, -1},
      {"five rows over a block edge", 254, 258, -1, 0, -1},
      {"seventeen rows", 31, 47, -1, 0, -1},
      {"an overflow in a block", 0, 767, 300, 1e36f, -1},
      {"an overflow in the last four", 0, 254, 253, -1e36f, -1},
      {"an overflow in the tail", 0, 254, 254, 1e36f, -1},
      {"the largest float", 0, 600, 401, 3.4028234663852886e38f / 1000, -1},
      {"subnormal results", 0, 700, 510, 1e-44f, -1},
      {"a negative zero", 0, 300, 77, -0.0f, -1},
      {"a text in the way", 0, 1023, -1, 0, 700},
      {"a text in the tail", 0, 258, -1, 0, 257},
  };
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> value(-100, 100);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClearDoc(doc);
    const LONG rows = 1100;
    std::vector<float> a(rows), b(rows);
    for (LONG r = 0; r < rows; ++r) {
      a[r] = r == c.special ? 1000 : value(rng);
      b[r] = r == c.special ? c.b : value(rng);
      Set(r, 0, a[r]), Set(r, 1, b[r]);
      // Every third row, starting with the second, stays empty, so a stretch has to fill empty
      // cells as well as replace numbers.
      if (r % 3 != 1) Set(r, 2, -7);  // empty cells in blocks that exist
    }
    if (c.text >= 0) SetText(c.text, 2, "t");
    host.Clear();
    // The flags are sticky, so those left by setting up the case must go before the check below
    // can speak for the run.
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    ASSERT_EQ(TransformColumn(window, "C = A*B", c.first + 1, c.last + 1, 2), 1);
    // Holds for the overflowing cases too: their values are turned into texts without leaving the
    // overflow flag up for the caller.
    EXPECT_EQ(_mm_getcsr() & (FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID), 0u);
    for (LONG r = 0; r < rows; ++r) {
      SCOPED_TRACE(r);
      if (r < c.first || r > c.last) {
        // Outside the range the destination keeps its -7 or its empty cell, which shows a stretch
        // that stored a row too many.
        ASSERT_EQ(Cell(r, 2), r % 3 != 1 ? "-7" : "");
        continue;
      }
      const double product = static_cast<double>(a[r]) * b[r];
      // Decided on the double product, since after narrowing an overflow would already be an
      // infinity.
      if (product > FLT_MAX || product < -FLT_MAX) {
        ASSERT_EQ(Cell(r, 2), "'OVERFLOW");
        continue;
      }
      const float want = static_cast<float>(product);
      ASSERT_EQ(GetCellType(r, 2), WKS_NUMBER);
      const float got = Number(r, 2);
      // A comparison by bytes, for the negative zero would pass as 0 otherwise.
      ASSERT_EQ(memcmp(&got, &want, sizeof got), 0) << got << " " << want;
    }
    EXPECT_EQ(Used(), (Extents{0, 0, 2, rows - 1}));
  }
}

// The count of live texts is checked before and after the run, as a text overwritten without being
// freed would not show in the cells. Rows 256 and 511 are the first and the last of the second
// block.
TEST_F(Transform, TextsInTheDestinationGiveWayToTheResults) {
  // Whole blocks of numbers, with texts where the results go: each text is
  // freed as SetCell frees it, and the other rows are stored all the same.
  struct Case {
    const char *what;
    std::vector<LONG> textRows;  // 0-based rows of column B holding a text
  } cases[] = {{"none", {}}, {"one", {3}}, {"first and last of a block", {256, 511}}, {"many", {0, 9, 300, 301, 700}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ClearDoc(doc);
    for (LONG r = 0; r < 768; ++r) ASSERT_EQ(Set(r, 0, static_cast<float>(r) * 0.5f), 1);
    for (LONG r : c.textRows) ASSERT_EQ(SetText(r, 1, "old"), 1);
    ASSERT_EQ(doc->texts.live, c.textRows.size());
    ASSERT_EQ(TransformColumn(window, "B = 2*A + 1", 1, 768, 1), 1);
    // A holds r / 2, so 2 * A + 1 is exactly r + 1 and can be compared without a tolerance.
    for (LONG r = 0; r < 768; ++r) ASSERT_EQ(Number(r, 1), static_cast<float>(r) + 1) << r;
    EXPECT_EQ(doc->texts.live, 0u);
  }
}

TEST_F(Transform, ACompileErrorChangesNothing) {
  Set(0, 0, 1);
  Set(0, 2, 7);
  // The missing operand stops the run before it touches a cell: it returns 0, C1 keeps its 7 and
  // no change notice goes out.
  EXPECT_EQ(TransformColumn(window, "C = A +", 1, 1, 2), 0);
  EXPECT_EQ(Cell(0, 2), "7");
  EXPECT_EQ(Reported().size(), 1u);  // the compiler's own report
  EXPECT_TRUE(CellsChanged().empty());
}

TEST_F(Transform, CellValuesAgreeWithMpmathNarrowedToFloats) {
  std::ifstream in(WKS_TEST_DATA "/transform_cases.tsv");
  ASSERT_TRUE(in) << "transform_cases.tsv";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string formula, a, b, expected;
    std::getline(fields, formula, '\t');
    std::getline(fields, a, '\t');
    std::getline(fields, b, '\t');
    std::getline(fields, expected, '\t');
    ClearDoc(doc);
    // Narrowed to a float as a cell stores it, so the formula starts from that float and not from
    // the decimal in the file.
    Set(0, 0, static_cast<float>(strtod(a.c_str(), nullptr)));
    Set(0, 1, static_cast<float>(strtod(b.c_str(), nullptr)));
    ASSERT_EQ(TransformColumn(window, formula.c_str(), 1, 1, 2), 1) << line;
    if (expected == "ERROR" || expected == "OVERFLOW") {
      EXPECT_EQ(Cell(0, 2), "'" + expected) << line;
    } else {
      float want = static_cast<float>(strtod(expected.c_str(), nullptr));
      float got = Number(0, 2);
      // Allows a distance of one float step at the expected value, which is the gap to the next
      // float above it. Near 1 that is about 1.2e-7.
      EXPECT_LE(fabsf(got - want), fabsf(nextafterf(want, INFINITY) - want)) << line << ": " << got;
    }
    ++checked;
  }
  // An empty data file would skip the loop and pass unnoticed.
  EXPECT_GT(checked, 0);
}

// One mark gives its rows, and a whole column gives the used rows or 1 to 20 if there are none.
// Without a mark the rows set earlier stay, and failing those the active row is taken: index 41 is
// shown as 42.
TEST_F(Transform, TheDialogProposesTheRows) {
  for (LONG r = 0; r < 100; ++r) Set(r, 0, static_cast<float>(r));
  struct Case {
    const char *name;
    std::vector<CellRect> marks;
    LONG activeRow;
    bool emptyDocument;
    int32_t storedFirst;
    std::string first, last;
  } cases[] = {
      {"one mark", {{1, 4, 1, 9}}, 0, false, 0, "5", "10"},
      {"a whole column: the used rows", {{0, 0, 0, WKS_LASTROW}}, 0, false, 0, "1", "100"},
      {"a whole column of an empty document", {{0, 0, 0, WKS_LASTROW}}, 0, true, 0, "1", "20"},
      {"no mark: the active row", {}, 41, false, 0, "42", "42"},
      {"no mark, rows set before: they stay", {}, 41, false, 7, "7", "9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The document stays empty for the cases after this one, which do not look at the used rows.
    if (c.emptyDocument) ClearDoc(doc);
    wnd->markCount = 0;
    for (const CellRect &m : c.marks) wnd->marks[wnd->markCount++] = m;
    wnd->activeRow = c.activeRow;
    // Zero means that no rows have been set yet; it is what lets the active row or a mark decide.
    Settings()->firstRow = c.storedFirst;
    Settings()->lastRow = c.storedFirst ? 9 : 0;
    std::pair<std::string, std::string> rows;
    ZrTestScriptDialog("#10179");
    ZrTestScriptCall(
        [](HWND dialog, void *data) {
          auto *out = static_cast<std::pair<std::string, std::string> *>(data);
          out->first = Field(dialog, 102);
          out->second = Field(dialog, 103);
        },
        &rows);
    ZrTestScriptClick(IDCANCEL);
    TransformCommand(window);
    EXPECT_EQ(rows.first, c.first);
    EXPECT_EQ(rows.second, c.last);
  }
}

// Fields are checked for a row number first and the destination after, and the first fault found
// gets the single message and the focus. A row beyond 1073741824 is replaced by that limit in its
// field, and when both are too large both are replaced. An unreadable number is left as typed.
TEST_F(Transform, TheDialogRefusesBadFieldsAndStaysOpen) {
  struct Case {
    const char *name, *formula, *first, *last;
    const char *report;
    int focus;
    const char *firstAfter, *lastAfter;
  } cases[] = {
      {"empty first row", "C = A", "", "3", "Row number error!", 102, "", "3"},
      {"text last row", "C = A", "2", "abc", "Row number error!", 103, "2", "abc"},
      {"row 0", "C = A", "0", "3", "Row number error!", 102, "0", "3"},
      {"too large", "C = A", "5", "1073741825", "Row number too large!", 103, "5", "1073741824"},
      {"both too large", "C = A", "5000000000", "1073741825", "Row number too large!", 102, "1073741824", "1073741824"},
      {"three letters", "ABC = 1", "1", "2", "Invalid or missing destination!", 101, "1", "2"},
      {"a digit", "1 = A", "1", "2", "Invalid or missing destination!", 101, "1", "2"},
      {"no destination", "A + B", "1", "2", "Invalid or missing destination!", 101, "1", "2"},
      {"beyond IV", "IW = A", "1", "2", "Invalid or missing destination!", 101, "1", "2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host.Clear();
    struct Seen {
      int focus;
      std::string first, last;
      bool open;
    } seen{0, "", "", false};
    ScriptDialog(c.formula, c.first, c.last);
    ZrTestScriptCall(
        [](HWND dialog, void *data) {
          auto *s = static_cast<Seen *>(data);
          s->focus = GetDlgCtrlID(GetFocus());
          s->first = Field(dialog, 102);
          s->last = Field(dialog, 103);
          s->open = IsWindow(dialog);
        },
        &seen);
    // The refused OK left the dialog open, so without this Cancel the command would not return.
    ZrTestScriptClick(IDCANCEL);
    TransformCommand(window);
    ASSERT_EQ(Reported().size(), 1u);
    EXPECT_EQ(Reported()[0], c.report);
    EXPECT_TRUE(seen.open);
    EXPECT_EQ(seen.focus, c.focus);
    EXPECT_EQ(seen.first, c.firstAfter);
    EXPECT_EQ(seen.last, c.lastAfter);
  }
  // The settings keep what was entered last, also an invalid destination.
  EXPECT_STREQ(Settings()->formula, "IW = A");
  // None of the refused runs stored a cell: the document is as empty as it began.
  EXPECT_EQ(doc->lastRow, WKS_EMPTY_LAST);
}

TEST_F(Transform, OKSwapsTheRowsAndRunsUnderUndo) {
  for (LONG r = 0; r < 10; ++r) Set(r, 0, static_cast<float>(r + 1));
  // One old value in the destination, so that undo has both a number to restore and cells to
  // empty.
  Set(4, 1, -1);
  ScriptDialog("B = A * 10", "9", "3");
  TransformCommand(window);
  // Stored counting from 1 and put in order: the entered 9 and 3 become 3 and 9, which are indexes
  // 2 to 8 in the cells below.
  EXPECT_EQ(Settings()->firstRow, 3);
  EXPECT_EQ(Settings()->lastRow, 9);
  EXPECT_EQ(Cell(1, 1), "");
  EXPECT_EQ(Cell(2, 1), "30");
  EXPECT_EQ(Cell(8, 1), "90");
  EXPECT_EQ(Cell(9, 1), "");
  char menu[40];
  ASSERT_EQ(UndoMenuText(menu, sizeof menu), 1);
  EXPECT_STREQ(menu, "&Undo Transform");
  ASSERT_EQ(Undo(), 1);
  for (LONG r = 0; r < 10; ++r) EXPECT_EQ(Cell(r, 1), r == 4 ? "-1" : "") << r;
  ASSERT_EQ(Undo(), 1);  // again: redone
  EXPECT_EQ(Cell(4, 1), "50");
  // Two marks: nothing runs.
  SetMarks({{0, 0, 0, 1}, {1, 3, 1, 4}});
  host.Clear();
  TransformCommand(window);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Mark only one block!"});
  // The dialog is closed with result 0, as if cancelled, so the earlier results stay.
  EXPECT_EQ(ZrTestDialog(ZrTestDialogCount() - 1)->result, 0);
  EXPECT_EQ(Cell(4, 1), "50");
}

TEST_F(Transform, TheSpinButtonsStepTheRowFields) {
  Settings()->firstRow = 5;
  Settings()->lastRow = 1073741820;
  struct Seen {
    std::string first, last;
  } seen;
  ZrTestScriptDialog("#10179");
  ZrTestScriptCall(
      [](HWND dialog, void *data) {
        auto *s = static_cast<Seen *>(data);
        // The dialog gets the spin button's message as Windows sends it, with the scroll code in
        // the low word and the button's handle in lParam. Code 0 is the step up, which adds ten: 5
        // becomes 15.
        SendMessage(dialog, WM_VSCROLL, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 104)));
        SendMessage(dialog, WM_VSCROLL, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 105)));
        s->first = Field(dialog, 102);
        s->last = Field(dialog, 103);
      },
      &seen);
  ZrTestScriptClick(IDCANCEL);
  TransformCommand(window);
  EXPECT_EQ(seen.first, "15");
  // 1073741820 + 10 passes the limit of 1073741824, so the field starts again at row 1.
  EXPECT_EQ(seen.last, "1");  // past the end: round to the other
}

TEST_F(Transform, ALongRunShowsProgressAndCancelKeepsTheRowsDone) {
  for (LONG r = 0; r < 1200; ++r) Set(r, 0, static_cast<float>(r));
  // Lies past the point where the run is cancelled and must therefore survive it.
  Set(700, 1, -5);
  bool dialogShown = false;
  DuringPump([&] {
    HWND status = doc->instance->statusDialog;
    // While the run goes on the frame is disabled, so that the user cannot start other work on the
    // sheet; it must be enabled again afterwards.
    dialogShown = status != nullptr && !IsWindowEnabled(frame);
    if (status) ZrTestClick(GetDlgItem(status, IDCANCEL));
  });
  ScriptDialog("B = A + 1", "1", "1200");
  TransformCommand(window);
  EXPECT_TRUE(dialogShown);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(doc->instance->statusDialog, nullptr);
  EXPECT_EQ(Cell(0, 1), "1");
  // Rows 1 to 499 were stored before the cancelled step: A499 holds 498, so B499 holds 499.
  EXPECT_EQ(Cell(498, 1), "499");
  EXPECT_EQ(Cell(499, 1), "");  // the step before row 500 was cancelled
  EXPECT_EQ(Cell(700, 1), "-5");
  EXPECT_EQ(Reported(), std::vector<std::string>{"Aborting Transform!\r\nPartial results stored in worksheet"});
  // Undo covers a cancelled run too: the 499 results go, and the untouched -5 stays.
  ASSERT_EQ(Undo(), 1);
  for (LONG r = 0; r < 1200; ++r)
    if (Cell(r, 1) != (r == 700 ? "-5" : "")) FAIL() << r;
}

TEST_F(Transform, ARangeTooLargeForTheUndoLogAsksFirst) {
  for (LONG r = 0; r < 8000; ++r) Set(r, 1, 1);  // 8,000 number cells: more than 64 KB of log
  auto answer = host.answer;
  for (int yes = 0; yes < 2; ++yes) {
    host.Clear();
    // The first pass declines and the second agrees, so the last row still reads 1 after the one
    // and 2 after the other.
    host.answer = [yes](const MessageRecord &, int phase) { return phase == 1 ? 1 : yes ? 0 : 3; };
    ScriptDialog("B = 2", "1", "8000");
    TransformCommand(window);
    host.answer = answer;
    ASSERT_FALSE(Reported().empty());
    EXPECT_EQ(Reported()[0], "Insufficient memory:  Undo disabled!\r\nContinue with operation ?");
    EXPECT_EQ(Cell(7999, 1), yes ? "2" : "1");
  }
  host.Clear();
  // The accepted run went ahead without a log, so there is nothing to take back, not even an older
  // operation.
  EXPECT_EQ(Undo(), 0);
  EXPECT_EQ(Reported(), std::vector<std::string>{"Nothing to Undo!"});
}

// The pumped message starts a second transform with another formula while the first is in the
// middle of its rows. It must be refused before it stores or compiles anything that the outer run
// still uses, and the outer run must finish with its own formula.
TEST_F(Transform, ATransformFromAPumpedMessageIsRefusedAndTheRunGoesOn) {
  for (LONG r = 0; r < 1200; ++r) Set(r, 0, static_cast<float>(r));
  // Neither result of a call, so a pump that never ran the nested transform fails the check for 0.
  int nested = -1;
  DuringPump([&] { nested = TransformColumn(window, "D = sin(A) + 100", 1, 10, 3); });
  ASSERT_EQ(TransformColumn(window, "B = A * 2", 1, 1200, 1), 1);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(Cell(0, 3), "");
  // Every 97th row is sampled, and the last one is checked apart, to show that the run went on to
  // its end after the refusal.
  for (LONG r = 0; r < 1200; r += 97) EXPECT_EQ(Cell(r, 1), std::to_string(2 * r)) << r;
  EXPECT_EQ(Cell(1199, 1), "2398");
  EXPECT_EQ(Reported(), std::vector<std::string>{"Another operation is still running: wait until it ends."});
}

// The window goes away in the middle of the run, at a pump. The run has to notice this on return,
// stop without touching the window again and still close its progress, so that a later operation
// is not refused as if this one were running.
TEST_F(Transform, ADocumentDestroyedDuringTheRunEndsIt) {
  for (LONG r = 0; r < 1200; ++r) Set(r, 0, static_cast<float>(r));
  DuringPump([&] { wksDestroyWindow(window); });
  ASSERT_EQ(TransformColumn(window, "B = A * 2", 1, 1200, 1), 1);
  EXPECT_FALSE(IsWindow(window));
  // The instance is read here through doc after the window is gone, so the fixture has to keep
  // both alive until the test ends.
  EXPECT_FALSE(ProgressRunning(doc->instance));
  EXPECT_EQ(doc->instance->statusDialog, nullptr);
}

}  // namespace
