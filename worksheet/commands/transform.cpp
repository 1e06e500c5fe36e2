// The Transform command: its settings, dialog 10179, the undo record and
// the run of a column formula over a range of rows.

#include "commands/transform.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cells/cells.h"
#include "commands/dialogs.h"
#include "commands/progress.h"
#include "commands/undo.h"
#include "expr/expr.h"
#include "format/utils.h"
#include "grid/gridwnd.h"
#include "grid/redraw.h"
#include "report.h"
#include "tables.h"
#include "textcopy.h"

namespace {

const char kModule[] = "wksmath";
constexpr UINT kIdOneMark = 10031;      // "Mark only one block!"
constexpr UINT kIdRowError = 10032;     // "Row number error!"
constexpr UINT kIdRowTooLarge = 10033;  // "Row number too large!"
constexpr UINT kIdDestination = 10034;  // "Invalid or missing destination!"
constexpr UINT kIdAborting = 10035;     // "Aborting Transform!\r\nPartial results stored in worksheet"
constexpr UINT kIdOverflow = 10036;     // "Overflow!\r\nRow %d"
constexpr UINT kIdSummary = 10037;      // "Summary of math errors\r\nErrors:  %d\r\nOverflows:  %d"
constexpr int kFormulaField = 101, kFirstField = 102, kLastField = 103, kFirstSpin = 104, kLastSpin = 105;
constexpr LONG kStep = 500;
constexpr LONG kSpinStep = 10;
constexpr int kReportsMax = 4;  // math errors and overflows reported in one run
constexpr double kFloatMax = 3.4028234663852886e38;
const char kDefaultFormula[] = "C = A + B";

PermMathMem *Settings() {
  const WksDoc *doc = gWks.currentDoc;
  return doc && doc->instance ? static_cast<PermMathMem *>(doc->instance->transform) : nullptr;
}

void CloseDialog(HWND dialog, INT_PTR result) {
  ForgetDialogContext(dialog);
  EndDialog(dialog, result);
}

void InitDialog(HWND dialog, PermMathMem *s) {
  const WksWnd *wnd = gWks.currentWnd;
  const WksDoc *doc = gWks.currentDoc;
  if (wnd && wnd->markCount > 1) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdOneMark);
    CloseDialog(dialog, 0);
    return;
  }
  SetDlgItemText(dialog, kFormulaField, s->formula);
  SendDlgItemMessage(dialog, kFormulaField, EM_LIMITTEXT, sizeof s->formula - 1, 0);
  if (wnd && wnd->markCount == 1) {
    const CellRect &mark = wnd->marks[0];
    s->firstRow = mark.firstRow + 1;
    s->lastRow = mark.lastRow + 1;
    // A whole column: its rows as far as the document uses them.
    if (s->lastRow >= WKS_LASTROW) s->lastRow = doc && doc->lastRow >= 0 ? doc->lastRow + 1 : 20;
  } else if (s->firstRow == 0) {
    LONG row = wnd ? wnd->activeRow + 1 : 1;
    s->firstRow = s->lastRow = row;
  }
  SetDlgItemLong(dialog, kFirstField, s->firstRow);
  SetDlgItemLong(dialog, kLastField, s->lastRow);
}

// OK: 1 when the dialog may end.
bool AcceptDialog(HWND dialog, PermMathMem *s) {
  LONG first = GetDlgItemLong(dialog, kFirstField, nullptr);
  LONG last = GetDlgItemLong(dialog, kLastField, nullptr);
  if (first < 1 || last < 1) {
    WksSetReportSource(kModule, __LINE__);
    wksReportDialogError(dialog, first >= 1 ? kLastField : kFirstField, kIdRowError);
    return false;
  }
  if (first > kTransformRowMax || last > kTransformRowMax) {
    WksSetReportSource(kModule, __LINE__);
    wksReportDialogError(dialog, first <= kTransformRowMax ? kLastField : kFirstField, kIdRowTooLarge);
    if (first > kTransformRowMax) SetDlgItemLong(dialog, kFirstField, kTransformRowMax);
    if (last > kTransformRowMax) SetDlgItemLong(dialog, kLastField, kTransformRowMax);
    return false;
  }
  if (last < first) {
    LONG t = first;
    first = last;
    last = t;
    SetDlgItemLong(dialog, kFirstField, first);
    SetDlgItemLong(dialog, kLastField, last);
  }
  GetDlgItemText(dialog, kFormulaField, s->formula, sizeof s->formula);
  s->firstRow = first;
  s->lastRow = last;
  LONG destination = ParseDestination(s->formula);
  if (destination < 0 || destination >= WKS_COLUMNS) {
    WksSetReportSource(kModule, __LINE__);
    wksReportDialogError(dialog, kFormulaField, kIdDestination);
    return false;
  }
  return true;
}

// The float cells as doubles, exactly.
void WidenCells(const uint32_t *cells, int n, double *out) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(cells + i)));
    _mm_storeu_pd(out + i, _mm_cvtps_pd(v));
    _mm_storeu_pd(out + i + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
  }
#endif
  for (; i < n; ++i) out[i] = std::bit_cast<float>(cells[i]);
}

// The values narrowed to floats into `out`; false when one is outside the
// float range or a NaN (what is in `out` then counts for nothing, and the
// floating-point flags are as they were before).
bool NarrowAll(const double *values, int n, uint32_t *out) {
  int i = 0;
  bool within = true;
#if defined(__SSE2__)
  const unsigned csr = _mm_getcsr();
  const __m128d high = _mm_set1_pd(kFloatMax), low = _mm_set1_pd(-kFloatMax);
  __m128d ok = _mm_castsi128_pd(_mm_set1_epi32(-1));
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_loadu_pd(values + i), b = _mm_loadu_pd(values + i + 2);
    ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(a, low), _mm_cmple_pd(a, high)));
    ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(b, low), _mm_cmple_pd(b, high)));
    const __m128 narrow = _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_castps_si128(narrow));
  }
  within = _mm_movemask_pd(ok) == 3;
#endif
  for (; i < n; ++i) {
    within &= values[i] >= -kFloatMax && values[i] <= kFloatMax;
    if (within) out[i] = std::bit_cast<uint32_t>(static_cast<float>(values[i]));
  }
#if defined(__SSE2__)
  if (!within && _mm_getcsr() != csr) _mm_setcsr(csr);
#endif
  return within;
}

// Marks n cells as numbers.
void MarkNumbers(uint8_t *kinds, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i number = _mm_set1_epi8(static_cast<char>(kCellNumber));
  for (; i + 16 <= n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i *>(kinds + i), number);
#endif
  for (; i < n; ++i) kinds[i] = kCellNumber;
}

// The cells of one run, a stretch of rows (those of one block) at a time:
// each source column's block and the destination's, taken again after
// whatever may have changed the store (a step's pumped messages, a report's
// host, a cell stored through SetCell). Numbers go straight into a
// destination block that exists, as SetCell would put them.
class ColumnRun {
 public:
  ColumnRun(WksDoc *doc, const int32_t *columns, double **slots, int32_t count, LONG destination)
      : doc_(doc), columns_(columns), slots_(slots), count_(count), destination_(destination) {}

  // The blocks of the stretch from `row`; its last row (at most `last`).
  LONG Fetch(LONG row, LONG last) {
    const int32_t block = row >> kBlockShift;
    missing = false;
    for (int32_t v = 0; v < count_; ++v) {
      const int32_t c = columns_[v];
      sources_[v] = c >= 0 && c < WKS_COLUMNS ? BlockOf(doc_->columns[c], block) : nullptr;
      if (c != kColumnRow && sources_[v] == nullptr) missing = true;  // no cells, or no column at all
    }
    target_ = BlockOf(doc_->columns[destination_], block);
    const LONG end = (static_cast<LONG>(block) << kBlockShift) + kBlockRows - 1;
    return end < last ? end : last;
  }
  // The row's values into the variables' slots; false when a source cell
  // is not a number.
  bool Load(LONG row) {
    const int s = row & (kBlockRows - 1);
    for (int32_t v = 0; v < count_; ++v) {
      if (columns_[v] == kColumnRow) {
        *slots_[v] = row + 1.0;
        continue;
      }
      if (sources_[v]->kinds[s] != kCellNumber) return false;
      float x;
      memcpy(&x, &sources_[v]->values[s], sizeof x);
      *slots_[v] = x;
    }
    return true;
  }
  // Stores a number without SetCell where it can; false when it cannot.
  bool Store(LONG row, float value) {
    const int s = row & (kBlockRows - 1);
    if (target_ == nullptr || (target_->kinds[s] & kCellText)) return false;
    memcpy(&target_->values[s], &value, sizeof value);
    target_->kinds[s] = kCellNumber;
    if (firstWritten_ < 0) firstWritten_ = row;
    lastWritten_ = row;
    return true;
  }
  // Evaluates rows first to last together and stores their results, the
  // slow ones through `slow` (after which the rows behind are taken again,
  // as the host may have changed them): the last row handled, or first - 1
  // when the formula cannot run so (nothing done). `stopped` when `slow`
  // said to stop.
  template <typename Slow>
  LONG Batch(ParseStruct *ps, LONG first, LONG last, Slow &slow, bool *stopped) {
    const int n = static_cast<int>(last - first + 1);
    const int base = first & (kBlockRows - 1);
    // Usually every source cell of the rows is a number; otherwise the
    // rows that have them are picked out.
    bool all = true;
    for (int32_t v = 0; v < count_ && all; ++v) {
      if (columns_[v] == kColumnRow) continue;
      const uint8_t *kinds = sources_[v]->kinds + base;
      uint8_t same = 1;
      for (int i = 0; i < n; ++i) same &= kinds[i] == kCellNumber;
      all = same != 0;
    }
    // The rows' numbers are written out only when they are not simply
    // first to last.
    int taken = n;
    if (!all) {
      uint8_t numbers[kBlockRows];
      for (int i = 0; i < n; ++i) numbers[i] = 1;
      for (int32_t v = 0; v < count_; ++v)
        if (columns_[v] != kColumnRow)
          for (int i = 0; i < n; ++i) numbers[i] &= sources_[v]->kinds[base + i] == kCellNumber;
      taken = 0;
      for (int i = 0; i < n; ++i)
        if (numbers[i]) rows_[taken++] = first + i;
      if (taken == 0) return last;
    }
    for (int32_t v = 0; v < count_; ++v) {
      double *in = inputs_[v];
      if (columns_[v] == kColumnRow) {
        if (all)
          for (int k = 0; k < n; ++k) in[k] = (first + k) + 1.0;
        else
          for (int k = 0; k < taken; ++k) in[k] = rows_[k] + 1.0;
      } else if (all) {
        WidenCells(sources_[v]->values + base, n, in);
      } else {
        const uint32_t *cells = sources_[v]->values;
        for (int k = 0; k < taken; ++k) in[k] = std::bit_cast<float>(cells[rows_[k] & (kBlockRows - 1)]);
      }
    }
    const double *inputs[kVariableMax];
    for (int32_t v = 0; v < count_; ++v) inputs[v] = inputs_[v];
    if (!EvaluateRows(ps, inputs, taken, results_)) return first - 1;
    // Numbers go straight into the block where it holds no text.
    CellBlock *const target = target_;
    if (all && target) {
      // Usually every result is a float and no text is in the way: the
      // stretch is stored in one go.
      uint8_t texts = 0;
      for (int i = 0; i < n; ++i) texts |= target->kinds[base + i] & kCellText;
      uint32_t narrow[kBatchRows];
      if (!texts && NarrowAll(results_, n, narrow)) {
        memcpy(target->values + base, narrow, sizeof(uint32_t) * static_cast<size_t>(n));
        MarkNumbers(target->kinds + base, n);
        if (firstWritten_ < 0) firstWritten_ = first;
        lastWritten_ = last;
        return last;
      }
    }
    if (all)
      for (int k = 0; k < n; ++k) rows_[k] = first + k;
    int k = 0;
    for (; target && k < taken; ++k) {
      const double result = results_[k];
      const int slot = rows_[k] & (kBlockRows - 1);
      if (!(result >= -kFloatMax && result <= kFloatMax) || (target->kinds[slot] & kCellText)) break;
      target->values[slot] = std::bit_cast<uint32_t>(static_cast<float>(result));
      target->kinds[slot] = kCellNumber;
    }
    if (k > 0) {
      if (firstWritten_ < 0) firstWritten_ = rows_[0];
      lastWritten_ = rows_[k - 1];
    }
    for (; k < taken; ++k) {
      double result = results_[k];
      if (result >= -kFloatMax && result <= kFloatMax && Store(rows_[k], static_cast<float>(result))) continue;
      *stopped = !slow(rows_[k], result);
      return rows_[k];
    }
    return last;
  }
  // The rows stored straight away enter the extents.
  void Flush() {
    if (firstWritten_ >= 0) NoteNumbersStored(firstWritten_, lastWritten_, destination_);
    firstWritten_ = lastWritten_ = -1;
  }

  bool missing = false;  // a source column has no block in the stretch

 private:
  WksDoc *doc_;
  const int32_t *columns_;
  double **slots_;
  int32_t count_;
  LONG destination_;
  const CellBlock *sources_[kVariableMax] = {};
  double inputs_[kVariableMax][kBatchRows];
  double results_[kBatchRows];
  LONG rows_[kBatchRows];
  CellBlock *target_ = nullptr;
  LONG firstWritten_ = -1, lastWritten_ = -1;
};

}  // namespace

PermMathMem *OpenPermMathMem() {
  auto *settings = static_cast<PermMathMem *>(LocalAlloc(LPTR, sizeof(PermMathMem)));
  if (settings == nullptr) {
    WKS_NO_MEMORY(kModule, "Internal - OpenPermMathMem");
    return nullptr;
  }
  CopyText(settings->formula, sizeof settings->formula, kDefaultFormula);
  return settings;
}

void ClosePermMathMem(PermMathMem *settings) {
  if (settings) LocalFree(settings);
}

LONG ParseDestination(const char *formula) {
  if (formula == nullptr) return -1;
  const char *p = formula;
  while (*p == ' ' || *p == '\t') ++p;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  if (!letter(*p)) return -1;
  LONG column = upper(*p++) - 'A';
  if (letter(*p)) column = (column + 1) * 26 + (upper(*p++) - 'A');
  while (*p == ' ' || *p == '\t') ++p;
  return *p == '=' ? column : -1;
}

INT_PTR CALLBACK TransformDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    KeepDialogContext(dialog);
  else
    UseDialogContext(dialog);
  PermMathMem *s = Settings();
  switch (message) {
    case WM_INITDIALOG:
      DefaultDialogProc(dialog, message, wParam, lParam);
      if (s == nullptr) {
        WKS_INTERNAL(kModule);
        CloseDialog(dialog, 0);
        return TRUE;
      }
      InitDialog(dialog, s);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (s && AcceptDialog(dialog, s)) CloseDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          CloseDialog(dialog, 0);
          return TRUE;
      }
      break;
    case WM_VSCROLL: {
      int spin = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      int field = spin == kFirstSpin ? kFirstField : spin == kLastSpin ? kLastField : 0;
      if (field) SpinLongField(dialog, field, LOWORD(wParam), 1, kTransformRowMax, kSpinStep);
      return TRUE;
    }
  }
  return DefaultDialogProc(dialog, message, wParam, lParam);
}

int TransformColumn(HWND owner, const char *formula, LONG firstRow, LONG lastRow, LONG destination) {
  if (formula == nullptr || firstRow < 1 || lastRow < firstRow || lastRow > kTransformRowMax || destination < 0 ||
      destination >= WKS_COLUMNS || gWks.currentDoc == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  if (ProgressBusy()) return 0;  // its structure is the running one's
  if (!ALLOCPARSE(nullptr)) return 0;
  double **slots = nullptr;
  int32_t *columns = nullptr;
  int32_t count = 0;
  if (!CompileExpression(formula, &slots, &columns, &count, nullptr)) {
    FreeParseStruct(nullptr);
    return 0;
  }
  WksDoc *doc = gWks.currentDoc;
  HWKS handle = doc->handle;
  const LONG first = firstRow - 1, last = lastRow - 1;
  if (BeginProgress(owner, int64_t{last} - first + 1, kStep, kOpTransform, kOpTransform) == kProgressRefused) {
    FreeParseStruct(nullptr);
    return 1;
  }
  ColumnRun run(doc, columns, slots, count, destination);
  int errors = 0, overflows = 0;
  bool cancelled = false, stopped = false;
  LONG countdown = kStep;
  ParseStruct *ps = CurrentParseStruct();
  // A result the block cannot take as it stands: an error, an overflow, or
  // a cell SetCell must make. False when the run must stop.
  auto storeSlowly = [&](LONG row, double result) {
    run.Flush();
    int stored;
    if (result >= -kFloatMax && result <= kFloatMax) {
      float value = static_cast<float>(result);
      stored = SetCell(row, destination, &value, WKS_NUMBER);
    } else {
      bool error = result == DBL_MAX || isnan(result);
      // A result that is not a number (0/0) is an error of the cell, but
      // no math error the user is told of.
      if (error && ps->mathError && ps->record.type == WKSE_INVALID) ps->mathError = 0;
      int &counted = error ? errors : overflows;
      if (++counted <= kReportsMax) {
        if (error)
          ReportMathError(row + 1, nullptr);
        else
          WKS_REPORT(kModule, ZRMSG_FAILURE, kIdOverflow, static_cast<int>(row + 1));
        // The host hears the report: it may have destroyed the document.
        if (DocFromHandle(handle) != doc || gWks.currentDoc != doc) return false;
      }
      stored = SetCell(row, destination, error ? "ERROR" : "OVERFLOW", WKS_TEXT);
    }
    if (!stored) {
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdAborting);
      return false;
    }
    run.Fetch(row, last);
    return true;
  };
  LONG oneByOne = -1;  // rows up to this one are evaluated alone
  const bool together = PlanRunsRows(ps);
  for (LONG row = first; row <= last && !cancelled && !stopped;) {
    const LONG end = run.Fetch(row, last);
    for (; row <= end; ++row) {
      if (--countdown == 0) {
        run.Flush();
        if (StepProgress(row - first, 0)) {
          cancelled = true;
          break;
        }
        countdown = kStep;
        run.Fetch(row, last);  // pumped messages may have changed the cells
        ps = CurrentParseStruct();
      }
      // Rows up to the next step or the end of the stretch.
      const LONG chunkEnd = end - row < countdown - 1 ? end : row + countdown - 1;
      if (run.missing) {
        // A source column has no cells here: every row is skipped.
        countdown -= chunkEnd - row;
        row = chunkEnd;
        continue;
      }
      if (together && row > oneByOne && chunkEnd > row) {
        // The rows together, when the formula is arithmetic alone.
        LONG done = run.Batch(ps, row, chunkEnd, storeSlowly, &stopped);
        if (done >= row) {
          countdown -= done - row;
          row = done;
          if (stopped) break;
          continue;
        }
        oneByOne = chunkEnd;
      }
      if (!run.Load(row)) continue;  // a text or empty cell: the row stays as it is
      double result = EvaluateParseStruct(ps);
      if (result >= -kFloatMax && result <= kFloatMax && run.Store(row, static_cast<float>(result))) continue;
      if (!storeSlowly(row, result)) {
        stopped = true;
        break;
      }
    }
    if (!stopped) run.Flush();
  }
  FreeParseStruct(nullptr);
  if (errors || overflows) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdSummary, errors, overflows);
  // A pumped message may have destroyed the document: nothing is left to redraw.
  if (DocFromHandle(handle) == doc) {
    CellRect cells = {destination, first, destination, last};
    RedrawDocument(doc, &cells, false, false);
  }
  EndProgress(owner);
  if (cancelled && !stopped) WKS_REPORT(kModule, ZRMSG_FAILURE, kIdAborting);
  return 1;
}

void TransformCommand(HWND owner) {
  if (ProgressBusy()) return;
  WksWnd *wnd = gWks.currentWnd;
  HWND window = wnd ? wnd->window : nullptr;
  if (RunDialog(gWks.module, owner, kTransformDialogId, TransformDlgProc) != 1) return;
  PermMathMem *s = Settings();
  if (s == nullptr || gWks.currentDoc == nullptr) return;
  // The settings may change while pumped messages run another Transform's
  // dialog: the run takes its own copy.
  char formula[sizeof s->formula];
  CopyText(formula, sizeof formula, s->formula);
  LONG firstRow = s->firstRow, lastRow = s->lastRow, destination = ParseDestination(formula);
  if (destination < 0 || destination >= WKS_COLUMNS) return;
  ShowWaitCursor(owner, TRUE);
  CellRect range = {destination, firstRow - 1, destination, lastRow - 1};
  BeginUndo(kUndoTransform, 1);
  LogBlock(&range, 0, &range);
  if (!EndUndoOrAsk(kModule)) {
    ShowWaitCursor(owner, FALSE);
    return;
  }
  TransformColumn(owner, formula, firstRow, lastRow, destination);
  if (WndFromWindow(window) == wnd && wnd) SetScrollBars(nullptr, wnd, false);
  ShowWaitCursor(owner, FALSE);
}
