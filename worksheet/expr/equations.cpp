// The host's equations: an assignment over names the host declares,
// compiled in equation mode and evaluated on the host's values.
//
// A handle is a never-reused serial key looked up in the table of live
// equations, so a destroyed or foreign handle is refused without any
// memory being read through it.

#include <float.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "cells/memory.h"
#include "entries.h"
#include "expr/expr.h"
#include "report.h"
#include "textcopy.h"

namespace {

const char kModule[] = "wksequ";

struct Equation {
  ULONG_PTR key;
  ParseStruct *ps;
};
std::vector<Equation> gEquations;
ULONG_PTR gLastSerial;

// A tag in the top bits makes the key a non-canonical address on x86-64.
constexpr ULONG_PTR kTag = static_cast<ULONG_PTR>(0x5E0C) << 48;

// The equation found last: a host evaluates one equation over many values.
Equation gLast = {0, nullptr};

// The live equation of a key other than the last one found, which it becomes.
[[gnu::noinline]] ParseStruct *FindListed(ULONG_PTR key) {
  for (const Equation &e : gEquations)
    if (e.key == key) {
      gLast = e;
      return e.ps->magic == kParseMagic ? e.ps : nullptr;
    }
  return nullptr;
}

// Whether the handle is the key of the equation found last (a live one's
// key is never 0).
inline bool FoundLast(HWKSEQU handle) {
  const auto key = reinterpret_cast<ULONG_PTR>(handle);
  return key != 0 && key == gLast.key;
}

inline ParseStruct *FindEquation(HWKSEQU handle) {
  if (FoundLast(handle)) return gLast.ps->magic == kParseMagic ? gLast.ps : nullptr;
  return FindListed(reinterpret_cast<ULONG_PTR>(handle));
}

void Release(ParseStruct *ps) {
  ForgetParseStruct(ps);
  LocalFree(ps);
}

// The live equation of the handle, made current; null after the diagnostic
// for a null handle (or argument) or one that is no live equation.
[[gnu::noinline]] ParseStruct *Unselected(HWKSEQU equation, bool argumentsGiven, const char *nullText) {
  if (equation == nullptr || !argumentsGiven)
    WKS_REPORT(kModule, ZRMSG_FAILURE, 0, nullText);
  else
    WKS_REPORT("wksparse", ZRMSG_FAILURE, 0, "SetParseStruct - Invalid math structure");
  return nullptr;
}

inline ParseStruct *Select(HWKSEQU equation, bool argumentsGiven, const char *nullText) {
  ParseStruct *ps = equation && argumentsGiven ? FindEquation(equation) : nullptr;
  if (ps == nullptr) return Unselected(equation, argumentsGiven, nullText);
  // A host evaluates one equation over many values: it is current already.
  if (ps == gCurrentParse) return ps;
  return SetParseStruct(ps) ? ps : nullptr;
}

HWKSEQU Refuse(WORD *code, WORD value, char *text, const char *message) {
  if (code) *code = value;
  if (text && message) CopyText(text, WKS_EQU_TEXTMAX, message);
  return nullptr;
}

}  // namespace

HWKSEQU WINAPI wksEquCreate(const char *equation, const char *variables, WORD *code, char *text) {
  if (equation == nullptr || variables == nullptr)
    return Refuse(code, WKSEC_EQUATION, text, "Null equation or parameter list");
  auto *ps = static_cast<ParseStruct *>(WksAllocationFails() ? nullptr : LocalAlloc(LPTR, ParseStructSize()));
  if (ps == nullptr) return Refuse(code, WKSEC_MEMORY, text, "Memory Allocation Error");
  if (!ALLOCPARSE(ps)) {
    Release(ps);
    return Refuse(code, WKSEC_PARSE, text, "Cannot allocate or set parse structure");
  }
  WORD failed = 0;
  const size_t longest = static_cast<size_t>(kTextMax);
  if (strlen(equation) > longest) {
    RefuseLongText(equation, text);
    failed = WKSEC_EQUATION;
  } else if (ParseVariableList(variables, text) != 1) {
    failed = WKSEC_LIST;
  } else if (!FindDestination(equation)) {
    Refuse(nullptr, 0, text, "No destination or no '='");
    failed = WKSEC_NODEST;
  } else if (!CompileExpression(equation, nullptr, nullptr, nullptr, text)) {
    failed = WKSEC_EQUATION;
  }
  if (failed) {
    FreeParseStruct(ps);
    Release(ps);
    return Refuse(code, failed, nullptr, nullptr);
  }
  ULONG_PTR key = kTag | ++gLastSerial;
  gEquations.push_back({key, ps});
  return reinterpret_cast<HWKSEQU>(key);
}

int WINAPI wksEquDestroy(HWKSEQU equation) {
  if (equation == nullptr) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, 0, "Destroy - null pointer");
    return 0;
  }
  ParseStruct *ps = FindEquation(equation);
  if (ps == nullptr) {
    WKS_REPORT("wksparse", ZRMSG_FAILURE, 0, "FreeParseStruct - Invalid math structure");
    return 0;
  }
  FreeParseStruct(ps);
  auto key = reinterpret_cast<ULONG_PTR>(equation);
  if (gLast.key == key) gLast = {0, nullptr};
  for (size_t i = 0; i < gEquations.size(); ++i)
    if (gEquations[i].key == key) gEquations.erase(gEquations.begin() + static_cast<long>(i));
  Release(ps);
  return 1;
}

namespace {

[[gnu::noinline]] int EvaluateSelected(HWKSEQU equation, double *values) {
  ParseStruct *ps = Select(equation, values != nullptr, "Evaluate - null pointer");
  if (ps == nullptr) return 0;
  return EvaluateEquation(ps, values);
}

}  // namespace

int WINAPI wksEquEvaluate(HWKSEQU equation, double *values) {
  // The usual call, Select's first way on its own: the equation found
  // last, current already.
  if (values != nullptr && FoundLast(equation)) {
    ParseStruct *ps = gLast.ps;
    if (ps->magic == kParseMagic && ps == gCurrentParse) return EvaluateEquation(ps, values);
  }
  return EvaluateSelected(equation, values);
}

int WINAPI wksEquGetEvalError(HWKSEQU equation, char *text, void *record) {
  ParseStruct *ps = Select(equation, true, "GetEvalError - null pointer");
  if (ps == nullptr) return 0;
  if (text) ReportMathError(0, text);
  const WKS_MATHERR *last = GetExceptionPointer(ps);
  if (last == nullptr) return 0;
  if (record) memcpy(record, last, sizeof *last);
  return last->type;
}

bool IsLiveEquation(const ParseStruct *ps) {
  for (const Equation &e : gEquations)
    if (e.ps == ps) return true;
  return false;
}

void FreeEquations() {
  for (const Equation &e : gEquations) {
    FreeParseStruct(e.ps);
    Release(e.ps);
  }
  gEquations.clear();
  gLast = {0, nullptr};
}
