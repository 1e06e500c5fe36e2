// The expression language: byte code and compile errors by hand-derived
// tables, every function against a table worked out with mpmath
// (data/make_expr_cases.py), the math errors, the floating-point state, the
// generator and the range functions.

#include <errno.h>
#include <fenv.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xmmintrin.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "expr/expr.h"
#include "expr/exprfuncs.h"
#include "expr/exprrand.h"
#include "tests/fpstate.h"
#include "tests/unit.h"

namespace {

struct Compiled {
  int ok = 0;
  std::vector<int> code;
  std::vector<double> values;
  std::vector<int> columns;  // of the variables
  unsigned id = 0;           // column mode: the reported message
  std::string text;          // the reported or written message
};

class Expr : public UnitSheet {
 public:
  void TearDown() override {
    for (auto &ps : equations_)
      if (ps->magic == kParseMagic) FreeParseStruct(ps.get());
    SetParseStruct(nullptr);
    if (CurrentParseStruct()->magic == kParseMagic) FreeParseStruct(nullptr);
    UnitSheet::TearDown();
  }

  Compiled Collect(ParseStruct *ps, int ok, const char *buffer) {
    Compiled c;
    c.ok = ok;
    for (int i = 0; i < ps->codeLength; ++i) c.code.push_back(ps->code[i]);
    for (int i = 0; i < ps->valueCount; ++i) c.values.push_back(ps->values[i]);
    for (int i = 0; i < ps->variableCount; ++i) c.columns.push_back(ps->columns[i]);
    auto texts = host.Texts();
    if (!texts.empty()) {
      c.id = texts[0].id;
      c.text = texts[0].text;
    } else if (buffer) {
      c.text = buffer;
    }
    return c;
  }

  // Compiles in column mode in the default structure, which stays current.
  Compiled Column(const char *formula) {
    if (CurrentParseStruct()->magic == kParseMagic) FreeParseStruct(nullptr);
    EXPECT_EQ(ALLOCPARSE(nullptr), 1);
    host.Clear();
    int ok = CompileExpression(formula, nullptr, nullptr, nullptr, nullptr);
    return Collect(CurrentParseStruct(), ok, nullptr);
  }

  // A structure of its own in equation mode, current afterwards.
  ParseStruct *Equation(const char *list, const char *equation, int *listResult = nullptr, Compiled *out = nullptr) {
    equations_.push_back(std::make_unique<ParseStruct>());
    ParseStruct *ps = equations_.back().get();
    memset(ps, 0, sizeof *ps);
    EXPECT_EQ(ALLOCPARSE(ps), 1);
    char buffer[WKS_EQU_TEXTMAX];
    strcpy(buffer, "untouched");
    host.Clear();
    int r = ParseVariableList(list, buffer);
    if (listResult) *listResult = r;
    int ok = 0;
    if (r == 1 && FindDestination(equation)) ok = CompileExpression(equation, nullptr, nullptr, nullptr, buffer);
    if (out) *out = Collect(ps, ok, buffer);
    return ok ? ps : nullptr;
  }

  // Evaluates the current structure with these values of its variables.
  double Run(ParseStruct *ps, std::vector<double> values) {
    SetParseStruct(ps);
    for (int v = 0; v < ps->variableCount && v < static_cast<int>(values.size()); ++v) *ps->slots[v] = values[v];
    return GuardedEvaluate();
  }

  // Evaluates the default structure with the columns holding these values.
  double RunColumns(const std::vector<double> &columns, LONG row = 1) {
    ParseStruct *ps = CurrentParseStruct();
    for (int v = 0; v < ps->variableCount; ++v)
      *ps->slots[v] = ps->columns[v] == kColumnRow ? row : columns.at(static_cast<size_t>(ps->columns[v]));
    return GuardedEvaluate();
  }

  // y = expression over the names x and z.
  double Value(const char *expression, double x = 0, double z = 0) {
    std::string equation = std::string("y = ") + expression;
    Compiled c;
    ParseStruct *ps = Equation("x z y", equation.c_str(), nullptr, &c);
    EXPECT_NE(ps, nullptr) << expression << ": " << c.text;
    return ps ? Run(ps, {x, z, 0}) : NAN;
  }

  std::string Message(ParseStruct *ps) {
    char buffer[WKS_EQU_TEXTMAX];
    SetParseStruct(ps);
    ReportMathError(0, buffer);
    return buffer;
  }

  std::vector<std::unique_ptr<ParseStruct>> equations_;
};

bool Same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

// ---- Byte code ---------------------------------------------------------------

TEST_F(Expr, CompilesToTheGoldenByteCode) {
  struct Case {
    const char *formula;
    std::vector<int> code;
    std::vector<double> values;  // constants as compiled, variables 0
    std::vector<int> columns;
  };
  const Case cases[] = {
      {"C = A + B", {0, 1, 102}, {0, 0}, {0, 1}},
      {"c = 2*a", {0, 1, 104}, {2, 0}, {0}},
      {"a+1+1", {0, 1, 102, 2, 102}, {0, 1, 1}, {0}},
      {"2-3-4", {0, 1, 103, 2, 103}, {2, 3, 4}, {}},
      {"2*3+4", {0, 1, 104, 2, 102}, {2, 3, 4}, {}},
      {"2+3*4", {0, 1, 2, 104, 102}, {2, 3, 4}, {}},
      {"-a*b", {0, 101, 1, 104}, {0, 0}, {0, 1}},
      {"2*-3", {0, 1, 101, 104}, {2, 3}, {}},
      {"--a", {0, 101, 101}, {0}, {0}},
      {"(2-3)-(4)", {0, 1, 103, 2, 103}, {2, 3, 4}, {}},
      {"a b", {0}, {0}, {27}},
      {"aa+iv+b2+z", {0, 1, 102, 2, 102, 3, 102}, {0, 0, 0, 0}, {26, 255, 1, 25}},
      {"SIN(a)", {0, 75}, {0}, {0}},
      {"cos(a)+cosh(a)", {0, 68, 0, 69, 102}, {0}, {0}},
      {"atan(a)*atan2(a,b)", {0, 66, 0, 1, 87, 104}, {0, 0}, {0, 1}},
      {"log(a)/log10(a)", {0, 73, 0, 74, 105}, {0}, {0}},
      {"max(a,b)", {0, 1, 90}, {0, 0}, {0, 1}},
      {"max(a..b)", {0, 1, 2, 99}, {0, 0, 2}, {0, 1}},
      {"min(a , c)", {0, 1, 91}, {0, 0}, {0, 2}},
      {"min(a..c)", {0, 1, 2, 3, 98}, {0, 0, 0, 3}, {0, 1, 2}},
      {"sum(c..a)", {0, 1, 2, 3, 95}, {0, 0, 0, 3}, {0, 1, 2}},
      {"avg(a..b)+a", {0, 1, 2, 96, 3, 102}, {0, 0, 2, 0}, {0, 1, 0}},  // a range's column has no name
      {"std(b..b)", {0, 1, 97}, {0, 1}, {1}},
      {"row()", {0}, {0}, {-1}},
      {"a*row()+row()", {0, 1, 104, 1, 102}, {0, 0}, {0, -1}},
      {"pow(a,.5)+1.5e2", {0, 1, 89, 2, 102}, {0, 0.5, 150}, {0}},
      {"jn(2,a)+yn(1,a)+randn(0,1)+randu(1)",
       {0, 1, 92, 2, 1, 93, 102, 3, 4, 94, 102, 5, 84, 102},
       {2, 0, 1, 0, 1, 1},
       {0}},
      {"d2r(a)-r2d(a)+fabs(a)", {0, 85, 0, 86, 103, 0, 71, 102}, {0}, {0}},
      {"1e298", {0}, {1e298}, {}},
      {"1e-298+1.", {0, 1, 102}, {1e-298, 1}, {}},
  };
  for (const Case &c : cases) {
    Compiled got = Column(c.formula);
    EXPECT_EQ(got.ok, 1) << c.formula << ": " << got.text;
    EXPECT_EQ(got.code, c.code) << c.formula;
    EXPECT_EQ(got.values, c.values) << c.formula;
    EXPECT_EQ(got.columns, c.columns) << c.formula;
  }
}

TEST_F(Expr, ReportsCompileErrorsWithTheMarkedText) {
  struct Case {
    const char *formula;
    unsigned id;
    const char *text;
  };
  const Case cases[] = {
      {"C = A + (B", 10042, "Close paren expected!\r\nc =a+(b ? "},
      {"c = 2(3)", 10041, "Illegal expression!\r\nc =2 ? (3)"},
      {"c = 2x", 10041, "Illegal expression!\r\nc =2 ? x"},
      {"c = a +", 10062, "Expected variable name.\r\nc =a+ ? "},
      {"+a", 10062, "Expected variable name.\r\n ? +a"},
      {"c =", 10038, "Missing equation!"},
      {"c = sin a", 10064, "Invalid column variable or function name!\r\nc = ? sina"},
      {"abc", 10064, "Invalid column variable or function name!\r\n ? abc"},
      {"iw", 10064, "Invalid column variable or function name!\r\n ? iw"},
      {"1e299", 10046, "Invalid number!\r\n ? 1e299"},
      {"2+1e-299", 10046, "Invalid number!\r\n2+ ? 1e-299"},
      {"100000000000e298", 10046, "Invalid number!\r\n ? 100000000000e298"},
      {"1e99999999999999999999", 10046, "Invalid number!\r\n ? 1e99999999999999999999"},
      {"max(..b)", 10047, "Invalid column variable!\r\nmax( ? ..b)"},
      {"sum(a.b)", 10044, "Incorrect variable interval!\r\nsum(a. ? b)"},
      {"sum(a..bcd)", 10047, "Invalid column variable!\r\nsum(a.. ? bcd)"},
      {"sum(a..c", 10042, "Close paren expected!\r\nsum(a..c ? "},
      {"row(1)", 10042, "Close paren expected!\r\nrow( ? 1)"},
      {"pow(a)", 10043, "Missing function argument!\r\npow(a ? )"},
      {"sin(a", 10042, "Close paren expected!\r\nsin(a ? "},
      {"a,b", 10041, "Illegal expression!\r\na ? ,b"},
  };
  feclearexcept(FE_ALL_EXCEPT);
  for (const Case &c : cases) {
    Compiled got = Column(c.formula);
    EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), 0) << "the compiler leaves the caller's flags: " << c.formula;
    EXPECT_EQ(got.ok, 0) << c.formula;
    EXPECT_EQ(got.id, c.id) << c.formula;
    EXPECT_EQ(got.text, c.text) << c.formula;
  }
}

TEST_F(Expr, RefusesWhatDoesNotFitTheTables) {
  // The 33rd value.
  std::string values = "0";
  for (int i = 1; i < 33; ++i) values += "+" + std::to_string(i);
  Compiled c = Column(values.c_str());
  EXPECT_EQ(c.id, 10045u);
  EXPECT_EQ(c.values.size(), 32u);
  // The 76th byte of code.
  std::string code = "a";
  for (int i = 0; i < 37; ++i) code += "+a";
  c = Column(code.c_str());
  EXPECT_EQ(c.ok, 1);
  EXPECT_EQ(c.code.size(), 75u);
  c = Column((code + "+a").c_str());
  EXPECT_EQ(c.id, 10045u);
  // The 27th variable.
  std::string names = "a";
  for (char n = 'b'; n <= 'z'; ++n) names += std::string("+") + n;
  EXPECT_EQ(Column(names.c_str()).ok, 1);
  EXPECT_EQ(Column((names + "+aa").c_str()).id, 10045u);
  // Groups inside each other take no room of the tables (NestsAsDeepAsTheLongestTextHolds).
  c = Column((std::string(100, '(') + "a" + std::string(100, ')')).c_str());
  EXPECT_EQ(c.ok, 1) << c.text;
  EXPECT_EQ(c.code.size(), 1u);
  // Minus signs open no group: 64 of them and a name are 65 bytes of code.
  c = Column(("y = " + std::string(64, '-') + "a").c_str());
  EXPECT_EQ(c.ok, 1) << c.text;
  EXPECT_EQ(c.code.size(), 65u);
  EXPECT_EQ(Column(("y = " + std::string(75, '-') + "a").c_str()).id, 10045u);  // past the code
  std::string longText = "c = " + std::string(300, '1');
  c = Column(longText.c_str());
  EXPECT_EQ(c.id, 10045u);
}

// Groups, calls and minus signs inside each other are bound only by the
// tables and by the longest text: the deepest that 255 characters hold
// compile in both modes, one level more is refused for the code or for the
// text's length, and a text of nothing but openings is a compile error.
TEST_F(Expr, NestsAsDeepAsTheLongestTextHolds) {
  auto nested = [](const std::string &open, int levels, const std::string &close) {
    std::string text = "y=";
    for (int i = 0; i < levels; ++i) text += open;
    text += "a";
    for (int i = 0; i < levels; ++i) text += close;
    return text;
  };
  double sines = 3, minusSines = 3;
  for (int i = 0; i < 50; ++i) sines = sin(sines);
  for (int i = 0; i < 37; ++i) minusSines = -sin(minusSines);
  const struct Case {
    std::string text;
    size_t code;   // bytes of code, or 0 for a refusal
    double value;  // of the equation with a = 3; the refusal's id
  } cases[] = {
      {nested("(", 126, ")"), 1, 3},      // 255 characters
      {nested("(", 127, ")"), 0, 10045},  // 257: past the text's length
      {nested("-(", 32, ")"), 33, 3},     // 32 negations
      {nested("-(", 74, ")"), 75, 3},     // the code's last byte
      {nested("-(", 75, ")"), 0, 10045},  // its 76th
      {nested("(-", 73, ")"), 74, -3},
      {nested("sin(", 50, ")"), 51, sines},  // 253 characters
      {nested("-sin(", 37, ")"), 75, minusSines},
      {"y=" + std::string(253, '('), 0, 10062},
      {"y=" + std::string(253, '-'), 0, 10062},
      {"y=" + std::string(84, '-') + std::string(169, '('), 0, 10062},
      {std::string(255, '('), 0, 10062},
      {std::string(255, '-'), 0, 10062},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Compiled column = Column(c.text.c_str());
    EXPECT_EQ(column.ok, c.code != 0) << column.text;
    if (c.code) {
      EXPECT_EQ(column.code.size(), c.code);
    } else {
      EXPECT_EQ(column.id, c.value) << column.text;
    }
    // The same text as an equation of y over a.
    if (c.text.rfind("y=", 0) != 0) continue;  // no destination
    Compiled equation;
    ParseStruct *ps = Equation("a y", c.text.c_str(), nullptr, &equation);
    ASSERT_EQ(ps != nullptr, c.code != 0) << equation.text;
    if (ps) {
      EXPECT_EQ(equation.code.size(), c.code);
      EXPECT_DOUBLE_EQ(Run(ps, {3, 0}), c.value);
    }
  }
}

TEST_F(Expr, CompilesEquationsOverDeclaredNames) {
  struct Case {
    const char *list;
    const char *equation;
    int listResult;
    const char *text;  // the message written, or "" when it compiles
  };
  const Case cases[] = {
      {"x y", "y = x * 2", 1, ""},
      {"X Y", "y=x", 1, ""},
      {"x y", "y = x + y", 1, "Illegal expression!\r\ny =x+ ? y"},
      {"x y", "y = x + z", 1, "Variable not defined.\r\ny =x+ ? z"},
      {"x y", "y = sum(x..x)", 1, "Variable not defined.\r\ny = ? sum(x..x)"},
      {"x y", "y = row()", 1, "Variable not defined.\r\ny = ? row()"},
      {"x y ", "y = x", -1, "Variable name must have leading alpha.\r\nx y  ? "},
      {"1x y", "y = x", -1, "Variable name must have leading alpha.\r\n ? 1x y"},
      {"x,y", "y = x", -2, "Invalid character in variable name.\r\n ? x,y"},
      {"x X", "y = x", -3, "Duplicate variable name.\r\nx  ? X"},
  };
  for (const Case &c : cases) {
    int listResult = 0;
    Compiled got;
    ParseStruct *ps = Equation(c.list, c.equation, &listResult, &got);
    EXPECT_EQ(listResult, c.listResult) << c.list;
    EXPECT_EQ(ps != nullptr, c.text[0] == '\0') << c.equation;
    if (c.text[0]) {
      EXPECT_EQ(got.text, c.text) << c.equation;
    }
    EXPECT_TRUE(host.reports.empty()) << c.equation;
  }
  std::string many;
  for (int i = 0; i < 27; ++i) many += (i ? " v" : "v") + std::to_string(i);
  int listResult = 0;
  Equation(many.c_str(), "v0 = 1", &listResult);
  EXPECT_EQ(listResult, -4);
}

// ---- Values ------------------------------------------------------------------

TEST_F(Expr, EvaluatesArithmeticAndTheLanguagesOwnFunctions) {
  EXPECT_EQ(Value("2-3-4"), -5);
  EXPECT_EQ(Value("2*3+4"), 10);
  EXPECT_EQ(Value("7/2"), 3.5);
  EXPECT_EQ(Value("-x*z", 2, 3), -6);
  EXPECT_EQ(Value("2*-3"), -6);
  EXPECT_EQ(Value("d2r(180)"), 3.141592653589794);
  EXPECT_EQ(Value("r2d(x)", 3.141592653589793), 180);
  EXPECT_TRUE(Same(Value("fabs(x)", -0.0), -0.0));
  EXPECT_TRUE(Same(Value("max(0,x)", -0.0), -0.0));
  EXPECT_TRUE(Same(Value("min(0,x)", -0.0), -0.0));
  EXPECT_EQ(Value("jn(2.9,x)", 3), jn(2, 3));
  EXPECT_EQ(Value("jn(-2.9,x)", 3), jn(-2, 3));
  EXPECT_EQ(Value("yn(-2.9,x)", 3), yn(-2, 3));
  EXPECT_EQ(BesselOrder(1e300), 2147483647);
  EXPECT_EQ(BesselOrder(-1e300), -2147483647);
  EXPECT_EQ(BesselOrder(-2147483648.0), -2147483647);
}

// At 0 and beside it, across the order where the quick underflow begins
// and up to the largest order, jn and yn answer as the C library does: J
// exactly, with its sign and no error (J(0, 0) = 1); Y a singularity at
// 0; and either an underflow or overflow where the library reports one.
TEST_F(Expr, BesselFunctionsAtAndBesideZeroAnswerAsTheCLibrary) {
  ParseStruct *j = Equation("x z y", "y = jn(x,z)");
  ParseStruct *y = Equation("x z y", "y = yn(x,z)");
  ASSERT_TRUE(j && y);
  const int orders[] = {0,     1,    -1,    2,    -2,   3,     -3,      1999,      2000,
                        -2000, 2001, -2001, 2002, 3001, -3001, 1000001, INT32_MAX, -INT32_MAX};
  for (int n : orders)
    for (double x : {0.0, -0.0, 5e-324, -5e-324, 1e-300}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", x = " + std::to_string(x) + (signbit(x) ? " (-)" : ""));
      errno = 0;
      const double want = jn(n, x);
      const bool libraryError = errno != 0;
      j->record.type = 0;
      const double got = Run(j, {static_cast<double>(n), x, 0});
      if (libraryError) {
        EXPECT_EQ(got, DBL_MAX);
        EXPECT_EQ(j->record.type, 4);
      } else {
        EXPECT_TRUE(Same(got, want)) << got << ", want " << want;
        EXPECT_EQ(j->record.type, 0);
      }
      if (x == 0) {
        y->record.type = 0;
        EXPECT_EQ(Run(y, {static_cast<double>(n), x, 0}), DBL_MAX);
        EXPECT_EQ(y->record.type, 2);
      }
    }
}

TEST_F(Expr, EveryFunctionAgreesWithMpmath) {
  std::ifstream in(WKS_TEST_DATA "/expr_cases.tsv");
  ASSERT_TRUE(in) << "expr_cases.tsv";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, a, b, expected, type, tolerance;
    fields >> name >> a >> b >> expected >> type >> tolerance;
    double x = strtod(a.c_str(), nullptr), z = strtod(b.c_str(), nullptr);
    bool two = z != 0 || name == "atan2" || name == "fmod" || name == "pow" || name == "max" || name == "min" ||
               name == "jn" || name == "yn";
    std::string expression = name + (two ? "(x,z)" : "(x)");
    Compiled c;
    ParseStruct *ps = Equation("x z y", ("y = " + expression).c_str(), nullptr, &c);
    ASSERT_NE(ps, nullptr) << c.text;
    double got = Run(ps, {x, z, 0});
    std::string where = name + "(" + a + "," + b + ")";
    int wantType = atoi(type.c_str());
    if (wantType) {
      EXPECT_EQ(got, DBL_MAX) << where;
      EXPECT_EQ(ps->record.type, wantType) << where;
      EXPECT_STREQ(ps->record.name, name.c_str()) << where;
      continue;
    }
    double want = strtod(expected.c_str(), nullptr);
    if (tolerance == "u0") {
      EXPECT_TRUE(Same(got, want)) << where << " = " << got << ", want " << want;
    } else if (tolerance == "u2") {
      int64_t gi, wi;
      memcpy(&gi, &got, 8);
      memcpy(&wi, &want, 8);
      EXPECT_LE(llabs(gi - wi), 2) << where << " = " << got << ", want " << want;
    } else {
      EXPECT_LE(fabs(got - want), fmax(2e-15, 1e-13 * fabs(want))) << where << " = " << got << ", want " << want;
    }
    ++rows;
  }
  EXPECT_GT(rows, 100);
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TEST_F(Expr, MathErrorsEndTheEvaluationWithTheirRecordAndMessage) {
  struct Case {
    const char *expression;
    double x, z;
    std::vector<int> types;  // any of them
    const char *name;
    double arg1, arg2;
    const char *message;  // "" not checked
  };
  const Case cases[] = {
      {"x/z", 1, 0, {0x83}, "Divide", 1, 0, "MATH ERROR:  Divide(1,0)\r\nDivide by 0 error"},
      {"x*z", 1e200, 1e200, {0x84}, "Multiply", 1e200, 1e200, "MATH ERROR:  Multiply(1E+200,1E+200)\r\nOverflow error"},
      {"x*z", 1e-200, 1e-200, {0x85}, "Multiply", 1e-200, 1e-200, ""},
      {"x+z", 1.7e308, 1.7e308, {0x84}, "Add", 1.7e308, 1.7e308, ""},
      {"sqrt(x)", -1, 0, {1}, "sqrt", -1, -1, "MATH ERROR:  sqrt(-1)\r\nArgument domain error"},
      {"log(x)", 0, 0, {2}, "log", 0, 0, "MATH ERROR:  log(0)\r\nArgument singularity error"},
      {"exp(x)", 1000, 0, {3, 0x84}, "exp", 1000, 1000, ""},
      {"exp(x)", -1000, 0, {4, 0x85}, "exp", -1000, -1000, ""},
      {"pow(x,z)", -2, 0.5, {1}, "pow", -2, 0.5, "MATH ERROR:  pow(-2,0.5)\r\nArgument domain error"},
      {"x/z", 0, 0, {0x81}, "Divide", 0, 0, "MATH ERROR:  Divide(0,0)\r\nInvalid Number error"},
      {"r2d(x)", 1e308, 0, {0x84}, "r2d", 1e308, 1e308, ""},
      {"-x+1", NAN, 0, {0x81}, "Unary Negation", NAN, NAN, ""},
      {"jn(x,1)", NAN, 0, {1}, "jn", NAN, 1, ""},
      {"yn(x,1)", INFINITY, 0, {1}, "yn", INFINITY, 1, ""},
      {"jn(x,1)", 1e12, 0, {4}, "jn", 1e12, 1, ""},
      {"jn(x,z)", 3e9, 3e9, {5}, "jn", 3e9, 3e9, "MATH ERROR:  jn(3E+9,3E+9)\r\nTotal loss of precision error"},
      {"yn(x,z)", -3e9, 3e9, {5}, "yn", -3e9, 3e9, ""},
  };
  for (const Case &c : cases) {
    std::string equation = std::string("y = ") + c.expression;
    ParseStruct *ps = Equation("x z y", equation.c_str());
    ASSERT_NE(ps, nullptr);
    // Found at once, not after a long loop (jn of a huge order takes
    // seconds): timed in the thread's processor time, which time spent
    // waiting for a processor on a loaded machine does not lengthen.
    const double start = ThreadSeconds();
    EXPECT_EQ(Run(ps, {c.x, c.z, 0}), DBL_MAX) << c.expression << " " << c.x;
    EXPECT_LT(ThreadSeconds() - start, 0.5) << c.expression;
    EXPECT_NE(std::find(c.types.begin(), c.types.end(), ps->record.type), c.types.end())
        << c.expression << " " << c.x << ": type " << ps->record.type;
    EXPECT_STREQ(ps->record.name, c.name) << c.expression;
    EXPECT_TRUE(Same(ps->record.arg1, c.arg1) || (isnan(c.arg1) && isnan(ps->record.arg1))) << c.expression;
    EXPECT_TRUE(Same(ps->record.arg2, c.arg2) || (isnan(c.arg2) && isnan(ps->record.arg2))) << c.expression;
    if (ps->record.type >= 0x80) {
      EXPECT_EQ(ps->record.result, DBL_MAX) << c.expression;
    }
    std::string message = Message(ps);
    if (c.message[0]) {
      EXPECT_EQ(message, c.message) << c.expression;
    }
    // Reported once; the record's type stays through a later good evaluation.
    EXPECT_EQ(Message(ps), "");
    int type = ps->record.type;
    Run(ps, {1, 1, 0});
    EXPECT_EQ(ps->record.type, type);
  }
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(Expr, ColumnModeReportsMathErrorsWithTheRow) {
  Compiled c = Column("c = a / b");
  ASSERT_EQ(c.ok, 1);
  EXPECT_EQ(RunColumns({2, 0}), DBL_MAX);
  host.Clear();
  EXPECT_EQ(ReportMathError(3, nullptr), 0);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].id, 10040);
  EXPECT_EQ(texts[0].flags & 0xFF, 1);
  EXPECT_EQ(texts[0].text, "MATH ERROR:  Divide(2,0)\r\nDivide by 0 error\r\nRow 3");
  host.Clear();
  EXPECT_EQ(ReportMathError(3, nullptr), 1);
  EXPECT_TRUE(host.reports.empty());
}

TEST_F(Expr, RangeFunctionsAndTheRowNumber) {
  struct Case {
    const char *formula;
    std::vector<double> columns;
    double want;
  };
  const float equal = 0.2477432f;
  const std::vector<double> equals(25, equal);
  const Case cases[] = {
      {"sum(a..c)", {1, 2, 4}, 7},
      {"avg(c..a)", {1, 2, 4}, 7.0 / 3},
      {"std(a..a)", {5}, 0},
      {"std(a..d)", {2, 4, 4, 6}, sqrt(8.0 / 3)},
      {"std(a..y)", equals, 0},
      {"max(a..c)", {2, 5, 3}, 5},
      {"min(a..c)", {2, 5, 3}, 2},
      {"max(a..b)", {-0.0, 0.0}, 0.0},
      {"sum(a..c)", {1e16, 1, 1}, 1e16 + 2},  // the last column first: (1 + 1) + 1e16
      {"row()*2+a", {1}, 15},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(Column(c.formula).ok, 1) << c.formula;
    double got = RunColumns(c.columns, 7);
    EXPECT_TRUE(Same(got, c.want)) << c.formula << " = " << got;
  }
}

// The evaluator runs its own form of the code (values folded into the
// arithmetic that takes them, library functions called directly); without
// it the byte code itself runs. Both give the same bits and the same
// errors, over formulas of every kind of step and inputs that fault.
TEST_F(Expr, ThePlannedCodeAgreesBitForBitWithTheByteCode) {
  const char *const formulas[] = {"y = x*z + 2",
                                  "y = (x - z) / (z - 2) - x",
                                  "y = -x / z * 3 - z",
                                  "y = sqrt(x*x + z) / (x + 1)",
                                  "y = sin(x)*cos(z) + exp(-x/10)",
                                  "y = pow(x, 2.5) - log(x) * z",
                                  "y = fabs(-x) + atan2(z, x)",
                                  "y = fmod(x, z) + max(x, z) - min(z, x)",
                                  "y = jn(2, x) + yn(1, z)",
                                  "y = d2r(x) + r2d(z)",
                                  "y = x*x*z*z",
                                  "y = x/z",
                                  "y = 1/(x*x*z*z*x) + 1",
                                  "y = 2 - (3 - (4 - (x - z)))",
                                  "y = pow(2, x) * log10(3) - atan2(x, 0.5) + sqrt(z)",
                                  "y = pow(sqrt(x), z) + max(sqrt(z), 1)"};
  const double inputs[][2] = {{1.5, 0.25}, {-2, 3},        {0, 0},           {1e10, -1e-10}, {-0.0, 4},
                              {3, -0.0},   {1e300, 1e300}, {1e-300, 1e-300}, {-1, 0},        {4, -1}};
  for (const char *f : formulas) {
    Compiled c;
    ParseStruct *ps = Equation("x z y", f, nullptr, &c);
    ASSERT_NE(ps, nullptr) << f << ": " << c.text;
    EXPECT_GT(ps->planLength, 0) << f;
    const int planned = ps->planLength;
    for (const auto &in : inputs) {
      ps->planLength = planned;
      double withPlan = Run(ps, {in[0], in[1], 0});
      int planError = ps->mathError;
      WKS_MATHERR planRecord = ps->record;
      ps->planLength = 0;
      double without = Run(ps, {in[0], in[1], 0});
      EXPECT_TRUE(Same(withPlan, without))
          << f << " at " << in[0] << ", " << in[1] << ": " << withPlan << " / " << without;
      EXPECT_EQ(planError, ps->mathError) << f;
      EXPECT_EQ(planRecord.type, ps->record.type) << f;
    }
    ps->planLength = planned;
  }
  // A range whose count the plan was made for, in column mode.
  ASSERT_EQ(Column("sum(a..c)*2 - avg(a..b)").ok, 1);
  EXPECT_GT(CurrentParseStruct()->planLength, 0);
  EXPECT_TRUE(Same(RunColumns({1, 2, 4}), 14 - 1.5));
}

// A plan of arithmetic and library functions alone is vouched for by its
// values instead of the flags: at the edges of the ranges where products,
// quotients and sums fault or only nearly do, it gives the bits, the error
// and its record that reading the flags gives.
TEST_F(Expr, ThePlainPlanFindsTheFaultsTheFlagsShow) {
  const char *const formulas[] = {"y = x*z",        "y = x/z",           "y = x + z",     "y = x - z",
                                  "y = -x*z + x",   "y = x*z*z",         "y = x*z/x",     "y = sqrt(x*z)",
                                  "y = exp(x) * z", "y = pow(x, z) + x", "y = 1/(x - z)", "y = x*x - z*z",
                                  "y = pow(sqrt(x), z)", "y = sqrt(x*x - z) / z"};
  const double tiny = DBL_MIN, sub = DBL_MIN / 4, huge = DBL_MAX;
  const double inputs[][2] = {{tiny, 1},
                              {tiny, 0.5},
                              {tiny, 1 - DBL_EPSILON},
                              {tiny * 2, 0.5},
                              {sub, 1},
                              {1 - DBL_EPSILON / 2, tiny},
                              {tiny, 1 - DBL_EPSILON / 2},
                              {sub, 4},
                              {sub, 3},
                              {1e-200, 1e-200},
                              {1e-160, 1e-160},
                              {1e-154, 1e-154},
                              {-1e-154, 1e-155},
                              {huge, 2},
                              {huge, 1},
                              {huge, -huge},
                              {huge, 1 + DBL_EPSILON},
                              {1e154, 1e154},
                              {1e155, 1e155},
                              {1, 0},
                              {0, 0},
                              {-0.0, 0},
                              {0, 5},
                              {INFINITY, 1},
                              {NAN, 1},
                              {-745, 1},
                              {-708, 1e-10},
                              {710, 1},
                              {2, 1024},
                              {2, -1075},
                              {1.5, 0.25},
                              {-1, 0},
                              {-1e-310, 0},
                              {3, 3}};
  for (const char *f : formulas) {
    Compiled c;
    ParseStruct *ps = Equation("x z y", f, nullptr, &c);
    ASSERT_NE(ps, nullptr) << f << ": " << c.text;
    ASSERT_EQ(ps->planPlain, 1) << f;
    for (const auto &in : inputs) {
      ps->planPlain = 1;
      const double plain = Run(ps, {in[0], in[1], 0});
      const int plainError = ps->mathError;
      const WKS_MATHERR plainRecord = ps->record;
      ps->planPlain = 0;
      const double flags = Run(ps, {in[0], in[1], 0});
      EXPECT_TRUE(Same(plain, flags)) << f << " at " << in[0] << ", " << in[1] << ": " << plain << " / " << flags;
      EXPECT_EQ(plainError, ps->mathError) << f << " at " << in[0] << ", " << in[1];
      if (plainError && ps->mathError) {
        EXPECT_EQ(plainRecord.type, ps->record.type) << f << " at " << in[0] << ", " << in[1];
        EXPECT_STREQ(plainRecord.name, ps->record.name) << f;
        EXPECT_TRUE(Same(plainRecord.arg1, ps->record.arg1)) << f;
        EXPECT_TRUE(Same(plainRecord.arg2, ps->record.arg2)) << f;
      }
    }
    ps->planPlain = 1;
  }
  // Functions with checks of their own, ranges and the generator are not
  // plain.
  for (const char *f : {"y = fabs(x)", "y = max(x, z)", "y = randu(x)", "y = d2r(x)", "y = jn(1, x)"}) {
    ParseStruct *ps = Equation("x z y", f);
    ASSERT_NE(ps, nullptr) << f;
    EXPECT_EQ(ps->planPlain, 0) << f;
  }
}

#if defined(__x86_64__)
// A value with one or two operations on values (a*x + b) runs without the
// stack machine, and leaves the SSE status unwritten when it raised
// nothing but inexact and the caller's inexact flag is up: every such
// shape, and longer plans of arithmetic beside them,
// give the bits and errors of the plan run with the flags read, and leave
// the caller's SSE status and x87 state as they were, with inputs that
// are zeros, subnormal, at the edges of the normal range, infinite or no
// number, under callers whose inexact or denormal flags are up or clear.
TEST_F(Expr, ShortPlansOfArithmeticAgreeWithTheFlagsAndLeaveTheStatusAlone) {
  std::vector<std::string> formulas;
  const char ops[] = {'+', '-', '*', '/'};
  for (char first : ops) {
    formulas.push_back(std::string("y = x ") + first + " z");
    for (char second : ops) formulas.push_back(std::string("y = x ") + first + " z " + second + " w");
  }
  for (const char *f : {"y = x * 3 + w", "y = 2 / x - z", "y = x*z*w + x", "y = (x*x + z) / (x + 2) - w",
                        "y = sqrt(x*x + z) / (x + w)", "y = -x - z", "y = x"})
    formulas.push_back(f);
  const double sub = 1e-310, tiny = DBL_MIN, huge = DBL_MAX;
  const double inputs[][3] = {{1.5, 0.7, 0.25}, {0.5, 3, -2},      {sub, 1, 1},         {1, sub, 1},
                              {1, 1, sub},      {0, 1, 1},         {1, 0, 1},           {1, 1, 0},
                              {-0.0, 1, 2},     {tiny, 0.5, 1},    {tiny, 2, tiny},     {tiny, 1, -tiny / 2},
                              {huge, 2, 1},     {huge, 0.5, huge}, {1e300, 1e300, 1},  {1e-300, 1e-300, 1},
                              {INFINITY, 1, 1}, {1, INFINITY, -1}, {NAN, 1, 1},         {1, 1, NAN},
                              {3, 3, 3},        {2, -2, 1e-300},   {1 + DBL_EPSILON, 1 - DBL_EPSILON, 1}};
  const CallerState states[] = {{0x037F, 0, 0x1F80},
                                {0x037F, 0, 0x1F80 | FE_INEXACT},
                                {0x037F, 0, 0x1F80 | FE_INEXACT | 0x02},  // denormal operand
                                {0x037F, FE_INEXACT, 0x1F80 | FE_INEXACT | FE_UNDERFLOW}};
  for (const std::string &f : formulas) {
    Compiled c;
    ParseStruct *ps = Equation("x z w y", f.c_str(), nullptr, &c);
    ASSERT_NE(ps, nullptr) << f << ": " << c.text;
    ASSERT_EQ(ps->planPlain, 1) << f;
    for (const auto &in : inputs) {
      const std::string where = f + " at " + std::to_string(in[0]) + ", " + std::to_string(in[1]) + ", " +
                                std::to_string(in[2]);
      fesetenv(FE_DFL_ENV);
      ps->planPlain = 0;
      const double flags = Run(ps, {in[0], in[1], in[2], 0});
      const int flagsError = ps->mathError;
      const WKS_MATHERR flagsRecord = ps->record;
      ps->planPlain = 1;
      for (const CallerState &state : states) {
        EnterState(state);
        const WholeState before = Whole();
        const double plain = Run(ps, {in[0], in[1], in[2], 0});
        const WholeState after = Whole();
        fesetenv(FE_DFL_ENV);
        EXPECT_TRUE(after == before) << where << " under " << state.mxcsr << ": " << after.mxcsr;
        EXPECT_TRUE(Same(plain, flags)) << where << ": " << plain << " / " << flags;
        EXPECT_EQ(ps->mathError, flagsError) << where;
        if (flagsError && ps->mathError) {
          EXPECT_EQ(ps->record.type, flagsRecord.type) << where;
          EXPECT_STREQ(ps->record.name, flagsRecord.name) << where;
          EXPECT_TRUE(Same(ps->record.arg1, flagsRecord.arg1)) << where;
          EXPECT_TRUE(Same(ps->record.arg2, flagsRecord.arg2)) << where;
        }
      }
    }
  }
}
#endif

#if defined(__x86_64__)
// Arithmetic that is not a plain plan (ranges) gives under a caller whose
// fault flags are up the value and error of a caller whose flags are
// clear, and leaves the caller's status as it was.
TEST_F(Expr, RangesAgreeUnderACallersRaisedFaultFlags) {
  const double sub = 1e-310;
  const std::vector<std::vector<double>> inputs = {{1, 2, 3}, {1, 0, 3}, {1e308, 1e308, 2}, {sub, 1, 1e-10},
                                                   {0, 0, 0}, {-1, 1, 1e300}};
  const unsigned raised[] = {0x1F80 | FE_UNDERFLOW | FE_INEXACT, 0x1F80 | FE_DIVBYZERO | FE_OVERFLOW | 0x02};
  for (const char *f : {"D = sum(A..C) / B", "D = avg(A..C) * C * 1e10", "D = max(A..C) - min(A..C) / A",
                        "D = std(A..B) + sum(B..C) * A"}) {
    Compiled c = Column(f);
    ASSERT_EQ(c.ok, 1) << f << ": " << c.text;
    ParseStruct *ps = CurrentParseStruct();
    ASSERT_EQ(ps->planPlain, 0) << f;
    ASSERT_EQ(ps->calls, 0) << f;
    for (const std::vector<double> &in : inputs) {
      _mm_setcsr(0x1F80);
      const double clear = RunColumns(in);
      const int clearError = ps->mathError;
      const WKS_MATHERR clearRecord = ps->record;
      ps->mathError = 0;
      for (unsigned mxcsr : raised) {
        _mm_setcsr(mxcsr);
        const double value = RunColumns(in);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(0x1F80);
        const std::string where = std::string(f) + " at " + std::to_string(in[0]) + ", " + std::to_string(in[1]);
        EXPECT_EQ(after, mxcsr) << where;
        EXPECT_TRUE(Same(value, clear)) << where << ": " << value << " / " << clear;
        EXPECT_EQ(ps->mathError, clearError) << where;
        if (clearError && ps->mathError) {
          EXPECT_EQ(ps->record.type, clearRecord.type) << where;
        }
        ps->mathError = 0;
      }
    }
  }
}
#endif

TEST_F(Expr, TheDeepestStackTheCompilerAcceptsIsNotOverrun) {
  // a-(a-(a-...)): 38 pushes before the first operation.
  std::string right = "a";
  for (int i = 0; i < 37; ++i) right = "a-(" + right + ")";
  Compiled c = Column(right.c_str());
  ASSERT_EQ(c.ok, 1) << c.text;
  EXPECT_EQ(c.code.size(), 75u);
  EXPECT_EQ(RunColumns({1}), 0);  // 37 subtractions of 1 from 1 alternately
  // b-(b-(...sum(a..y))): 24 pushes of b under 25 columns and their count.
  std::string deep = "sum(a..y)";
  for (int i = 0; i < 24; ++i) deep = "b-(" + deep + ")";
  c = Column(deep.c_str());
  ASSERT_EQ(c.ok, 1) << c.text;
  std::vector<double> columns(25, 1.0);
  EXPECT_EQ(RunColumns(columns), 25);
}

TEST_F(Expr, TheCallersFloatingPointStateIsTheSameAfterwards) {
  ParseStruct *ps = Equation("x z y", "y = x / z + sqrt(x) + exp(z)");
  ASSERT_NE(ps, nullptr);
  fenv_t before;
  feclearexcept(FE_ALL_EXCEPT);
  fesetround(FE_UPWARD);
  feraiseexcept(FE_INEXACT | FE_INVALID);
  feenableexcept(FE_DIVBYZERO | FE_OVERFLOW);  // a caller's unmasked exceptions do not trap in here
  fegetenv(&before);
  unsigned mxcsr = _mm_getcsr();
  for (std::vector<double> v : {std::vector<double>{1, 0, 0}, {-1, 1, 0}, {1, 1000, 0}, {4, 2, 0}}) Run(ps, v);
  fenv_t after;
  fegetenv(&after);
  EXPECT_EQ(_mm_getcsr(), mxcsr);
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(after.__control_word, before.__control_word);
  EXPECT_EQ(after.__status_word, before.__status_word);
  EXPECT_EQ(after.__mxcsr, before.__mxcsr);
  EXPECT_EQ(fegetround(), FE_UPWARD);
  fesetround(FE_TONEAREST);
  EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), FE_INEXACT | FE_INVALID);
  feclearexcept(FE_ALL_EXCEPT);
  // Evaluations round to nearest whatever the caller's mode.
  fesetround(FE_DOWNWARD);
  EXPECT_EQ(Run(ps, {1, 3, 0}), 1.0 / 3 + 1 + exp(3.0));
  fesetround(FE_TONEAREST);
}

#if defined(__x86_64__)
// The C library functions the evaluator calls without looking at the x87
// unit leave it alone, over arguments of every kind: ordinary ones, domain
// errors, poles, overflows, underflows, subnormal ones, infinities and
// NaNs, under x87 settings and flags that are not the default ones.
TEST(ExprFunctions, TheFunctionsThatLeaveTheX87UnitAloneDo) {
  const double arguments[] = {0.5, -0.5,  2,    -2,        0,         -0.0,     1e-310, -1e-310, 1e300,
                              -1e300, 710, -745, 1e16, INFINITY, -INFINITY, NAN,     3.5,    1,       -1};
  const CallerState states[] = {{0x037F, 0, 0x1F80}, {0x0E7F, FE_OVERFLOW | FE_INEXACT, 0x1F80 | FE_INVALID}};
  for (int op = kOpFirstFunction1; op < kOpFirstRange; ++op) {
    LibraryFunction1 f1 = PlainFunction1(op);
    LibraryFunction2 f2 = PlainFunction2(op);
    if ((f1 == nullptr && f2 == nullptr) || PlainFunctionUsesX87(op)) continue;
    for (const CallerState &state : states) {
      for (double a : arguments) {
        for (double b : arguments) {
          EnterState(state);
          const WholeState before = Whole();
          volatile double r = f1 ? f1(a) : f2(a, b);
          (void)r;
          const WholeState after = Whole();
          fesetenv(FE_DFL_ENV);
          // The SSE flags are the function's own business; the x87 unit is not.
          EXPECT_EQ(after.control, before.control) << OperationName(op) << "(" << a << ", " << b << ")";
          EXPECT_EQ(after.status, before.status) << OperationName(op) << "(" << a << ", " << b << ")";
          EXPECT_EQ(after.tags, before.tags) << OperationName(op) << "(" << a << ", " << b << ")";
          if (f1) break;
        }
      }
    }
  }
}

// A plain evaluation that need not look at the x87 unit gives the same
// bits, errors and records whatever the caller's x87 settings and flags,
// and its SSE flags, and leaves the caller's whole state as it was.
TEST_F(Expr, APlainEvaluationNeedsNoX87StateAndLeavesTheCallersAlone) {
  const char *const formulas[] = {"y = sqrt(x*x + z) / (x + 2)", "y = sin(x)*cos(x) + exp(-x/10)",
                                  "y = pow(x, 2.5) - log(x) * z", "y = atan2(x, z) + fmod(x, z) - tanh(z)",
                                  "y = j0(x) + y1(z)",           "y = x * z - z / x"};
  const double inputs[][2] = {{1.5, 0.25}, {-2, 3}, {0, 0}, {1e300, 1e300}, {1e-300, 1e-300}, {-745, 1}, {NAN, 1}};
  const CallerState states[] = {{0x037F, 0, 0x1F80},
                                {0x037F, 0, 0x1F80 | FE_INEXACT},
                                {0x0E7F, 0, 0x1F80},  // x87: double precision, rounding toward zero
                                {0x0E7F, FE_INVALID | FE_DIVBYZERO | FE_INEXACT, 0x1F80 | FE_INEXACT | FE_UNDERFLOW},
                                {0x037F, FE_OVERFLOW, 0x1F80 | 0x3F},
                                {0x0C7F, FE_UNDERFLOW, 0x1F80 | 0x6000 | FE_OVERFLOW}};  // SSE toward zero too
  for (const char *f : formulas) {
    Compiled c;
    ParseStruct *ps = Equation("x z y", f, nullptr, &c);
    ASSERT_NE(ps, nullptr) << f << ": " << c.text;
    ASSERT_EQ(ps->planPlain, 1) << f;
#if defined(__GLIBC__)
    EXPECT_EQ(ps->planX87, 0) << f;
#endif
    for (const auto &in : inputs) {
      fesetenv(FE_DFL_ENV);
      const double expected = Run(ps, {in[0], in[1], 0});
      const int expectedError = ps->mathError;
      const WKS_MATHERR expectedRecord = ps->record;
      for (const CallerState &state : states) {
        EnterState(state);
        const WholeState before = Whole();
        errno = 77;
        const double got = Run(ps, {in[0], in[1], 0});
        const int error = errno;
        const WholeState after = Whole();
        fesetenv(FE_DFL_ENV);
        const std::string where = std::string(f) + " at " + std::to_string(in[0]) + ", " + std::to_string(in[1]) +
                                  " under x87 " + std::to_string(state.x87Control) + " / " +
                                  std::to_string(state.mxcsr);
        EXPECT_TRUE(after == before) << where;
        EXPECT_EQ(error, 77) << where;
        EXPECT_TRUE(Same(got, expected)) << where << ": " << got << " / " << expected;
        EXPECT_EQ(ps->mathError, expectedError) << where;
        EXPECT_EQ(ps->record.type, expectedRecord.type) << where;
        EXPECT_EQ(ps->record.name, expectedRecord.name) << where;
        EXPECT_TRUE(Same(ps->record.arg1, expectedRecord.arg1)) << where;
        EXPECT_TRUE(Same(ps->record.arg2, expectedRecord.arg2)) << where;
        EXPECT_TRUE(Same(ps->record.result, expectedRecord.result)) << where;
      }
    }
  }
}
#endif

TEST_F(Expr, ACallersRaisedFlagsNeitherLeakInNorGetLost) {
  ParseStruct *ps = Equation("x z y", "y = x / z");
  ASSERT_NE(ps, nullptr);
  feclearexcept(FE_ALL_EXCEPT);
  feraiseexcept(FE_DIVBYZERO | FE_UNDERFLOW);
  const int raised = fetestexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(Run(ps, {6, 3, 0}), 2);
  EXPECT_EQ(ps->record.type, 0);
  EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), raised);
  EXPECT_EQ(Run(ps, {1, 0, 0}), DBL_MAX);
  EXPECT_EQ(ps->record.type, 0x83);
  EXPECT_EQ(fetestexcept(FE_ALL_EXCEPT), raised);
  feclearexcept(FE_ALL_EXCEPT);
  // errno too is the caller's, whatever the library functions set.
  ParseStruct *root = Equation("x y", "y = sqrt(x) + log(x)");
  ASSERT_NE(root, nullptr);
  for (double x : {4.0, -1.0, 0.0}) {
    errno = 12345;
    Run(root, {x, 0});
    EXPECT_EQ(errno, 12345) << x;
  }
  EXPECT_EQ(root->record.type, 2);
}

TEST_F(Expr, ANumberLostAlongTheWayIsNoErrorWhenTheResultIsOne) {
  EXPECT_EQ(Value("max(x/z, 1)"), 1);
  ParseStruct *ps = Equation("x z y", "y = max(x/z, 1) + pow(x/z, 0) + x/z * 2");
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(Run(ps, {0, 0, 0}), DBL_MAX);
  EXPECT_EQ(ps->record.type, 0x81);
  EXPECT_STREQ(ps->record.name, "Divide");  // the first operation that made it
}

TEST_F(Expr, AnEvaluationTakesItsRandomNumbersOnceEvenWhenItFails) {
  ParseStruct *failing = Equation("x z y", "y = randu(x) / z");
  ParseStruct *u = Equation("x y", "y = randu(x)");
  ASSERT_TRUE(failing && u);
  double second = 0, afterFailure = 0;
  std::thread([&] {
    Run(u, {1, 0});
    second = Run(u, {1, 0});
  }).join();
  std::thread([&] {
    EXPECT_EQ(Run(failing, {1, 0, 0}), DBL_MAX);
    EXPECT_EQ(failing->record.type, 0x83);
    EXPECT_EQ(failing->record.arg1, 0.8087217198345513);
    afterFailure = Run(u, {1, 0});
  }).join();
  EXPECT_EQ(afterFailure, second);
}

TEST_F(Expr, SavedStructureComesBackWhateverRanMeanwhile) {
  ASSERT_EQ(Column("c = a * 2").ok, 1);
  ParseSave block;
  ASSERT_EQ(SaveParseStruct(&block), 1);
  ParseStruct *inner = Equation("x y", "y = x + 1");  // another structure current
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(Run(inner, {1, 0}), 2);
  ASSERT_EQ(RestoreParseStruct(&block), 1);
  EXPECT_EQ(CurrentParseStruct()->mode, 0);
  EXPECT_EQ(RunColumns({21}), 42);
  EXPECT_EQ(RestoreParseStruct(nullptr), 0);
}

TEST_F(Expr, AStructureFreedWhileSavedIsNotWrittenBack) {
  HWKSEQU h = wksEquCreate("y = x", "x y", nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  double v[2] = {4, 0};
  ASSERT_EQ(wksEquEvaluate(h, v), 1);  // the equation is current
  ParseSave block;
  ASSERT_EQ(SaveParseStruct(&block), 1);
  ASSERT_EQ(wksEquDestroy(h), 1);
  EXPECT_EQ(RestoreParseStruct(&block), 0);
  EXPECT_EQ(CurrentParseStruct()->mode, 0);  // the default
}

TEST_F(Expr, StructuresAreCheckedAndTheirBuffersReleased) {
  ParseStruct ps{};
  EXPECT_EQ(SetParseStruct(&ps), 0);
  EXPECT_EQ(GetExceptionPointer(&ps), nullptr);
  EXPECT_EQ(FreeParseStruct(&ps), 0);
  auto texts = host.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "SetParseStruct - Invalid math structure");
  EXPECT_EQ(texts[1].text, "GetExceptionPointer - Invalid math structure");
  EXPECT_EQ(texts[2].text, "FreeParseStruct - Invalid math structure");
  host.Clear();
  WksFailAllocations(3, 1);
  EXPECT_EQ(ALLOCPARSE(&ps), 0);
  EXPECT_EQ(ps.magic, 0);
  EXPECT_EQ(ps.code, nullptr);
  texts = host.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Insufficient memory:  ALLOCPARSE");
  ASSERT_EQ(ALLOCPARSE(&ps), 1);
  EXPECT_EQ(FreeParseStruct(&ps), 1);
  EXPECT_EQ(ps.code, nullptr);
  SetParseStruct(nullptr);
}

// ---- The generator -------------------------------------------------------------

TEST(ExprRand, FirstValuesInAFreshThread) {
  std::vector<int> first;
  std::thread([&] {
    for (int i = 0; i < 5; ++i) first.push_back(WksRand());
  }).join();
  EXPECT_EQ(first, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST_F(Expr, RanduAndRandnStartAtTheirGoldenValuesInEveryThread) {
  ParseStruct *u = Equation("x y", "y = randu(x)");
  ParseStruct *n = Equation("x z y", "y = randn(x,z)");
  ASSERT_TRUE(u && n);
  double firstU = 0, firstN = 0, secondU = 0;
  std::thread([&] {
    firstU = Run(u, {1, 0});
    secondU = Run(u, {1, 0});
  }).join();
  std::thread([&] { firstN = Run(n, {0, 1, 0}); }).join();
  EXPECT_EQ(firstU, 0.8087217198345513);
  EXPECT_NE(secondU, firstU);
  EXPECT_EQ(firstN, 0.48051393169957546);
  // Another fresh thread starts over.
  double again = 0;
  std::thread([&] { again = Run(u, {2, 0}); }).join();
  EXPECT_EQ(again, 2 * 0.8087217198345513);
}

}  // namespace
