// Progress of long operations: the percentages, the status dialog and its
// Cancel, pumping with and without input locking, and the running
// operation's state kept across what the pumped messages run.

#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "commands/progress.h"
#include "commands/sort.h"
#include "expr/expr.h"
#include "tests/unit.h"
#include "win/test.h"

namespace {

// A window of the test whose posted messages run a test's code.
struct ActionWindow {
  // Held in a function static because the window procedure is a plain callback without an object.
  // Every window of the class therefore shares one action and one list of seen messages.
  static std::function<void(UINT)> &Action() {
    static std::function<void(UINT)> action;
    return action;
  }
  static std::vector<UINT> &Seen() {
    static std::vector<UINT> seen;
    return seen;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      // BeginPaint validates the window. Without it Windows would keep producing WM_PAINT, and a
      // loop that pumps until the queue is empty would not finish.
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      Seen().push_back(message);
      return 0;
    }
    if (message >= WM_USER || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
        (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_TIMER)
      Seen().push_back(message);
    // Runs inside the dispatch, so a message posted before StepProgress executes the test's code
    // in the middle of that step. The message is recorded first, so it counts as seen whatever the
    // action does.
    if (message >= WM_USER && Action()) Action()(message);
    return DefWindowProc(w, message, wParam, lParam);
  }
  ActionWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "ProgressTestWindow";
    RegisterClass(&wc);
    window =
        CreateWindow("ProgressTestWindow", "main", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    // Creating a visible window can already deliver messages, so the list is emptied after the
    // creation and a test starts from nothing.
    Seen().clear();
    Action() = nullptr;
  }
  ~ActionWindow() {
    // The action usually captures a test's locals by reference, and the static outlives them; it
    // is dropped before the window is destroyed.
    Action() = nullptr;
    DestroyWindow(window);
  }
  HWND window;
};

// Fixture whose main window is a member, so it exists before SetUp hands it to the instance.
// TearDown releases input locking even when a test stopped early at a failed assertion, so the
// next test does not start locked.
class Progress : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    doc->instance->mainWindow = main.window;
  }
  void TearDown() override {
    SetInputLocking(false);
    UnitSheet::TearDown();
  }
  HWND Dialog() const { return doc->instance->statusDialog; }
  // Reads the text from the control itself, so the tests check what the dialog displays and not
  // what the library remembers having sent.
  std::string Shown() const {
    char text[256] = "";
    GetDlgItemText(Dialog(), kStatusTextId, text, sizeof text);
    return text;
  }
  ActionWindow main;
};

// Totals up to 32768 multiply first, larger ones divide the total by 100 first, both in whole
// numbers. 12345 of 50000 takes the second way: 50000 / 100 = 500 and 12345 / 500 = 24. The first
// way gives 16350 x 100 / 32768 = 49. A negative count or a zero total gives 0, and a finished run
// gives 100 although the rounded divisor is a little small.
TEST(ProgressPercent, FollowsTheTwoFormulas) {
  struct Case {
    int64_t done, total;
    int percent;
  } cases[] = {
      {12345, 50000, 24},  {1, 3, 33},
      {0, 50000, 0},       {16350, 32768, 49},  // done x 100 / total
      {16350, 32769, 50},                       // done / (total / 100): 16350 / 327
      {32768, 32768, 100}, {32769, 32769, 100},
      {99999, 99999, 100}, {int64_t{1} << 31, int64_t{1} << 32, 50},  // counts of a whole sheet
      {-5, 100, 0},        {5, 0, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST_F(Progress, AShortRunShowsOnlyTheWaitCursor) {
  int cursors = ZrTestCursorCount();
  // The total equals the third argument here and no dialog appears; the runs that expect one pass
  // a total above it.
  ASSERT_EQ(BeginProgress(main.window, 100, 100, kOpSort, kOpSortStep), kProgressCursor);
  ASSERT_GT(ZrTestCursorCount(), cursors);
  EXPECT_STREQ(ZrTestCursorName(ZrTestCursor(ZrTestCursorCount() - 1)), "IDC_WAIT");
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main.window));
  EXPECT_EQ(StepProgress(50, 0), 0);
  EXPECT_EQ(StepProgress(-1, 0), 0);
  EndProgress(main.window);
  // The most recent cursor set must no longer be the wait cursor, which shows that ending the run
  // put another in its place.
  EXPECT_STRNE(ZrTestCursorName(ZrTestCursor(ZrTestCursorCount() - 1)), "IDC_WAIT");
  EXPECT_FALSE(ProgressRunning(doc->instance));
  EXPECT_EQ(doc->instance->operationState, nullptr);
}

TEST_F(Progress, TheDialogShowsEachStepsPercentAndDisablesTheMainWindow) {
  ASSERT_EQ(BeginProgress(main.window, 50000, 1000, kOpStatistics, kOpStatistics), kProgressDialog);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr);
  char caption[64] = "";
  GetWindowText(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Status");
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(Shown(), "Computing Statistics");
  EXPECT_FALSE(IsWindowEnabled(main.window));
  // A step returns 0 to go on and 1 once the run is cancelled. Its percentage comes from the total
  // given to BeginProgress, here 50000.
  EXPECT_EQ(StepProgress(12345, 0), 0);
  EXPECT_EQ(Shown(), "Computing Statistics - 24%");
  // A count of -1 means the second argument holds what remains: 50000 - 25000 = 25000 done, which
  // is 50%.
  EXPECT_EQ(StepProgress(-1, 25000), 0);  // the total less what remains
  EXPECT_EQ(Shown(), "Computing Statistics - 50%");
  EXPECT_EQ(StepProgress(10, 0), 0);  // 0%: no suffix
  EXPECT_EQ(Shown(), "Computing Statistics");
  EndProgress(main.window);
  // The handle saved earlier is tested, since a cleared statusDialog alone would not show that the
  // window was destroyed.
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main.window));
  EXPECT_EQ(doc->instance->operationId, 0u);
  EXPECT_TRUE(host.Texts().empty());
}

TEST_F(Progress, TheSameTextTwiceDoesNotRepaintTheLine) {
  ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpTransform, kOpTransform), kProgressDialog);
  HWND line = GetDlgItem(Dialog(), kStatusTextId);
  StepProgress(500, 0);
  StepProgress(500, 0);  // the first step's paint has run by now
  int paints = ZrTestPaintCount(line);
  StepProgress(500, 0);
  EXPECT_EQ(ZrTestPaintCount(line), paints);
  StepProgress(600, 0);
  EXPECT_GT(ZrTestPaintCount(line), paints);
  EndProgress(main.window);
}

// Steps that show what the dialog shows already send nothing again; a line
// another caller showed meanwhile, or a new run's dialog, gets the step's
// line all the same.
TEST_F(Progress, EachStepShowsItsLineWhateverWasShownBetween) {
  std::string pumped;  // a line a pumped message shows in the dialog
  main.Action() = [&](UINT) { ShowStatusText(kStatusTextId, pumped.c_str(), 7); };
  // The second run opens a new dialog, so a line remembered from the first must not keep the same
  // text from being sent again.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpTransform, kOpTransform), kProgressDialog);
    EXPECT_EQ(Shown(), "Computing Transform");
    struct Step {
      int64_t done;
      const char *between;  // shown by a pumped message, or null
      const char *shown;
    } steps[] = {{500, nullptr, "Computing Transform - 50%"}, {500, nullptr, "Computing Transform - 50%"},
                 {505, "Elsewhere", "Elsewhere - 7%"},        {509, nullptr, "Computing Transform - 50%"},
                 {600, nullptr, "Computing Transform - 60%"}, {5, nullptr, "Computing Transform"},
                 {5, nullptr, "Computing Transform"}};
    for (const Step &step : steps) {
      if (step.between) {
        pumped = step.between;
        PostMessage(main.window, WM_USER + 1, 0, 0);
      }
      EXPECT_EQ(StepProgress(step.done, 0), 0);
      EXPECT_EQ(Shown(), step.shown) << "run " << run << " at " << step.done;
    }
    EndProgress(main.window);
  }
  main.Action() = nullptr;
}

TEST_F(Progress, MissingTextsArePercentDone) {
  // Both texts named by the run are hidden, so the opening line and the step's line each have to
  // fall back to "Percent done".
  ZrTestHideString(nullptr, kOpStatistics);
  ZrTestHideString(nullptr, kOpSortStep);
  ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpStatistics, kOpSortStep), kProgressDialog);
  EXPECT_EQ(Shown(), "Percent done");
  StepProgress(500, 0);
  EXPECT_EQ(Shown(), "Percent done - 50%");
  EndProgress(main.window);
  ZrTestShowStrings();
}

TEST_F(Progress, CancelByTheButtonOrByClosingHoldsUntilTheEnd) {
  for (int byClose = 0; byClose < 2; ++byClose) {
    ASSERT_EQ(BeginProgress(main.window, 1000, 100, kOpSort, kOpSortStep), kProgressDialog);
    HWND dialog = Dialog();
    EXPECT_EQ(StepProgress(100, 0), 0);
    if (byClose)
      PostMessage(dialog, WM_CLOSE, 0, 0);
    else
      EXPECT_TRUE(ZrTestClick(GetDlgItem(dialog, IDCANCEL)));
    // The click or posted close takes effect by the time this step returns. The dialog stays open
    // and later steps keep answering 1 until EndProgress, so a caller that misses one answer still
    // learns of the cancel.
    EXPECT_EQ(StepProgress(200, 0), 1) << byClose;
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(StepProgress(300, 0), 1);
    EndProgress(main.window);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(main.window));
  }
  // The next run starts uncancelled.
  ASSERT_EQ(BeginProgress(main.window, 1000, 100, kOpSort, kOpSortStep), kProgressDialog);
  EXPECT_EQ(StepProgress(100, 0), 0);
  EndProgress(main.window);
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

TEST_F(Progress, ReadingShowsTheFileNameBehindTheLastSlash) {
  ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpReading, kOpReading), kProgressDialog);
  EXPECT_EQ(Shown(), "Reading Data File");
  EXPECT_EQ(ShowReadingProgress("/home/user/data/run.txt", 500, 0), 0);
  EXPECT_EQ(Shown(), "Reading run.txt - 50%");
  // With 1000 remaining of 1000 nothing is done, so the line has no percentage; a name without a
  // slash is shown whole.
  EXPECT_EQ(ShowReadingProgress("plain.csv", -1, 1000), 0);
  EXPECT_EQ(Shown(), "Reading plain.csv");
  EndProgress(main.window);
}

TEST_F(Progress, PumpedMessagesLeaveTheRunningStateAsItWas) {
  // The sort's running state, a compiled column formula, the current window
  // and document: a pumped message evaluates an equation, compiles one,
  // makes another document current and asks for a run of its own.
  ASSERT_EQ(ALLOCPARSE(nullptr), 1);
  ASSERT_EQ(CompileExpression("C = A + B", nullptr, nullptr, nullptr, nullptr), 1);
  ParseStruct *current = CurrentParseStruct();
  HWKS other = wksCreate(kKey);
  WksDoc *otherDoc = DocFromHandle(other);
  // 37 and 300 share no factor, so the keys are the numbers 0 to 299 in scattered order and the
  // sort has real work to do. The state it leaves is what the snapshots below compare.
  for (LONG r = 0; r < 300; ++r) Set(r, 0, static_cast<float>((r * 37) % 300));
  ASSERT_EQ(SortRows(0, 300, CompareRows, SwapRows), 1);
  {
    DocContext other_(otherDoc);
    for (LONG r = 0; r < 20; ++r) Set(r, 0, static_cast<float>(20 - r));
  }
  int nested = 99;
  // Disturbs everything a run depends on: it sorts another document, compiles and evaluates
  // another equation, pushes a document and tries to start a second run. StepProgress has to undo
  // the effects on the running operation before it returns.
  main.Action() = [&](UINT) {
    {
      DocContext other_(otherDoc);
      SortRows(0, 20, CompareRows, SwapRows);
    }
    HWKSEQU equation = wksEquCreate("y = 2*x", "x y", nullptr, nullptr);
    double values[2] = {4, 0};
    wksEquEvaluate(equation, values);
    PushWksDoc(otherDoc);
    nested = BeginProgress(main.window, 1000, 10, kOpWriting, kOpWriting);
    SetWksContext(nullptr, otherDoc);  // left current on purpose
  };
  for (UINT operation : {kOpTransform, kOpSort}) {
    ASSERT_EQ(BeginProgress(main.window, 1000, 10, operation, operation), kProgressDialog);
    ASSERT_NE(doc->instance->operationState, nullptr);
    HWND dialog = Dialog();
    // The block's address and a byte copy of the sort state are taken before the message is
    // posted, to be compared after the step.
    void *block = doc->instance->operationState;
    std::vector<char> sortBefore(SortStateSize());
    SaveSortState(sortBefore.data());
    host.Clear();
    PostMessage(main.window, WM_USER + 1, 0, 0);
    EXPECT_EQ(StepProgress(500, 0), 0);
    // The nested run is refused with one failure message, and the outer run keeps its dialog,
    // state block and operation id.
    EXPECT_EQ(nested, kProgressRefused);
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.reports[0].flags, ZRMSG_FAILURE);
    EXPECT_EQ(Dialog(), dialog);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(doc->instance->operationState, block);
    EXPECT_EQ(doc->instance->operationId, operation);
    EXPECT_EQ(gWks.currentDoc, doc);
    if (operation == kOpTransform) {
      // The formula is current again and computes what it did.
      ASSERT_EQ(CurrentParseStruct(), current);
      // The formula adds its two variables, so 20 and 22 in their slots must give 42; an equation
      // left behind by the pumped message would not.
      ASSERT_EQ(current->variableCount, 2);
      *current->slots[0] = 20;
      *current->slots[1] = 22;
      EXPECT_EQ(GuardedEvaluate(), 42);
    } else {
      std::vector<char> sortAfter(SortStateSize());
      SaveSortState(sortAfter.data());
      EXPECT_EQ(sortBefore, sortAfter);
      SetParseStruct(nullptr);
    }
    EndProgress(main.window);
    while (gWks.docDepth > 1) PopWksDoc();
  }
  main.Action() = nullptr;
  FreeParseStruct(nullptr);
}

TEST_F(Progress, InputLockingDropsOnlyOtherWindowsInput) {
  // Same class as the main window, so its messages land in the same list of seen ones.
  HWND other = CreateWindow("ProgressTestWindow", "other", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                            GetModuleHandle(nullptr), nullptr);
  for (int locked = 0; locked < 2; ++locked) {
    ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpWriting, kOpWriting), kProgressDialog);
    // Pumps what creating the windows left in the queue, such as a first paint, so that the list
    // and paint count start clean.
    StepProgress(10, 0);
    SetInputLocking(locked != 0);
    ActionWindow::Seen().clear();
    int paints = ZrTestPaintCount(other);
    PostMessage(other, WM_LBUTTONDOWN, 0, 0);
    PostMessage(other, WM_KEYDOWN, 'A', 0);
    PostMessage(other, WM_USER + 7, 0, 0);
    InvalidateRect(other, nullptr, TRUE);  // a paint that only dispatching takes away
    EXPECT_EQ(StepProgress(100, 0), 0);
    std::vector<UINT> seen = ActionWindow::Seen();
    auto has = [&](UINT m) { return std::find(seen.begin(), seen.end(), m) != seen.end(); };
    // Mouse and keyboard messages for the other window arrive only while unlocked; the posted user
    // message and the paint must get through in both passes.
    EXPECT_EQ(has(WM_LBUTTONDOWN), !locked);
    EXPECT_EQ(has(WM_KEYDOWN), !locked);
    EXPECT_TRUE(has(WM_USER + 7));
    EXPECT_GT(ZrTestPaintCount(other), paints);
    // Cancel still works, and a quit is left for the host's loop.
    EXPECT_TRUE(ZrTestClick(GetDlgItem(Dialog(), IDCANCEL)));
    PostQuitMessage(3);
    EXPECT_EQ(StepProgress(200, 0), 1);
    MSG msg;
    // The step must leave WM_QUIT in the queue with its exit code. Removing it here also keeps it
    // from reaching the second pass.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << locked;
    EXPECT_EQ(msg.wParam, 3u);
    SetInputLocking(false);
    EndProgress(main.window);
  }
  DestroyWindow(other);
}

TEST_F(Progress, ADocumentDestroyedByAPumpedMessageEndsTheRunAsACancel) {
  // Destroys the document while its own run is pumping, so StepProgress returns to a run whose
  // target is gone.
  main.Action() = [&](UINT) {
    doc->locks = 0;
    wksDestroy(handle);
  };
  ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpStatistics, kOpStatistics), kProgressDialog);
  EXPECT_TRUE(ProgressTargetsLive());
  PostMessage(main.window, WM_USER + 1, 0, 0);
  // Answering 1 makes the operation stop as for a cancel, before it touches the destroyed document
  // again.
  EXPECT_EQ(StepProgress(100, 0), 1);
  EXPECT_FALSE(ProgressTargetsLive());
  EXPECT_EQ(gWks.currentDoc, nullptr);
  StepProgress(200, 0);
  int diagnostics = 0;
  for (const auto &r : host.Texts()) diagnostics += r.text == " zero pWksDoc ";
  EXPECT_EQ(diagnostics, 1);  // told once, however many messages the dialog gets
  EndProgress(nullptr);
  // The document no longer exists, so the instance is looked up by its key and not through doc.
  EXPECT_FALSE(ProgressRunning(record_.hostKey ? FindInstance(kKey) : nullptr));
  main.Action() = nullptr;
}

TEST_F(Progress, TheInstanceStaysWhileItsRunPumps) {
  // A value that differs from the expected 0, so the check also proves that the pumped message ran
  // wksDone.
  int done = -1;
  main.Action() = [&](UINT) { done = wksDone(kKey); };
  ASSERT_EQ(BeginProgress(main.window, 1000, 10, kOpSort, kOpSortStep), kProgressDialog);
  PostMessage(main.window, WM_USER + 1, 0, 0);
  StepProgress(100, 0);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(FindInstance(kKey), doc->instance);
  EndProgress(main.window);
  main.Action() = nullptr;
}

TEST_F(Progress, WithoutItsStateBlockARunGoesOnWithoutPumping) {
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  // The failed allocation of the state block downgrades the run to the wait cursor. Without a
  // saved state, pumped messages could overwrite the operation's data, so there is no dialog and
  // the step just answers 0.
  EXPECT_EQ(BeginProgress(main.window, 1000, 10, kOpTransform, kOpTransform), kProgressCursor);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
  ASSERT_FALSE(host.Texts().empty());
  EXPECT_EQ(host.Texts()[0].text, "Insufficient memory:  AllocOperationState");
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(StepProgress(500, 0), 0);
  EndProgress(main.window);
  EXPECT_FALSE(ProgressRunning(doc->instance));
  // Operations without state need no block.
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 1);
  // Under the same failure a statistics run still gets its dialog.
  EXPECT_EQ(BeginProgress(main.window, 1000, 10, kOpStatistics, kOpStatistics), kProgressDialog);
  ZrTestFailCalls(ZRTEST_FAIL_LOCAL, 0, 0);
  EndProgress(main.window);
}

}  // namespace
