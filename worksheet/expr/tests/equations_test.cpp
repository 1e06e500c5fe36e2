// The host's equations through the WKS_TABLE that wksInit hands out, as a
// host calls them.

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <span>

#include "tests/fpstate.h"
#include "tests/wkshost.h"

namespace {

class Equations : public ::testing::Test {
 public:
  Equations() : w(host) {}
  void SetUp() override {
    ASSERT_TRUE(w.opened);
    host.Clear();
  }

  // A failed creation: the code word and the text.
  std::pair<int, std::string> Refused(const char *equation, const char *list) {
    WORD code = 0xFFFF;
    std::string text(WKS_EQU_TEXTMAX, '#');
    HWKSEQU h = w.table.wksEquCreate(equation, list, &code, text.data());
    EXPECT_EQ(h, nullptr) << equation;
    if (h) w.table.wksEquDestroy(h);
    return {code, text.c_str()};
  }

  std::vector<std::string> Diagnostics() {
    std::vector<std::string> out;
    for (const auto &r : host.Texts()) out.push_back(r.text);
    host.Clear();
    return out;
  }

  zrtest::RecordingHost host;
  Worksheet w;
};

TEST_F(Equations, EvaluateWithTheHostsValues) {
  WORD code = 0xFFFF;
  char text[WKS_EQU_TEXTMAX] = "untouched";
  HWKSEQU line = w.table.wksEquCreate("y = a*x + b", "a x b y", &code, text);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(code, 0xFFFF);
  EXPECT_STREQ(text, "untouched");
  double values[4] = {2, 3, 1, 0};
  EXPECT_EQ(w.table.wksEquEvaluate(line, values), 1);
  EXPECT_EQ(values[3], 7);
  // A second equation keeps its own variables; the first still computes.
  HWKSEQU other = w.table.wksEquCreate("  Q=pow(p, 2) - 1", "q p", nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  double pq[2] = {0, 5};
  EXPECT_EQ(w.table.wksEquEvaluate(other, pq), 1);
  EXPECT_EQ(pq[0], 24);
  double again[4] = {-1, 10, 0.5, 99};
  EXPECT_EQ(w.table.wksEquEvaluate(line, again), 1);
  EXPECT_EQ(again[3], -9.5);
  EXPECT_EQ(w.table.wksEquGetEvalError(line, text, nullptr), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(w.table.wksEquDestroy(line), 1);
  EXPECT_EQ(w.table.wksEquDestroy(other), 1);
  EXPECT_TRUE(host.reports.empty());
}

// Every variable the host passes reaches the evaluation, whatever their
// number, on the entry's way for arithmetic and for library calls alike:
// each variable is weighed by its own power of ten, so that a value lost,
// left stale or taken from the wrong place shows in its own digit.
TEST_F(Equations, EveryVariableOfTheHostReachesTheEvaluation) {
  for (int n = 1; n <= 9; ++n) {
    std::string list, arithmetic = "y = 0", calls = "y = 0";
    for (int i = 0; i + 1 < n; ++i) {
      const std::string name = "v" + std::to_string(i), weight = std::to_string(static_cast<int>(pow(10, i)));
      list += name + " ";
      arithmetic += " + " + name + "*" + weight;
      calls += " + pow(" + name + ", 1)*" + weight;
    }
    list += "y";
    for (const std::string &equation : {arithmetic, calls}) {
      HWKSEQU h = w.table.wksEquCreate(equation.c_str(), list.c_str(), nullptr, nullptr);
      ASSERT_NE(h, nullptr) << equation;
      for (int round = 0; round < 3; ++round) {
        double values[9], expected = 0;
        for (int i = 0; i + 1 < n; ++i) {
          values[i] = (i + round) % 9 + 1;
          expected += values[i] * pow(10, i);
        }
        values[n - 1] = -1;
        EXPECT_EQ(w.table.wksEquEvaluate(h, values), 1) << equation;
        EXPECT_EQ(values[n - 1], expected) << equation << " in round " << round;
      }
      EXPECT_EQ(w.table.wksEquDestroy(h), 1);
    }
  }
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(Equations, CreationErrorsGiveTheirCodeAndText) {
  struct Case {
    const char *equation, *list;
    int code;
    const char *text;
  };
  const std::string longEquation = "y = " + std::string(260, 'x');
  const std::string longExpected = "Equation too complex!\r\n" + longEquation.substr(0, 255) + " ? ";
  const std::string longList = std::string(300, 'x') + " y";
  const std::string longListExpected = "Variable list too long.\r\n" + longList.substr(0, 255) + " ? ";
  std::string manyNames;
  for (int i = 0; i < 27; ++i) manyNames += (i ? " v" : "v") + std::to_string(i);
  const Case cases[] = {
      {"y = a*x + b", "a x b", 5, "No destination or no '='"},
      {"y a*x", "a x y", 5, "No destination or no '='"},
      {"y = x + y", "x y", 4, "Illegal expression!\r\ny =x+ ? y"},
      {"y = sum(x..x)", "x y", 4, "Variable not defined.\r\ny = ? sum(x..x)"},
      {"y = row()", "x y", 4, "Variable not defined.\r\ny = ? row()"},
      {"y = x", "x y ", 3, "Variable name must have leading alpha.\r\nx y  ? "},
      {"y = x", "x,y", 3, "Invalid character in variable name.\r\n ? x,y"},
      {"y = x", "x X y", 3, "Duplicate variable name.\r\nx  ? X y"},
      {"v0 = 1", manyNames.c_str(), 3, nullptr},
      {nullptr, "x y", 4, "Null equation or parameter list"},
      {"y = x", nullptr, 4, "Null equation or parameter list"},
      {longEquation.c_str(), "x y", 4, longExpected.c_str()},
      {"y = x", longList.c_str(), 3, longListExpected.c_str()},
  };
  for (const Case &c : cases) {
    auto [code, text] = Refused(c.equation, c.list);
    EXPECT_EQ(code, c.code) << (c.equation ? c.equation : "null");
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_LT(text.size(), static_cast<size_t>(WKS_EQU_TEXTMAX));
  }
  EXPECT_TRUE(host.reports.empty());
  // With a null code word and text buffer nothing is written.
  EXPECT_EQ(w.table.wksEquCreate("y = x + z", "x y", nullptr, nullptr), nullptr);
  EXPECT_EQ(w.table.wksEquCreate(nullptr, nullptr, nullptr, nullptr), nullptr);
}

// The variable list and the equation are taken up to 255 characters each;
// one more is refused with the text's first 255 marked at the end.
TEST_F(Equations, ListAndEquationTakeTheirLongestText) {
  for (size_t length : {255u, 256u}) {
    SCOPED_TRACE(length);
    const std::string list = "x" + std::string(length - 2, ' ') + "y";
    const std::string equation = "y = " + std::string(length - 9, ' ') + "x * 2";
    ASSERT_EQ(list.size(), length);
    ASSERT_EQ(equation.size(), length);
    for (bool longList : {true, false}) {
      const char *e = longList ? "y = x * 2" : equation.c_str();
      const char *l = longList ? list.c_str() : "x y";
      if (length == 255) {
        HWKSEQU h = w.table.wksEquCreate(e, l, nullptr, nullptr);
        ASSERT_NE(h, nullptr) << longList;
        double values[2] = {4, 0};
        EXPECT_EQ(w.table.wksEquEvaluate(h, values), 1);
        EXPECT_EQ(values[1], 8);
        EXPECT_EQ(w.table.wksEquDestroy(h), 1);
      } else {
        auto [code, text] = Refused(e, l);
        EXPECT_EQ(code, longList ? 3 : 4);
        const std::string first = std::string(longList ? l : e).substr(0, 255);
        EXPECT_EQ(text, (longList ? "Variable list too long.\r\n" : "Equation too complex!\r\n") + first + " ? ");
      }
    }
  }
  EXPECT_TRUE(host.reports.empty());
}

// A declared name is found by its whole length, up to the longest a list
// holds beside the destination.
TEST_F(Equations, LongNamesAreFoundByTheirWholeLength) {
  for (size_t length : {127u, 128u, 200u, 253u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n'), list = name + " y";
    HWKSEQU h = w.table.wksEquCreate(("y=" + name).c_str(), list.c_str(), nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    double values[2] = {3, 0};
    EXPECT_EQ(w.table.wksEquEvaluate(h, values), 1);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(w.table.wksEquDestroy(h), 1);
  }
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(Equations, TheLastMathErrorIsKeptAndReadOnce) {
  HWKSEQU ratio = w.table.wksEquCreate("y = x / z", "x y z", nullptr, nullptr);
  ASSERT_NE(ratio, nullptr);
  double v[3] = {1, 0, 0};
  EXPECT_EQ(w.table.wksEquEvaluate(ratio, v), 0);
  EXPECT_EQ(v[1], DBL_MAX);
  char text[WKS_EQU_TEXTMAX];
  WKS_MATHERR record;
  memset(&record, 0x55, sizeof record);
  EXPECT_EQ(w.table.wksEquGetEvalError(ratio, text, &record), 0x83);
  EXPECT_STREQ(text, "MATH ERROR:  Divide(1,0)\r\nDivide by 0 error");
  EXPECT_EQ(record.type, 0x83);
  EXPECT_STREQ(record.name, "Divide");
  EXPECT_EQ(record.arg1, 1);
  EXPECT_EQ(record.arg2, 0);
  EXPECT_EQ(record.result, DBL_MAX);
  EXPECT_EQ(w.table.wksEquGetEvalError(ratio, text, nullptr), 0x83);
  EXPECT_STREQ(text, "");
  // A good evaluation keeps the type; a NaN says why.
  double good[3] = {6, 0, 3};
  EXPECT_EQ(w.table.wksEquEvaluate(ratio, good), 1);
  EXPECT_EQ(good[1], 2);
  EXPECT_EQ(w.table.wksEquGetEvalError(ratio, text, nullptr), 0x83);
  EXPECT_STREQ(text, "");
  double nan[3] = {0, 0, 0};
  EXPECT_EQ(w.table.wksEquEvaluate(ratio, nan), 0);
  EXPECT_EQ(w.table.wksEquGetEvalError(ratio, text, &record), 0x81);
  EXPECT_STREQ(text, "MATH ERROR:  Divide(0,0)\r\nInvalid Number error");
  // Without a buffer the message stays pending.
  double root[3] = {-4, 0, 0};
  HWKSEQU sq = w.table.wksEquCreate("y = sqrt(x)", "x y", nullptr, nullptr);
  EXPECT_EQ(w.table.wksEquEvaluate(sq, root), 0);
  EXPECT_EQ(w.table.wksEquGetEvalError(sq, nullptr, &record), 1);
  EXPECT_STREQ(record.name, "sqrt");
  EXPECT_EQ(w.table.wksEquGetEvalError(sq, text, nullptr), 1);
  EXPECT_STREQ(text, "MATH ERROR:  sqrt(-4)\r\nArgument domain error");
  EXPECT_EQ(w.table.wksEquDestroy(sq), 1);
  EXPECT_EQ(w.table.wksEquDestroy(ratio), 1);
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(Equations, BadHandlesAreRefusedWithTheirDiagnostic) {
  HWKSEQU h = w.table.wksEquCreate("y = x", "x y", nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(w.table.wksEquDestroy(h), 1);
  double v[2] = {1, 0};
  char text[WKS_EQU_TEXTMAX];
  WKS_MATHERR record{};
  // Destroyed, foreign and null handles; none is read through.
  EXPECT_EQ(w.table.wksEquDestroy(h), 0);
  EXPECT_EQ(w.table.wksEquEvaluate(h, v), 0);
  EXPECT_EQ(w.table.wksEquGetEvalError(h, text, &record), 0);
  HWKSEQU foreign = reinterpret_cast<HWKSEQU>(static_cast<uintptr_t>(0x10));
  EXPECT_EQ(w.table.wksEquDestroy(foreign), 0);
  EXPECT_EQ(w.table.wksEquEvaluate(reinterpret_cast<HWKSEQU>(&v), v), 0);
  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{
                               "FreeParseStruct - Invalid math structure", "SetParseStruct - Invalid math structure",
                               "SetParseStruct - Invalid math structure", "FreeParseStruct - Invalid math structure",
                               "SetParseStruct - Invalid math structure"}));
  EXPECT_EQ(w.table.wksEquDestroy(nullptr), 0);
  EXPECT_EQ(w.table.wksEquEvaluate(nullptr, v), 0);
  EXPECT_EQ(w.table.wksEquGetEvalError(nullptr, text, &record), 0);
  EXPECT_EQ(Diagnostics(), (std::vector<std::string>{"Destroy - null pointer", "Evaluate - null pointer",
                                                     "GetEvalError - null pointer"}));
  for (const auto &r : host.reports) EXPECT_EQ(r.flags & 0xFF, 1);
  // A handle is never given out again.
  HWKSEQU next = w.table.wksEquCreate("y = x", "x y", nullptr, nullptr);
  EXPECT_NE(next, h);
  EXPECT_EQ(w.table.wksEquDestroy(next), 1);
}

TEST_F(Equations, TheRecordHasTheLayoutOfThisBuild) {
  EXPECT_EQ(sizeof(WKS_MATHERR), 40u);
  EXPECT_EQ(offsetof(WKS_MATHERR, type), 0u);
  EXPECT_EQ(offsetof(WKS_MATHERR, name), 8u);
  EXPECT_EQ(offsetof(WKS_MATHERR, arg1), 16u);
  EXPECT_EQ(offsetof(WKS_MATHERR, arg2), 24u);
  EXPECT_EQ(offsetof(WKS_MATHERR, result), 32u);
  HWKSEQU h = w.table.wksEquCreate("y = exp(x)", "x y", nullptr, nullptr);
  double v[2] = {1000, 0};
  EXPECT_EQ(w.table.wksEquEvaluate(h, v), 0);
  unsigned char raw[48];
  memset(raw, 0xEE, sizeof raw);
  int type = w.table.wksEquGetEvalError(h, nullptr, raw);
  EXPECT_TRUE(type == 3 || type == 0x84) << type;
  int32_t stored;
  memcpy(&stored, raw, 4);
  EXPECT_EQ(stored, type);
  double arg;
  memcpy(&arg, raw + 16, 8);
  EXPECT_EQ(arg, 1000);
  EXPECT_EQ(raw[40], 0xEE);  // nothing past the record
  w.table.wksEquDestroy(h);
}

#if defined(__x86_64__)
// Each formula over "a x b y", at each input, called under each caller
// state: the value, answer and error record are those the default state
// gives, and the caller's floating-point state and errno come back whole.
// The result slot starts as `slot` and errno as `mark`, so that a stray
// write to either shows.
void ExpectEveryStateGivesTheDefaultsResultsBack(Worksheet &w, std::span<const char *const> formulas,
                                                 std::span<const double[3]> inputs,
                                                 std::span<const CallerState> states, double slot, int mark) {
  for (const char *f : formulas) {
    HWKSEQU h = w.table.wksEquCreate(f, "a x b y", nullptr, nullptr);
    ASSERT_NE(h, nullptr) << f;
    for (const auto &in : inputs) {
      fesetenv(FE_DFL_ENV);
      double expected[4] = {in[0], in[1], in[2], slot};
      const int expectedAnswer = w.table.wksEquEvaluate(h, expected);
      WKS_MATHERR expectedRecord;
      memset(&expectedRecord, 0, sizeof expectedRecord);
      const int expectedType = w.table.wksEquGetEvalError(h, nullptr, &expectedRecord);
      for (const CallerState &state : states) {
        EnterState(state);
        const WholeState before = Whole();
        errno = mark;
        double v[4] = {in[0], in[1], in[2], slot};
        const int answer = w.table.wksEquEvaluate(h, v);
        const int error = errno;
        const WholeState after = Whole();
        fesetenv(FE_DFL_ENV);
        const std::string where = std::string(f) + " at " + std::to_string(in[0]) + ", " + std::to_string(in[1]) +
                                  ", " + std::to_string(in[2]) + " under " + std::to_string(state.mxcsr);
        EXPECT_TRUE(after == before) << where << ": " << after.mxcsr;
        EXPECT_EQ(error, mark) << where;
        EXPECT_EQ(answer, expectedAnswer) << where;
        EXPECT_EQ(memcmp(v, expected, sizeof v), 0) << where << ": " << v[3] << " / " << expected[3];
        WKS_MATHERR record;
        memset(&record, 0, sizeof record);
        EXPECT_EQ(w.table.wksEquGetEvalError(h, nullptr, &record), expectedType) << where;
        EXPECT_EQ(memcmp(&record, &expectedRecord, sizeof record), 0) << where;
      }
    }
    EXPECT_EQ(w.table.wksEquDestroy(h), 1);
  }
}

// The host's equations give the same value, answer and error record
// whatever floating-point state the host left (rounding, precision, flags
// up or clear), and give that state back whole, errno too: with the
// values read and the result written by the entry itself, over formulas
// of arithmetic alone and with library functions, inputs that fault and
// inputs that do not.
TEST_F(Equations, TheHostsFloatingPointStateAndErrnoAreItsOwnAfterwards) {
  const CallerState states[] = {{0x037F, 0, 0x1F80},
                                {0x037F, 0, 0x1F80 | FE_INEXACT},
                                {0x037F, 0, 0x1F80 | FE_INEXACT | 0x02},  // denormal operand
                                {0x0E7F, FE_INVALID | FE_INEXACT, 0x1F80 | FE_UNDERFLOW},
                                {0x037F, FE_OVERFLOW, 0x1F80 | 0x3F},
                                {0x037F, 0, 0x1F80 | 0x4000 | FE_INEXACT},  // rounding up
                                {0x0C7F, FE_UNDERFLOW, 0x1F80 | 0x6000 | FE_OVERFLOW}};
  const char *const formulas[] = {"y = a*x + b", "y = sqrt(x*x + a) / (x + b)", "y = pow(x, 2.5) - log(x) * a",
                                  "y = sin(x)*cos(x) + exp(-x/b)", "y = x / b - a * 3"};
  const double inputs[][3] = {{1.5, 0.7, 0.25}, {1.5, -2, 0.1}, {-3, 0, 0}, {1e300, 1e300, 1e-300},
                              {1, 1e-310, 3},   {2, NAN, 1},    {0, -0.0, -1}};
  ExpectEveryStateGivesTheDefaultsResultsBack(w, formulas, inputs, states, 0, 4321);
  EXPECT_TRUE(host.reports.empty());
}

// The entry's own ways: the host's values put straight into the value
// table, a value with one or two operations on values run without the
// stack machine, its SSE status left unwritten when it raised nothing but
// inexact and the host's inexact flag is up. Each gives what the host's
// default state gives, and the state back as it was, over every such
// shape and longer plans, with zeros, subnormal values and faults among
// the inputs in every place.
TEST_F(Equations, TheEntrysQuickWaysGiveTheHostsStatusBackWithItsInexactFlagUp) {
  const CallerState states[] = {{0x037F, 0, 0x1F80 | FE_INEXACT},
                                {0x037F, 0, 0x1F80 | FE_INEXACT | 0x02},
                                {0x037F, FE_INEXACT, 0x1F80 | FE_INEXACT | FE_UNDERFLOW},
                                {0x037F, 0, 0x1F80}};
  const char *const formulas[] = {"y = a*x + b",   "y = a - x / b", "y = x / a",      "y = a + x - b",
                                  "y = b * x * a", "y = x / b / a", "y = (a*x*x + b) / (x + 2) - x",
                                  "y = sqrt(x*x + a) / (x + b)",    "y = pow(x, 2.5) - log(x) * a",
                                  "y = -a"};
  const double inputs[][3] = {{1.5, 0.7, 0.25}, {1e-310, 2, 1},  {2, 1e-310, 1},  {2, 1, 1e-310}, {0, 2, 1},
                              {2, 0, 1},        {2, 1, 0},       {1e300, 1e300, 1e-300},          {DBL_MIN, 0.5, 1},
                              {2, NAN, 1},      {INFINITY, 1, 1}, {-3, 4, -0.0}};
  ExpectEveryStateGivesTheDefaultsResultsBack(w, formulas, inputs, states, -1, 77);
  EXPECT_TRUE(host.reports.empty());
}
#endif

}  // namespace
