// Painting a worksheet window's grid (640 x 480, 8 columns of numbers),
// and scrolling it by a row and by a page (the pixels moved, the uncovered
// strip painted), on documents whose used rows reach 10^3 and 10^8. At the
// end it prints each case's time over the same case at 10^3 rows (painting
// should not grow with the document), and a full repaint's time over each
// scroll's (a one-row scroll should be at least 5 times cheaper), and the
// same ratio from rounds of painting and of scrolling run in turn
// (in the thread's processor time, which the other processes of a shared
// machine do not lengthen: painting waits on nothing but the processor);
// and the growth from rounds in turn on the two documents, each round a
// repaint (or a one-row scroll) of each: both windows stand at the top of
// their documents, where the same 1000 rows of the same numbers are, so
// both paint the same cells and only the used rows beyond them differ.
// Every case is warm: the platform keeps the advances and glyph images of
// the grid's font from the first paint, and each case paints the same
// font at the same size (the first paint of a size, cold, is the text
// benchmarks' concern).
//
//   build-bench/bin/wks_grid_bench

#include <benchmark/benchmark.h>
#include <string.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "alternate.h"
#include "cells/cells.h"
#include "context.h"
#include "entries.h"
#include "grid/gridlayout.h"
#include "grid/gridpaint.h"
#include "tables.h"
#include "timekeeping.h"
#include "win/test.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

class View {
 public:
  explicit View(LONG lastRow) {
    static bool opened = false;
    if (!opened) {
      ZrTestSetFontDirectory("/usr/share/fonts/truetype/dejavu");
      WksInitRec record{};
      record.hostKey = 1;
      WKS_TABLE table{};
      WksInitEntry(&record, &table);
      opened = true;
    }
    handle_ = wksCreate(1);
    doc_ = DocFromHandle(handle_);
    PushWksDoc(doc_);
    for (LONG r = 0; r < 1000; ++r)
      for (LONG c = 0; c < 8; ++c) {
        float v = static_cast<float>(r * 8 + c) / 7.0f;
        SetCell(r, c, &v, WKS_NUMBER);
      }
    float last = 1;
    SetCell(lastRow - 1, 0, &last, WKS_NUMBER);
    dc_ = CreateCompatibleDC(nullptr);
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    bitmap_ = CreateCompatibleBitmap(display, kWidth, kHeight);
    DeleteDC(display);
    old_ = SelectObject(dc_, bitmap_);
    MeasureGridMetrics(dc_, gWks.metrics);
    memset(&wnd_, 0, sizeof wnd_);
    wnd_.doc = doc_;
    wnd_.rowHeight = GridRowHeight();
    wnd_.headerTop = wnd_.rowHeight;
    wnd_.indicatorWidth = 10 * GridCharWidth();
    wnd_.clientWidth = kWidth;
    wnd_.clientHeight = kHeight;
    LayoutGrid(wnd_, doc_->columns, GridCharWidth());
  }
  ~View() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    PopWksDoc();
    wksDestroy(handle_);
  }
  void PaintAll() {
    RECT all = {0, 0, kWidth, kHeight};
    PaintGrid(wnd_, dc_, all);
  }
  // What the window does for a scroll: plan it, move the pixels, paint the strip.
  void ScrollBy(int code, bool movePixels = true) {
    WksWnd after;
    ScrollPlan plan =
        PlanScroll(wnd_, doc_->columns, doc_->lastRow, kBarVertical, code, 1, false, GridCharWidth(), &after);
    wnd_.firstRow = plan.target;
    LayoutGrid(wnd_, doc_->columns, GridCharWidth());
    RECT strip = plan.area;
    if (plan.repaint) {
      PaintGrid(wnd_, dc_, strip);
    } else if (plan.shift != 0) {
      int dy = static_cast<int>(plan.shift);
      if (movePixels)
        BitBlt(dc_, plan.area.left, plan.area.top + (dy > 0 ? dy : 0), plan.area.right - plan.area.left,
               plan.area.bottom - plan.area.top - (dy > 0 ? dy : -dy), dc_, plan.area.left,
               plan.area.top + (dy > 0 ? 0 : -dy), SRCCOPY);
      if (dy < 0)
        strip.top = plan.area.bottom + dy;
      else
        strip.bottom = plan.area.top + dy;
      PaintGrid(wnd_, dc_, strip);
    }
  }
  void Top() {
    wnd_.firstRow = 0;
    LayoutGrid(wnd_, doc_->columns, GridCharWidth());
  }
  WksDoc *doc() const { return doc_; }

 private:
  HWKS handle_ = nullptr;
  WksDoc *doc_ = nullptr;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  WksWnd wnd_;
};

void Paint(benchmark::State &state) {
  View view(static_cast<LONG>(state.range(0)));
  for (auto _ : state) view.PaintAll();
}

void ScrollRow(benchmark::State &state) {
  View view(static_cast<LONG>(state.range(0)));
  view.PaintAll();
  int i = 0;
  for (auto _ : state) {
    view.ScrollBy(kScrollLineDown);
    if (++i % 900 == 0) view.Top();  // stay within the filled rows
  }
}

void ScrollPage(benchmark::State &state) {
  View view(static_cast<LONG>(state.range(0)));
  view.PaintAll();
  int i = 0;
  for (auto _ : state) {
    view.ScrollBy(kScrollPageDown);
    if (++i % 35 == 0) view.Top();
  }
}

// The grid's own part of a one-row scroll: the plan and the strip, without
// the stand-in's pixel move (a memmove of the rows).
void ScrollRowStrip(benchmark::State &state) {
  View view(static_cast<LONG>(state.range(0)));
  view.PaintAll();
  int i = 0;
  for (auto _ : state) {
    view.ScrollBy(kScrollLineDown, false);
    if (++i % 900 == 0) view.Top();
  }
}

BENCHMARK(Paint)->Name("Paint/warm")->Arg(1000)->Arg(100000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollRow)->Name("ScrollRow/warm")->Arg(1000)->Arg(100000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollPage)->Name("ScrollPage/warm")->Arg(1000)->Arg(100000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollRowStrip)->Name("ScrollRowStrip/warm")->Arg(1000)->Arg(100000000)->Unit(benchmark::kMicrosecond);

class RatioReporter : public TimeKeepingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    printf(
        "\nEach case (warm) at 10^8 rows over the same at 10^3, from the separate runs above (1 is as fast; the "
        "rounds in turn below are the measure):\n");
    for (const char *name : {"Paint", "ScrollRow", "ScrollPage", "ScrollRowStrip"}) {
      double small = Time(std::string(name) + "/warm/1000"), large = Time(std::string(name) + "/warm/100000000");
      printf("  %-12s %.2f\n", name, small > 0 ? large / small : 0);
    }
    printf("A full repaint over a scroll, warm, from the separate runs (higher is cheaper scrolling):\n");
    for (const char *rows : {"1000", "100000000"}) {
      auto time = [this, rows](const char *name) { return Time(std::string(name) + "/warm/" + rows); };
      double paint = time("Paint"), row = time("ScrollRow"), page = time("ScrollPage"), strip = time("ScrollRowStrip");
      printf("  rows %-10s row %.2f  page %.2f  row without the pixel move %.2f\n", rows, row > 0 ? paint / row : 0,
             page > 0 ? paint / page : 0, strip > 0 ? paint / strip : 0);
    }
  }
};

// Full repaints and one-row scrolls in turn, `reps` of each a round: the
// repaint's time over the scroll's.
void PrintAlternated(LONG rows) {
  View view(rows);
  view.PaintAll();
  constexpr int reps = 20;
  int scrolled = 0;
  const AlternatedRatio r = AlternatePrepared(
      31, [](int) {},
      [&](int) {
        for (int i = 0; i < reps; ++i) view.PaintAll();
      },
      [&](int) {
        for (int i = 0; i < reps; ++i) {
          view.ScrollBy(kScrollLineDown);
          if (++scrolled % 900 == 0) view.Top();
        }
      },
      std::true_type{});
  printf(
      "alternated full repaint / one-row scroll, warm, rows %ld, processor time (goal: at least 5): %.2f (quartiles "
      "%.2f-%.2f)\n",
      static_cast<long>(rows), r.median, r.low, r.high);
}

// Repaints (or one-row scrolls), `reps` a round, of the window on the
// document of 10^8 used rows and of the one on 10^3 in turn, each with its
// document current: the first's time over the second's.
void PrintAlternatedGrowth() {
  View small(1000);
  View large(100000000);
  constexpr int reps = 20;
  for (bool scroll : {false, true}) {
    int scrolled[2] = {0, 0};
    auto turn = [&](View &view, int &count) {
      DocContext current(view.doc());
      for (int i = 0; i < reps; ++i) {
        if (!scroll) {
          view.PaintAll();
          continue;
        }
        view.ScrollBy(kScrollLineDown);
        if (++count % 900 == 0) view.Top();
      }
    };
    for (View *view : {&small, &large}) {
      DocContext current(view->doc());
      view->Top();
      view->PaintAll();
    }
    const AlternatedRatio r = AlternatePrepared(
        31, [](int) {}, [&](int) { turn(large, scrolled[1]); }, [&](int) { turn(small, scrolled[0]); },
        std::true_type{});
    printf("alternated %s, warm, rows 10^8 over rows 10^3, processor time (flat is 1): %.2f (quartiles %.2f-%.2f)\n",
           scroll ? "one-row scroll" : "full repaint", r.median, r.low, r.high);
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (LONG rows : {1000L, 100000000L}) PrintAlternated(rows);
  PrintAlternatedGrowth();
  benchmark::Shutdown();
  return 0;
}
