// Dialogs from templates: modeless and modal, the scripted user, the dialog
// keyboard, dialog units, and the standard controls as dialogs use them.

#include <string>
#include <vector>

#include "user_support.h"

using namespace usertest;

namespace {

// The ids join template, procedure and tests. The two radio ids must stay adjacent and in this
// order, because CheckRadioButton below takes them as a range, from kRadio1 to kRadio2.
enum {
  kName = 100,
  kNumber = 101,
  kCheck = 102,
  kRadio1 = 103,
  kRadio2 = 104,
  kList = 105,
  kCombo = 106,
  kApply = 107,
  kNotes = 108
};

// The order of the rows is the tab order, and the keyboard tests depend on it: Name is the first
// tab stop and Cancel the last, so Shift+Tab from Name wraps to Cancel. WS_GROUP on One opens the
// radio group and WS_GROUP on the list box closes it; without the second, the group would run on
// into the controls that follow. Positions and sizes are in dialog units, not pixels.
const ZrDialogItem kItems[] = {
    {"STATIC", "&Name:", 0xFFFF, WS_VISIBLE, 0, 4, 4, 40, 8},
    {"EDIT", "", kName, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 48, 4, 80, 12},
    {"EDIT", "", kNumber, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 0, 48, 20, 40, 12},
    {"BUTTON", "&Check", kCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 36, 60, 10},
    {"BUTTON", "One", kRadio1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 4, 50, 60, 10},
    {"BUTTON", "Two", kRadio2, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 62, 60, 10},
    {"LISTBOX", "", kList, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | LBS_NOTIFY, 0, 70, 36, 60, 40},
    {"COMBOBOX", "", kCombo, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 136, 36, 60, 40},
    {"EDIT", "", kNotes, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, 0, 136, 4, 60, 24},
    {"BUTTON", "Apply", kApply, WS_VISIBLE | WS_TABSTOP, 0, 70, 80, 40, 14},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 116, 80, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 160, 80, 40, 14},
};
// Without DS_SETFONT the dialog is laid out in units of the system font; the font tests copy this
// template and add the style. WS_VISIBLE is left out as well, so a modeless dialog stays hidden
// until ShowWindow. ExpectLayout repeats the size 200 x 100 as literals, so a change here has to
// be made there too.
const ZrDialogTemplate kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                  0,
                                  10,
                                  10,
                                  200,
                                  100,
                                  "Options",
                                  nullptr,
                                  nullptr,
                                  0,
                                  kItems,
                                  sizeof kItems / sizeof kItems[0]};

// What OptionsProc reports and, in the two flags, how it is to behave. A flag must be set before
// the dialog is created, since endInInit is read during WM_INITDIALOG.
struct Seen {
  LPARAM initParam = 0;
  std::vector<std::pair<int, int>> commands;  // id, notification
  std::string nameOnOk;
  bool ignoreCancel = false;
  bool endInInit = false;
};
// Global because the procedure has no other channel to the test: its one parameter, the LPARAM of
// WM_INITDIALOG, is itself under test.
Seen gSeen;

// Serves modal and modeless dialogs alike. It fills the list and the combo on init, records each
// WM_COMMAND, and ends the dialog on OK or Cancel.
INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gSeen.initParam = lParam;
      SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
      SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"));
      SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("red"));
      SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("green"));
      // EditControls relies on this limit of 8: ten typed digits are cut to eight. Names typed by
      // the other tests, such as "Grace", have to fit in it.
      SendDlgItemMessage(dialog, kName, EM_LIMITTEXT, 8, 0);
      // Ends the dialog before it has run; 42 is a value that no button here gives, so the caller
      // can tell where the result came from.
      if (gSeen.endInInit) EndDialog(dialog, 42);
      return TRUE;
    case WM_COMMAND: {
      // Recorded before the command is acted on, so a Cancel that ignoreCancel discards still
      // shows up in Saw.
      gSeen.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
      if (LOWORD(wParam) == IDOK) {
        char text[64];
        // The text has to be fetched here, before EndDialog: once a modal call has returned, its
        // controls are gone and the test can read only this copy.
        GetDlgItemText(dialog, kName, text, sizeof text);
        gSeen.nameOnOk = text;
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL && !gSeen.ignoreCancel) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Tells whether the pair occurred at all, not how often or in what order. Entries pile up over a
// whole test, so clear gSeen.commands before a step whose notifications are to be judged alone.
bool Saw(int id, int code) {
  for (auto &c : gSeen.commands)
    if (c.first == id && c.second == code) return true;
  return false;
}

class Dialogs : public UserTest {
 protected:
  // A fresh Seen for each test: commands left from an earlier one would satisfy Saw, and a flag
  // left on would change how the next dialog ends.
  void SetUp() override {
    UserTest::SetUp();
    gSeen = Seen{};
  }
  // Returns only when the dialog has ended, with the value given to EndDialog. Script steps must
  // therefore be queued before the call. The default parameter is compared with gSeen.initParam in
  // the scripted test.
  INT_PTR Modal(HWND owner = nullptr, LPARAM param = 0x5150) {
    return DialogBoxIndirectParam(Module(), &kDialog, owner, OptionsProc, param);
  }
};

TEST_F(Dialogs, AModelessDialogGetsItsParameterAndTheUsersActions) {
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 1234);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gSeen.initParam, 1234);
  EXPECT_FALSE(IsWindowVisible(d));  // the template has no WS_VISIBLE
  // The first tab stop has the focus after WM_INITDIALOG answered TRUE.
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kName));
  ShowWindow(d, SW_SHOW);
  // Acts as the user would, so the edit control notifies its parent with EN_CHANGE.
  ASSERT_TRUE(ZrTestSetText(GetDlgItem(d, kName), "Ada"));
  EXPECT_TRUE(Saw(kName, EN_CHANGE));
  ASSERT_TRUE(ZrTestClick(GetDlgItem(d, kApply)));
  EXPECT_TRUE(Saw(kApply, BN_CLICKED));
  char text[16];
  GetDlgItemText(d, kName, text, sizeof text);
  EXPECT_STREQ(text, "Ada");
  EXPECT_EQ(GetWindowLongPtr(d, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(OptionsProc));
  DestroyWindow(d);
  EXPECT_EQ(ZrTestDialogCount(), 0);  // only modal dialogs are recorded
}

// ZrTestScriptDialog starts a script for the dialog with that caption, and the steps queued after
// it belong to that script. Here the name is typed first, so that OptionsProc finds "Grace" when
// the click on OK arrives.
TEST_F(Dialogs, AScriptedModalDialogTypesAndPresses) {
  ZrTestScriptDialog("Options");
  ZrTestScriptSetText(kName, "Grace");
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(Modal(), IDOK);
  EXPECT_EQ(gSeen.initParam, 0x5150);
  EXPECT_EQ(gSeen.nameOnOk, "Grace");
  ASSERT_EQ(ZrTestDialogCount(), 1);
  EXPECT_TRUE(ZrTestDialog(0)->scripted);
  EXPECT_FALSE(ZrTestDialog(0)->dry);
  EXPECT_STREQ(ZrTestDialog(0)->caption, "Options");
  EXPECT_EQ(ZrTestScriptErrorCount(), 0);
}

// With no script to follow, the dialog gets a Cancel command and is recorded as dry, which keeps a
// test from waiting for a user who never comes.
TEST_F(Dialogs, AModalDialogWithoutAScriptIsCancelledAndRecorded) {
  EXPECT_EQ(Modal(), IDCANCEL);
  EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
  ASSERT_EQ(ZrTestDialogCount(), 1);
  EXPECT_TRUE(ZrTestDialog(0)->dry);
  EXPECT_FALSE(ZrTestDialog(0)->scripted);
  EXPECT_EQ(ZrTestDialog(0)->result, IDCANCEL);
  // A procedure that ignores Cancel is ended all the same.
  gSeen.ignoreCancel = true;
  EXPECT_EQ(Modal(), IDCANCEL);
  // A script that names another dialog is kept for it.
  ZrTestScriptDialog("Other");
  // If this step were wrongly applied to the "Options" dialog, the next call would return IDOK
  // instead of IDCANCEL.
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(Modal(), IDCANCEL);
  // Records accumulate over the test, so index 2 is the third Modal call.
  EXPECT_FALSE(ZrTestDialog(2)->scripted);
}

TEST_F(Dialogs, TheOwnerIsDisabledWhileTheDialogRuns) {
  HWND owner = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Static because a lambda that is passed as a plain function pointer cannot capture locals.
  static BOOL ownerEnabledInside;
  static HWND ownerSeen;
  ownerSeen = owner;
  ZrTestScriptDialog(nullptr);
  ZrTestScriptCall(
      [](HWND dialog, void *) {
        ownerEnabledInside = IsWindowEnabled(ownerSeen);
        EXPECT_EQ(GetParent(dialog), ownerSeen);
      },
      nullptr);
  ZrTestScriptClick(IDOK);
  // The window handed to Modal is a second one made from owner, not owner itself. The checks still
  // expect owner to be the dialog's parent, to be disabled while the dialog runs, and to be
  // enabled and active again afterwards.
  EXPECT_EQ(Modal(MakeWindow(owner, WS_VISIBLE, 0, 0, 10, 10, 3)), IDOK);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(Dialogs, EndingInInitReturnsAtOnce) {
  gSeen.endInInit = true;
  EXPECT_EQ(Modal(), 42);
  EXPECT_EQ(ZrTestDialog(0)->result, 42);
  // Not dry, although no script was queued: the procedure ended the dialog itself, so no Cancel
  // had to be supplied.
  EXPECT_FALSE(ZrTestDialog(0)->dry);
  // A missing template is reported differently by the two calls: -1 from the modal one, whose
  // result is a number, and a null handle from the modeless one.
  EXPECT_EQ(DialogBoxParam(Module(), "NoSuchTemplate", nullptr, OptionsProc, 0), -1);
  EXPECT_EQ(CreateDialogParam(Module(), MAKEINTRESOURCE(77), nullptr, OptionsProc, 0), nullptr);
}

TEST_F(Dialogs, TheDialogKeyboard) {
  static std::vector<int> focusIds;
  // The vector is static and would keep the ids of an earlier run of this test in the same
  // process.
  focusIds.clear();
  // Queued between the keys, it notes the id of the focused control after each one. Expected are
  // Name at the start, Number after Tab, Name after Shift+Tab, then Cancel, as going back from the
  // first tab stop wraps to the last.
  auto note = [](HWND, void *) { focusIds.push_back(GetDlgCtrlID(GetFocus())); };
  ZrTestScriptDialog(nullptr);
  ZrTestScriptCall(note, nullptr);
  ZrTestScriptKey(0, VK_TAB, 0);
  ZrTestScriptCall(note, nullptr);
  ZrTestScriptKey(0, VK_TAB, MK_SHIFT);
  ZrTestScriptCall(note, nullptr);
  ZrTestScriptKey(0, VK_TAB, MK_SHIFT);
  ZrTestScriptCall(note, nullptr);
  ZrTestScriptCall([](HWND d, void *) { SetFocus(GetDlgItem(d, kNotes)); }, nullptr);
  ZrTestScriptKey(0, VK_RETURN, 0);  // on a multi-line edit without ES_WANTRETURN: the default button
  EXPECT_EQ(Modal(), IDOK);
  EXPECT_EQ(focusIds, (std::vector<int>{kName, kNumber, kName, IDCANCEL}));

  ZrTestScriptDialog(nullptr);
  ZrTestScriptKey(kName, VK_ESCAPE, 0);
  // The first dialog's commands are dropped, so the Cancel looked for below can come only from the
  // second one.
  gSeen.commands.clear();
  EXPECT_EQ(Modal(), IDCANCEL);
  // Escape came from the script, so this Cancel does not count as one supplied for want of a
  // script.
  EXPECT_FALSE(ZrTestDialog(1)->dry);
  EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
}

TEST_F(Dialogs, ButtonsChecksAndRadioGroups) {
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  ShowWindow(d, SW_SHOW);
  // BS_AUTOCHECKBOX toggles by itself: the first click checks and the second unchecks, with no
  // help from the procedure.
  ZrTestClick(GetDlgItem(d, kCheck));
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), static_cast<UINT>(BST_CHECKED));
  ZrTestClick(GetDlgItem(d, kCheck));
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), static_cast<UINT>(BST_UNCHECKED));
  // One is clicked first so that there is a mark to lose: clicking Two must clear it, because both
  // are auto radio buttons of the same group.
  ZrTestClick(GetDlgItem(d, kRadio1));
  ZrTestClick(GetDlgItem(d, kRadio2));
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio1), 0u);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio2), 1u);
  // Sets the state by id range without a click, and so checks the way back from Two to One.
  CheckRadioButton(d, kRadio1, kRadio2, kRadio1);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio1), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, kRadio2), 0u);
  EXPECT_TRUE(Saw(kRadio2, BN_CLICKED));
  // A disabled button cannot be clicked: refused and recorded.
  gSeen.commands.clear();
  EnableWindow(GetDlgItem(d, kApply), FALSE);
  // The single refused click raises both counters, script errors and refused input, to 1.
  EXPECT_FALSE(ZrTestClick(GetDlgItem(d, kApply)));
  EXPECT_FALSE(Saw(kApply, BN_CLICKED));
  EXPECT_EQ(ZrTestScriptErrorCount(), 1);
  EXPECT_EQ(ZrTestRefusedInputCount(), 1);
  // The default button.
  EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  SendMessage(d, DM_SETDEFID, kApply, 0);
  EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), kApply);
  // Apply has taken over as the default, so OK must no longer describe itself as a default push
  // button; otherwise the dialog would show two.
  EXPECT_EQ(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
  DestroyWindow(d);
}

TEST_F(Dialogs, EditControls) {
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  ShowWindow(d, SW_SHOW);
  HWND name = GetDlgItem(d, kName), number = GetDlgItem(d, kNumber), notes = GetDlgItem(d, kNotes);
  gSeen.commands.clear();
  // Name has had the focus since WM_INITDIALOG, so this one call yields both notifications: the
  // loss from Name and the gain for Number.
  SetFocus(number);
  EXPECT_TRUE(Saw(kName, EN_KILLFOCUS));
  EXPECT_TRUE(Saw(kNumber, EN_SETFOCUS));
  ZrTestSetText(name, "0123456789");  // the limit is 8
  char text[32];
  GetDlgItemText(d, kName, text, sizeof text);
  EXPECT_STREQ(text, "01234567");
  EXPECT_TRUE(Saw(kName, EN_MAXTEXT));
  // Taken after the overlong name was typed, so that the difference below counts just the beep for
  // the refused "x".
  int beeps = ZrTestBeepCount();
  ZrTestSetText(number, "4x2");  // digits only
  GetDlgItemText(d, kNumber, text, sizeof text);
  EXPECT_STREQ(text, "42");
  EXPECT_EQ(ZrTestBeepCount(), beeps + 1);
  // Selection and replacement.
  SendMessage(name, EM_SETSEL, 2, 4);
  DWORD a = 0, b = 0;
  SendMessage(name, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 4u);
  SendMessage(name, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("ab"));
  GetWindowText(name, text, sizeof text);
  EXPECT_STREQ(text, "01ab4567");
  EXPECT_TRUE(SendMessage(name, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessage(name, EM_UNDO, 0, 0));
  GetWindowText(name, text, sizeof text);
  EXPECT_STREQ(text, "01234567");
  // WM_SETTEXT reports a change for a single-line control only.
  gSeen.commands.clear();
  SetWindowText(name, "x");
  SetWindowText(notes, "one\r\ntwo\r\nthree");
  EXPECT_TRUE(Saw(kName, EN_CHANGE));
  EXPECT_FALSE(Saw(kNotes, EN_CHANGE));
  EXPECT_EQ(SendMessage(notes, EM_GETLINECOUNT, 0, 0), 3);
  // Each line break counts as two characters: 3 + 2 + 3 + 2 = 10, where "three" starts.
  // EM_LINEINDEX takes a line number, whereas EM_LINELENGTH below takes a character index: 5 is
  // the "t" of "two", a line of length 3.
  EXPECT_EQ(SendMessage(notes, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessage(notes, EM_LINELENGTH, 5, 0), 3);
  // EM_GETLINE reads the buffer's size from its first WORD, and it adds no terminator, so the
  // string is built from the returned count.
  char line[16];
  *reinterpret_cast<WORD *>(line) = sizeof line;
  LRESULT n = SendMessage(notes, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, static_cast<size_t>(n)), "three");
  // Typing Enter in a multi-line control outside a dialog's keyboard makes a line.
  SetFocus(notes);
  SendMessage(notes, EM_SETSEL, 3, 3);
  // The break goes in behind "one" as two characters: the text grows from 15 to 17 and the lines
  // from 3 to 4. The 17 is what the read-only check expects to find unchanged.
  SendMessage(notes, WM_CHAR, '\r', 0);
  EXPECT_EQ(SendMessage(notes, EM_GETLINECOUNT, 0, 0), 4);
  SendMessage(notes, EM_SETREADONLY, TRUE, 0);
  EXPECT_TRUE(ZrTestSetText(notes, "zzz"));
  EXPECT_EQ(GetWindowTextLength(notes), 17);  // read-only: unchanged
  DestroyWindow(d);
}

TEST_F(Dialogs, DialogItemNumbers) {
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  // The cases sit at the edges of the ranges: 4294967295 is the largest unsigned value and one
  // more fails, while 2147483648 is one too many for a signed number. A minus sign is accepted
  // only when isSigned is set. A failure gives the value 0, so just the flag tells it from a real
  // zero.
  struct Case {
    const char *text;
    BOOL isSigned;
    BOOL ok;
    UINT value;
  } cases[] = {{"42", FALSE, TRUE, 42},         {" -17 ", TRUE, TRUE, static_cast<UINT>(-17)},
               {"-17", FALSE, FALSE, 0},        {"4294967295", FALSE, TRUE, 4294967295u},
               {"4294967296", FALSE, FALSE, 0}, {"2147483648", TRUE, FALSE, 0},
               {"12abc", FALSE, FALSE, 0},      {"", FALSE, FALSE, 0}};
  for (const Case &c : cases) {
    // The limit of 8 set on this control holds for typing, not for text set by the program, so the
    // ten-digit cases arrive whole.
    SetDlgItemText(d, kName, c.text);
    // Neither TRUE nor FALSE, so a call that leaves the flag untouched fails the comparison.
    BOOL ok = 2;
    UINT v = GetDlgItemInt(d, kName, &ok, c.isSigned);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  SetDlgItemInt(d, kName, static_cast<UINT>(-5), TRUE);
  char text[16];
  GetDlgItemText(d, kName, text, sizeof text);
  EXPECT_STREQ(text, "-5");
  BOOL ok;
  GetDlgItemInt(d, 9999, &ok, FALSE);
  EXPECT_FALSE(ok);
  // The whole text counts, however long: what follows the number far
  // behind it still makes it no number, and blanks before it are skipped.
  const std::string blanks(100, ' ');
  // The texts are 101 or 102 characters long, so reading just a leading part would take the first
  // for a plain 5 and miss the 7 in the second.
  struct Long {
    std::string text;
    BOOL ok;
    UINT value;
  } longer[] = {{"5" + blanks + "x", FALSE, 0}, {blanks + "7", TRUE, 7}, {"8" + blanks, TRUE, 8}};
  for (const Long &c : longer) {
    SetDlgItemText(d, kNotes, c.text.c_str());
    // Makes sure that the control holds the complete text; had it been cut, the results below
    // would prove nothing.
    ASSERT_EQ(GetWindowTextLength(GetDlgItem(d, kNotes)), static_cast<int>(c.text.size()));
    ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, kNotes, &ok, TRUE), c.value) << c.text.size();
    EXPECT_EQ(ok, c.ok) << c.text.size();
  }
  DestroyWindow(d);
}

TEST_F(Dialogs, ListsAndCombos) {
  ZrTestScriptDialog(nullptr);
  ZrTestScriptSelect(kList, 1);
  // Moves the selection from "beta" back to "alpha", which is why listSel is 0 in the end.
  ZrTestScriptDoubleClick(kList, 0);
  ZrTestScriptSelect(kCombo, 1);
  // Refused and counted as the one script error below; the script carries on and the combo keeps
  // "green".
  ZrTestScriptSetText(kCombo, "blue");  // a drop-down list has no edit field
  static LRESULT listSel, comboSel;
  static char comboText[16];
  // The controls must be read while the dialog exists, hence a step before the click on OK, with
  // static variables to carry the results out.
  ZrTestScriptCall(
      [](HWND d, void *) {
        listSel = SendDlgItemMessage(d, kList, LB_GETCURSEL, 0, 0);
        comboSel = SendDlgItemMessage(d, kCombo, CB_GETCURSEL, 0, 0);
        GetDlgItemText(d, kCombo, comboText, sizeof comboText);
      },
      nullptr);
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(Modal(), IDOK);
  EXPECT_EQ(listSel, 0);
  EXPECT_EQ(comboSel, 1);
  EXPECT_STREQ(comboText, "green");
  EXPECT_TRUE(Saw(kList, LBN_SELCHANGE));
  EXPECT_TRUE(Saw(kList, LBN_DBLCLK));
  EXPECT_TRUE(Saw(kCombo, CBN_DROPDOWN));
  EXPECT_TRUE(Saw(kCombo, CBN_SELCHANGE));
  EXPECT_TRUE(Saw(kCombo, CBN_CLOSEUP));
  EXPECT_EQ(ZrTestScriptErrorCount(), 1);

  // Programmatic changes do not notify; sorted lists and searches.
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  gSeen.commands.clear();
  HWND combo = GetDlgItem(d, kCombo);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 0, 0), 0);
  EXPECT_FALSE(Saw(kCombo, CBN_SELCHANGE));
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 9, 0), CB_ERR);
  // Starting at -1 searches from the first entry. Case is ignored, so "GREEN" finds "green" at
  // index 1.
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("GREEN")), 1);
  EXPECT_EQ(SendMessage(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("nothing")), CB_ERR);
  HWND sorted = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT, 0, 0, 50, 50, d, nullptr, nullptr, nullptr);
  // Added out of order; LBS_SORT arranges them as Apple, fig, pear, so index 0 is "Apple" and the
  // prefix "P" finds "pear" at index 2.
  for (const char *s : {"pear", "Apple", "fig"}) SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  char text[16];
  SendMessage(sorted, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Apple");
  EXPECT_EQ(SendMessage(sorted, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("P")), 2);
  EXPECT_EQ(SendMessage(sorted, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);
  // LB_ERR is the normal answer here: an index of -1 clears the selection, and the message reports
  // that with the same value as an error.
  EXPECT_EQ(SendMessage(sorted, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
  DestroyWindow(d);
}

// Base units as Windows derives them from a font: the 52 Latin letters'
// extent / 52, rounded, and the character height.
POINT UnitsOf(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  SIZE letters;
  GetTextMetrics(dc, &tm);
  GetTextExtentPoint(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  // The font must not stay selected in the DC when that is deleted, so the old one is put back
  // first.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Adding half of 52 rounds to nearest: 500 pixels give 526 / 52 = 10, where plain division would
  // give 9.
  return POINT{(letters.cx + 26) / 52, tm.tmHeight};
}

// Checks that a dialog made from kDialog was scaled by the given units: 4 dialog units across are
// units.x pixels and 8 down are units.y. With 10 x 16 the client area is 500 x 200 and Name stands
// at 120, 8. MulDiv rounds to nearest, so at a height of 13 the 100 units become 163 pixels, not
// 162.
void ExpectLayout(HWND d, POINT units) {
  RECT c;
  GetClientRect(d, &c);
  EXPECT_EQ(c.right, MulDiv(200, units.x, 4));
  EXPECT_EQ(c.bottom, MulDiv(100, units.y, 8));
  RECT item;
  // The window rectangle is in screen coordinates, while the template's positions count from the
  // client area's corner.
  GetWindowRect(GetDlgItem(d, kName), &item);
  POINT p{item.left, item.top};
  ScreenToClient(d, &p);
  EXPECT_EQ(p.x, MulDiv(48, units.x, 4));
  EXPECT_EQ(p.y, MulDiv(4, units.y, 8));
  RECT rect{4, 8, 8, 16};
  MapDialogRect(d, &rect);
  EXPECT_EQ(rect.left, units.x);
  EXPECT_EQ(rect.bottom, 2 * units.y);
}

TEST_F(Dialogs, DialogUnitsComeFromTheSystemFont) {
  // The system font (DejaVu Sans Bold in a 16-pixel cell): 500 pixels of
  // letters give 10 pixels per 4 units across, 16 per 8 down.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(10, 16));
  // Measures the stock font itself, so the base units are checked against the font and not just
  // against the constant.
  POINT system = UnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(system.x, system.y));
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  ExpectLayout(d, system);
  EXPECT_EQ(SendMessage(d, WM_GETFONT, 0, 0), 0);  // no WM_SETFONT: the system font
  EXPECT_EQ(SendDlgItemMessage(d, kName, WM_GETFONT, 0, 0), 0);
  DestroyWindow(d);
  // With no fonts to measure, the system cell of 8 x 16.
  ZrTestSetFontDirectory("/nonexistent");
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(8, 16));
  d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  ExpectLayout(d, POINT{8, 16});
  DestroyWindow(d);
}

TEST_F(Dialogs, DialogUnitsComeFromTheTemplatesFont) {
  ZrDialogTemplate t = kDialog;
  t.style |= DS_SETFONT;
  t.fontName = "MS Shell Dlg";  // missing: the mapper gives DejaVu Sans
  // The height is minus points * dpi / 72, rounded: 8 points at 96 dpi are 10.67, so -11, and 10
  // points at 120 dpi are 16.67, so -17. The two middle rows both come to 13.33 and must therefore
  // agree in height and units.
  struct Case {
    int dpi, points;
    LONG height;  // of the font made
    POINT units;  // DejaVu Sans, 52 letters / 52 and the cell height
  } cases[] = {{96, 8, -11, {7, 13}}, {96, 10, -13, {8, 15}}, {120, 8, -13, {8, 15}}, {120, 10, -17, {11, 20}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points at " << c.dpi << " dpi");
    // Must come before the dialog is created, because the font's height is worked out from the
    // screen's dpi at that time.
    ZrTestSetScreen(0, 0, c.dpi, 0, FALSE);
    t.pointSize = static_cast<WORD>(c.points);
    HWND d = CreateDialogIndirectParam(Module(), &t, nullptr, OptionsProc, 0);
    ASSERT_NE(d, nullptr);
    LOGFONT made;
    ASSERT_TRUE(ZrTestLastLogFont(&made));
    EXPECT_EQ(made.lfHeight, c.height);
    EXPECT_STREQ(made.lfFaceName, "MS Shell Dlg");
    auto font = reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    // The font has to reach each control, not just the dialog, or their text would not fit the
    // units they were laid out in.
    for (HWND h = GetWindow(d, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(UnitsOf(font).x, c.units.x);
    EXPECT_EQ(UnitsOf(font).y, c.units.y);
    ExpectLayout(d, c.units);
    DestroyWindow(d);
    // The handle is used only to ask for its type, and 0 means that it no longer names an object.
    // Measuring with the font has to happen before DestroyWindow.
    EXPECT_EQ(GetObjectType(font), 0u);  // the dialog's own font goes with it
  }
}

TEST_F(Dialogs, TheTemplatesFontBelongsToTheDialog) {
  ZrDialogTemplate t = kDialog;
  t.style |= DS_SETFONT;
  t.fontName = "DejaVu Serif";
  t.pointSize = 9;
  HWND d = CreateDialogIndirectParam(Module(), &t, nullptr, OptionsProc, 0);
  auto own = reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0));
  HFONT mine = CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
  // From here the dialog uses a font that it did not create. On destruction it must delete the one
  // it made, not the one it uses at that moment.
  SendMessage(d, WM_SETFONT, reinterpret_cast<WPARAM>(mine), FALSE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(d, WM_GETFONT, 0, 0)), mine);
  DestroyWindow(d);
  EXPECT_EQ(GetObjectType(own), 0u);
  EXPECT_EQ(GetObjectType(mine), static_cast<DWORD>(OBJ_FONT));  // the caller's font stays
  DeleteObject(mine);
  // A font that cannot be made: the dialog keeps the system font.
  ZrTestFailCalls(ZRTEST_FAIL_GDI_CREATEFONT, 0, 1);
  d = CreateDialogIndirectParam(Module(), &t, nullptr, OptionsProc, 0);
  // A failed font does not fail the dialog: it is created all the same and laid out in system font
  // units.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SendMessage(d, WM_GETFONT, 0, 0), 0);
  POINT system = UnitsOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  ExpectLayout(d, system);
  DestroyWindow(d);
}

// Uses the same template as OptionsProc, so Apply can open a second dialog of the same look from
// within the first. It ends with 5 on OK, which keeps its result apart from the inner dialog's
// IDOK.
INT_PTR CALLBACK OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == kApply) {
    // The inner dialog's WM_INITDIALOG first stores 7 in initParam; when the call returns, its
    // result overwrites that, and the test reads IDOK there.
    gSeen.initParam = DialogBoxIndirectParam(Module(), &kDialog, dialog, OptionsProc, 7);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 5);
  return message == WM_INITDIALOG;
}

// Neither script names a caption, so they are taken in the order queued: the outer dialog gets the
// first, the inner one the second. The click on Apply does not return until the inner dialog has
// ended, and only then does the outer script go on to its OK.
TEST_F(Dialogs, NestedModalDialogsTakeTheNextScripts) {
  ZrTestScriptDialog(nullptr);
  ZrTestScriptClick(kApply);  // opens the inner dialog, which takes the next script
  ZrTestScriptClick(IDOK);
  ZrTestScriptDialog(nullptr);
  ZrTestScriptSetText(kName, "inner");
  ZrTestScriptClick(IDOK);
  EXPECT_EQ(DialogBoxIndirectParam(Module(), &kDialog, nullptr, OuterProc, 0), 5);
  EXPECT_EQ(gSeen.initParam, IDOK);
  EXPECT_EQ(gSeen.nameOnOk, "inner");
  ASSERT_EQ(ZrTestDialogCount(), 2);
  EXPECT_EQ(ZrTestDialog(0)->result, IDOK);  // the inner one ended first
  EXPECT_EQ(ZrTestDialog(1)->result, 5);
}

TEST_F(Dialogs, MessageBoxesTakeScriptsOrTheirDefault) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {{MB_OK, IDOK},
               {MB_YESNO, IDYES},
               {MB_YESNO | MB_DEFBUTTON2, IDNO},
               {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
               {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
               {MB_RETRYCANCEL, IDRETRY}};
  // With nothing scripted, the answer is the box's default button: the first one unless
  // MB_DEFBUTTON2 or MB_DEFBUTTON3 picks another.
  for (const Case &c : cases) EXPECT_EQ(MessageBox(nullptr, "t", "c", c.type), c.answer);
  // IDNO differs from the default of MB_YESNO, which is IDYES, so the answer must come from the
  // script. Six boxes came before, hence index 6 for this one.
  ZrTestScriptMessageBox(IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Replace?", nullptr, MB_YESNO), IDNO);
  ASSERT_EQ(ZrTestMessageBoxCount(), 7);
  EXPECT_STREQ(ZrTestMessageBox(6)->text, "Replace?");
  EXPECT_STREQ(ZrTestMessageBox(6)->caption, "Error");
}

}  // namespace

namespace {

// The host's own loop for a modeless dialog: the dialog's messages go
// through IsDialogMessage, the others are dispatched. How many the dialog
// took.
int HostLoop(HWND dialog) {
  MSG m;
  int taken = 0;
  // Takes messages for all windows of the thread and stops when the queue is empty, so keys must
  // be posted before the loop is called.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (IsDialogMessage(dialog, &m)) {
      ++taken;
    } else {
      // Puts a WM_CHAR in the queue for a character key; the same loop then picks it up in a later
      // round.
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  return taken;
}

}  // namespace

TEST_F(Dialogs, AModelessDialogTakesItsKeysThroughIsDialogMessage) {
  // Keeps the Escape step from reaching EndDialog, as the steps after it still need the dialog.
  gSeen.ignoreCancel = true;
  HWND d = CreateDialogIndirectParam(Module(), &kDialog, nullptr, OptionsProc, 0);
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  HWND other = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE);
  HWND name = GetDlgItem(d, kName);
  SetFocus(name);
  struct Step {
    const char *what;
    int focusBefore;  // the control that has the focus when the key comes
    UINT vk, modifiers;
    int focusAfter;
    int command;  // the WM_COMMAND id the key gives, or 0
  } steps[] = {
      {"Tab goes to the next tab stop", kName, VK_TAB, 0, kNumber, 0},
      {"Shift+Tab goes back", kNumber, VK_TAB, MK_SHIFT, kName, 0},
      {"an arrow moves within the radio group and checks", kRadio1, VK_DOWN, 0, kRadio2, kRadio2},
      {"Escape clicks Cancel", kName, VK_ESCAPE, 0, kName, IDCANCEL},
      {"Enter presses the default button", kName, VK_RETURN, 0, kName, IDOK},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    SetFocus(GetDlgItem(d, s.focusBefore));
    // Cleared after SetFocus, so that notifications from setting up the step are not taken for the
    // key's.
    gSeen.commands.clear();
    ASSERT_TRUE(ZrTestPostKey(nullptr, s.vk, s.modifiers));
    EXPECT_GT(HostLoop(d), 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focusAfter);
    // Only focus notifications besides the click the key stands for.
    for (const auto &[id, code] : gSeen.commands) {
      if (code == BN_CLICKED) {
        // For steps without a command s.command is 0, which is no control's id here, so any click
        // at all fails them.
        EXPECT_EQ(id, s.command);
      }
    }
    if (s.command) {
      EXPECT_TRUE(Saw(s.command, BN_CLICKED));
    }
    if (s.command == kRadio2) {
      EXPECT_EQ(IsDlgButtonChecked(d, kRadio2), static_cast<UINT>(BST_CHECKED));
    }
  }
  // Characters reach the edit that has the focus, and Tab does not become one.
  SetFocus(name);
  SetWindowText(name, "");
  // The Tab is posted behind the letters: if it were inserted as a character, the text would be
  // longer than "Ada".
  ZrTestPostChars(name, "Ada");
  ZrTestPostKey(name, VK_TAB, 0);
  HostLoop(d);
  char text[16];
  GetWindowText(name, text, sizeof text);
  EXPECT_STREQ(text, "Ada");
  // A message of another window is not the dialog's: the loop dispatches it.
  Log().clear();
  ZrTestPostKey(other, 'A', 0);
  EXPECT_EQ(HostLoop(d), 0);
  EXPECT_EQ(Count(WM_KEYDOWN, other), 1);
  // The WM_CHAR shows that the key also went through TranslateMessage, which the loop skips for
  // messages the dialog takes.
  EXPECT_EQ(Count(WM_CHAR, other), 1);
  MSG none{};
  // A null message and a handle that is no window are both answered with FALSE, so a host loop
  // would go on to dispatch as usual.
  EXPECT_FALSE(IsDialogMessage(d, nullptr));
  EXPECT_FALSE(IsDialogMessage(reinterpret_cast<HWND>(0x1234), &none));
  DestroyWindow(d);
}
