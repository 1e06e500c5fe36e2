// The host's equation entries. The expression compiler and evaluator they
// stand on come later; until then no equation can be made.

#include "entries.h"
#include "report.h"

namespace {
const char kModule[] = "wksequ";
}

HWKSEQU WINAPI wksEquCreate(const char *equation, const char *variables, WORD *code, char *text) {
  (void)equation;
  (void)variables;
  if (code) *code = 0;
  if (text) text[0] = '\0';
  WKS_DIAG(kModule, "wksEquCreate - equations are not available\r\n");
  return nullptr;
}

int WINAPI wksEquDestroy(HWKSEQU equation) {
  if (equation == nullptr) WKS_REPORT(kModule, ZRMSG_FAILURE, 0, "Destroy - null pointer");
  return 0;
}

int WINAPI wksEquEvaluate(HWKSEQU equation, double *values) {
  (void)equation;
  (void)values;
  return 0;
}

int WINAPI wksEquGetEvalError(HWKSEQU equation, char *text, void *record) {
  (void)equation;
  (void)record;
  if (text) text[0] = '\0';
  return 0;
}
