// The dialog services: the host's notice around a modal dialog, numeric
// fields read with saturation, spin fields that wrap, grey dialogs.

#include <string.h>

#include <string>
#include <vector>

#include "commands/dialogs.h"
#include "tests/unit.h"

namespace {

// Runs the dialog helpers against a plain top-level window that plays the host's frame, with one
// edit control as its numeric field. The fixture points the instance at that window, so the
// notices around a modal dialog reach FrameProc, which appends their parameters here in order of
// arrival. The field tests write text into the control, call a helper by control id and read the
// result through Field. This vector is shared by the tests, so SetUp empties it, and a test clears
// it before counting a second pair.
std::vector<std::pair<WPARAM, LPARAM>> gNotices;

LRESULT CALLBACK FrameProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 3007) gNotices.emplace_back(wParam, lParam);
  return DefWindowProc(w, message, wParam, lParam);
}

INT_PTR CALLBACK EndAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) EndDialog(dialog, 7);
  return FALSE;
}

class Dialogs : public UnitSheet {
 public:
  void SetUp() override {
    UnitSheet::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = "DialogsFrame";
    // Runs for each test; once the class is registered, later calls fail without harm and
    // CreateWindow uses the existing class.
    RegisterClass(&wc);
    frame =
        CreateWindow("DialogsFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    // For a child window the menu argument is the control id, so the helpers find this field as
    // item 5 although the frame is no real dialog.
    field = CreateWindow("edit", "", WS_CHILD, 0, 0, 100, 20, frame, reinterpret_cast<HMENU>(INT_PTR{5}), wc.hInstance,
                         nullptr);
    doc->instance->frame = frame;
    gNotices.clear();
  }
  void TearDown() override {
    // Cleared before the window goes, so the instance does not keep a dead handle; destroying the
    // frame destroys the field with it.
    doc->instance->frame = nullptr;
    DestroyWindow(frame);
    UnitSheet::TearDown();
  }
  std::string Field() {
    char text[64] = "";
    GetWindowText(field, text, sizeof text);
    return text;
  }
  HWND frame = nullptr, field = nullptr;
};

TEST_F(Dialogs, RunDialogTellsTheHostAround) {
  // The id 4321 must come back as the first notice's wParam; the closing notice carries 0.
  INT_PTR result = RunDialog(GetModuleHandle(nullptr), frame, 4321, EndAtOnce);
  (void)result;  // no such template here: the notice pair is what counts
  ASSERT_EQ(gNotices.size(), 2u);
  EXPECT_EQ(gNotices[0], std::make_pair(WPARAM{4321}, LPARAM{0}));
  EXPECT_EQ(gNotices[1], std::make_pair(WPARAM{0}, LPARAM{0}));
  gNotices.clear();
  RunDialogParam(GetModuleHandle(nullptr), frame, 77, EndAtOnce, 5);  // to the owner given
  ASSERT_EQ(gNotices.size(), 2u);
  EXPECT_EQ(gNotices[0].first, 77u);
}

// Out-of-range numbers still count as numbers and stop at the LONG limits, while "12abc" yields
// its leading 12 but reports FALSE. Length matters too: 38 digits saturate, 39 are rejected with
// 0.
TEST_F(Dialogs, GetDlgItemLongSaturates) {
  struct Case {
    std::string text;
    LONG value;
    BOOL number;
  } cases[] = {
      {"", 0, FALSE},
      {"12", 12, TRUE},
      {" -7", -7, TRUE},
      {"+3 ", 3, TRUE},
      {"5000000000", 2147483647, TRUE},
      {"-5000000000", -2147483647 - 1, TRUE},
      {"2147483648", 2147483647, TRUE},
      {"abc", 0, FALSE},
      {"12abc", 12, FALSE},
      {"-", 0, FALSE},
      {std::string(38, '9'), 2147483647, TRUE},
      {std::string(39, '1'), 0, FALSE},
  };
  for (const Case &c : cases) {
    SetWindowText(field, c.text.c_str());
    // Neither TRUE nor FALSE, so the check below proves that the call wrote the flag.
    BOOL number = 2;
    EXPECT_EQ(GetDlgItemLong(frame, 5, &number), c.value) << c.text;
    EXPECT_EQ(number, c.number) << c.text;
  }
  SetDlgItemLong(frame, 5, -2147483647 - 1);
  EXPECT_EQ(Field(), "-2147483648");
}

// Direction 0 steps up and 1 down. A value outside the range becomes the nearer bound without a
// step, so 50 gives 10 either way; a value inside that steps past a bound goes to the opposite
// one, as 9 + 5 = 14 gives 1.
TEST_F(Dialogs, SpinFieldsClampThenWrap) {
  struct Case {
    int64_t value;
    int direction;
    LONG minimum, maximum, step, result;
  } cases[] = {
      {5, 0, 1, 10, 1, 6},
      {5, 1, 1, 10, 1, 4},
      {10, 0, 1, 10, 1, 1},
      {1, 1, 1, 10, 1, 10},
      {50, 0, 1, 10, 1, 10},
      {50, 1, 1, 10, 1, 10},
      {-3, 0, 1, 10, 1, 1},
      {9, 0, 1, 10, 5, 1},
      {65535, 0, 0, 65535, 1, 0},  // no 16-bit wrap to 0 by accident: the wrap is the rule's
      {65534, 0, 0, 65535, 1, 65535},
      {2147483647, 0, 0, 2147483647, 1, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SpinValue(c.value, c.direction, c.minimum, c.maximum, c.step), c.result) << c.value;

  SetWindowText(field, "7");
  SpinLongField(frame, 5, 0, 1, 10, 1);
  EXPECT_EQ(Field(), "8");
  SpinLongField(frame, 5, 2, 1, 10, 1);  // no direction
  EXPECT_EQ(Field(), "8");
  SetWindowText(field, "5000000000");
  SpinLongField(frame, 5, 1, 1, 100, 1);
  EXPECT_EQ(Field(), "100");
  SetWindowText(field, "65535");
  SpinWordField(frame, 5, 0, 0, 70000, 1);
  EXPECT_EQ(Field(), "65536");  // wide arithmetic
  SetWindowText(field, "C");
  SpinColumnField(frame, 5, 0, 0, 255, 1);
  EXPECT_EQ(Field(), "D");
  SetWindowText(field, "IV");
  // IV is column 255 counted from 0, the maximum here, so one step up wraps to column 0.
  SpinColumnField(frame, 5, 0, 0, 255, 1);
  EXPECT_EQ(Field(), "A");
  SetWindowText(field, "?");
  SpinColumnField(frame, 5, 1, 2, 255, 1);
  EXPECT_EQ(Field(), "C");  // no column: below the minimum
}

TEST_F(Dialogs, GreyDialogsByTheFlag) {
  HDC dc = GetDC(frame);
  doc->instance->greyDialogs = 0;
  EXPECT_EQ(DefaultDialogProc(frame, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), FALSE);
  doc->instance->greyDialogs = 1;
  INT_PTR grey = reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
  EXPECT_EQ(DefaultDialogProc(frame, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), 0), grey);
  EXPECT_EQ(DefaultDialogProc(frame, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), 0), grey);
  EXPECT_EQ(DefaultDialogProc(frame, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), grey);
  EXPECT_EQ(GetBkColor(dc) & 0xFFFFFF, RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  // Edit fields are left to the default colours even with the flag set.
  EXPECT_EQ(DefaultDialogProc(frame, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0), FALSE);
  EXPECT_EQ(DefaultDialogProc(frame, WM_COMMAND, 0, 0), FALSE);
  ReleaseDC(frame, dc);
  doc->instance->greyDialogs = 0;
}

}  // namespace
