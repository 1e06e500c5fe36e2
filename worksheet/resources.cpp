// The worksheet's string table and accelerators.

#include <iterator>

#include "win/resource.h"
#include "win/user.h"

namespace {

// Holds the worksheet's resources as constant tables: strings, dialogs, the menu, the
// accelerators, two cursors and an icon. Each dialog is an array of controls and a template that
// points to it and counts it, so the array has to come first. kItems lists the templates and
// pictures by type and by number or name, and kResources joins that list with the strings for the
// registration at the end. Code elsewhere finds a resource only by these numbers and names, so a
// change here must be matched there. Strings used as report formats must keep their conversions in
// the order and type of the arguments.
const ZrStringResource kStrings[] = {
    {3501, "January"},
    {3502, "February"},
    {3503, "March"},
    {3504, "April"},
    {3505, "May"},
    {3506, "June"},
    {3507, "July"},
    {3508, "August"},
    {3509, "September"},
    {3510, "October"},
    {3511, "November"},
    {3512, "December"},
    {3521, "Sunday"},
    {3522, "Monday"},
    {3523, "Tuesday"},
    {3524, "Wednesday"},
    {3525, "Thursday"},
    {3526, "Friday"},
    {3527, "Saturday"},
    {3601, "Column Widths"},
    {3602, "Numeric Formats"},
    {3603, "Text Alignment"},
    {3604, "Sort"},
    {3611, "Clear"},
    {3612, "Paste"},
    {3613, "Insert"},
    {3614, "Delete"},
    {3615, "Cut"},
    {3616, "Edit Cell"},
    {3621, "Transform"},
    {3901, "Sorting - please be patient"},
    {3902, "Reading Data File"},
    {3903, "Writing Data File"},
    {3904, "Computing Statistics"},
    {3905, "Computing Transform"},
    {3906, "Sorting - Initial Step - please be patient"},
    {10101, "Load or save data files"},
    {10102, "Transfer data to/from clipboard"},
    {10103, "Set column attributes; sort"},
    {10104, "Compute statistics of marked regions; apply math transform to columns"},
    {10121, "Create a new document window"},
    {10122, "Read a data file into the worksheet; clear it first"},
    {10123, "Merge a data file into the worksheet"},
    {10124, "Save the worksheet into the associated data file"},
    {10125, "Save the worksheet into a specified data file"},
    {10131, "Undo/Redo the last operation"},
    {10132, "Cut marked blocks to the clipboard; clear cell contents"},
    {10133, "Copy marked blocks to the clipboard"},
    {10134, "Paste clipboard cells to active cell location"},
    {10135, "Clear the marked blocks"},
    {10136, "Delete the marked rectangle; move cells up or left to fit"},
    {10137, "Insert new cells as marked; move others down or right"},
    {10138, "Go to a specified cell in the worksheet"},
    {10139, "Paste clipboard cells using specific clipboard data type"},
    {10141, "Set column widths; hide or unhide columns"},
    {10142, "Set column formats (fixed or exponential, # of digits,...)"},
    {10143, "Align text left, right or centered"},
    {10144, "Sort rows according to key column"},
    {10151, "Compute statistics of marked regions; select items for clipboard"},
    {10152, "Apply a mathematical transformation to columns"},
    {10028, "Insufficient memory:  Undo disabled!\r\nContinue with operation ?"},
    {10031, "Mark only one block!"},
    {10032, "Row number error!"},
    {10033, "Row number too large!"},
    {10034, "Invalid or missing destination!"},
    {10035, "Aborting Transform!\r\nPartial results stored in worksheet"},
    {10036, "Overflow!\r\nRow %d"},
    {10037, "Summary of math errors\r\nErrors:  %d\r\nOverflows:  %d"},
    {10038, "Missing equation!"},
    {10039, "MATH ERROR:  %s(%s)\r\n%s error%s"},
    {10040, "MATH ERROR:  %s(%s,%s)\r\n%s error%s"},
    {10041, "Illegal expression!\r\n%s"},
    {10042, "Close paren expected!\r\n%s"},
    {10043, "Missing function argument!\r\n%s"},
    {10044, "Incorrect variable interval!\r\n%s"},
    {10045, "Equation too complex!\r\n%s"},
    {10046, "Invalid number!\r\n%s"},
    {10047, "Invalid column variable!\r\n%s"},
    {10001, "Unable to delete multiple blocks!"},
    {10002, "Unable to insert multiple blocks!"},
    {10003, "Width must be from 1 to %d!"},
    {10004, "Number of Digits must be %d to 9!"},
    {10005, "Nothing to Do!"},
    {10006, "Copy failed - worksheet may contain errors!"},
    {10007, "Number is too large!"},
    {10008, "Unable to open %s"},
    {10009, "Path too long: %s"},
    {10018,
     "Original file was from another application.\r\nInformation will be lost if saved under the same file "
     "name.\r\n%s"},
    {10019, "Unable to write %s"},
    {10020, "Unable to delete previous backup file!\r\n%s"},
    {10021, "Unable to rename backup file!\r\n%s"},
    {10024, "Unable to open clipboard!"},
    {10025, "Clipboard data has disappeared!"},
    {10026, "Incompatible clipboard format!"},
    {10027, "Cannot do that with multiple blocks!"},
    {10028, "Insufficient memory:  Undo disabled!\r\nContinue with operation ?"},
    {10015, "Aborting read operation!\r\nPartial results stored in worksheet"},
    {10016, "Overflow!\r\nNumbers in file too large for worksheet"},
    {10017, "Data in file clipped to limits of worksheet!"},
    {10030, "Too many marks!"},
    {10048, "Too many worksheet documents!"},
    {10049, "Too many worksheet windows!"},
    {10050, "Failed to destroy worksheet document!"},
    {10052, "Outstanding worksheets not freed: %d"},
    {10053, "Insufficient memory:  %s"},
    {10054, "Internal Error!"},
    {10055, "Internal Error!\n%s"},
    {10056, "Nothing to Undo!"},
    {10057, "Aborting Sort!\r\nWorksheet is partially sorted"},
    {10058, "Bad or missing sort column!\r\nShould be between %s and %s"},
    {10059, "Bad or missing sort row!\r\nShould be between %d and %d"},
    {10060, "Nothing to Sort!"},
    {10061, "Sort column is empty!"},
    {10062, "Expected variable name.\r\n%s"},
    {10063, "Variable not defined.\r\n%s"},
    {10064, "Invalid column variable or function name!\r\n%s"},
    {10065, "Instance table full"},
    {10067, "Unable to load %s"},
    {10068, "Out of local memory"},
    {10069, "Out of global memory"},
    {12800, "Zarnow Software"},
    {12801, "ZRDirectory"},
    {12802, "ZR Worksheet Import Filters"},
    {12803, "WSILOAD.HLP"},
    {14300, "Out of global memory"},
    {14301, "Out of local memory"},
    {14302, "Can't load string resource"},
    {14303, "Can't locate Worksheet Import Filter DLL"},
    {14304, "Can't load Worksheet Import Filter DLL"},
    {14305, "GetProcAddress failure for WSI_INFO"},
    {14306, "Incompatible Worksheet Import Filter DLL"},
    {14307, "Can't establish Worksheet Import Filter caller instance"},
    {14308, "No Worksheet Import Filters available"},
    {14309, "Common Dialog Error: %x"},
    {29002, "Replace worksheet document '%s' with file contents?"},
};

// Base style of the controls in the dialogs that name no font. WS_TABSTOP is left out because
// labels and the later buttons of a radio set must not stop the Tab key.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_VISIBLE is left out, so the dialog procedure can fill the controls at WM_INITDIALOG before
// the modal dialog appears. DS_SETFONT is absent too, which goes with the null font name and size
// 0 in the templates that use this style.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// "WSITYPEDLG": the filter for a file whose type was not recognised.
const ZrDialogItem kTypeItems[] = {
    {"STATIC", "File type not recognized!", 0xFFFF, kChild, 0, 8, 6, 120, 9},
    {"STATIC", "", 102, kChild | SS_NOPREFIX, 0, 8, 18, 160, 9},
    {"STATIC", "Select a file type:", 0xFFFF, kChild, 0, 8, 32, 120, 9},
    {"LISTBOX", "", 101, kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 42, 160, 64},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 176, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 176, 24, 50, 14},
};
// Control 102 starts empty, to be filled at run time, and its SS_NOPREFIX shows an '&' in the text
// as it is instead of underlining the next letter. The list has no LBS_SORT, so its entries keep
// the order in which they are added and an index can stand for an entry.
const ZrDialogTemplate kTypeTemplate = {kModal,
                                        0,
                                        20,
                                        20,
                                        234,
                                        112,
                                        "Import File Types",
                                        nullptr,
                                        nullptr,
                                        0,
                                        kTypeItems,
                                        sizeof kTypeItems / sizeof kTypeItems[0]};

// "WSIFILEOPENORD" and "WSIMULTIFILEOPENORD": the open dialog's standard controls.
#define WKS_OPEN_ITEMS(listStyle)                                                                                      \
  {"STATIC", "File &Name:", 1090, kChild, 0, 6, 6, 76, 9},                                                             \
      {"EDIT", "", 1152, kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 6, 16, 90, 12},                          \
      {"LISTBOX", "", 1120, kChild | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | (listStyle), 0, 6,  \
       32,        90, 68},                                                                                             \
      {"STATIC", "&Directories:", 0xFFFF, kChild, 0, 110, 6, 92, 9},                                                   \
      {"STATIC", "", 1088, kChild | SS_NOPREFIX, 0, 110, 18, 92, 9},                                                   \
      {"LISTBOX", "", 1121, kChild | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 110, 32, 92, 68}, \
      {"STATIC", "List Files of &Type:", 1089, kChild, 0, 6, 104, 90, 9},                                              \
      {"COMBOBOX", "", 1136, kChild | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0, 6, 114, 90, 36},      \
      {"STATIC", "Dri&ves:", 1091, kChild, 0, 110, 104, 92, 9},                                                        \
      {"COMBOBOX", "", 1137, kChild | CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 0, 110, 114, 92, 68},    \
      {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 208, 6, 50, 14},                               \
      {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 208, 24, 50, 14},                                         \
      {"BUTTON", "&Help", 1038, kChild | WS_TABSTOP, 0, 208, 46, 50, 14}, {                                            \
    "BUTTON", "&Read Only", 1040, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 208, 68, 50, 12                            \
  }
// The common dialog finds its controls by their standard ids, for example 1152 for the file name,
// 1120 for the files, 1121 for the folders, 1136 for the types and 1137 for the drives, so these
// numbers must not change. Button 1038 is the pshHelp that OpenDialogHook waits for. Box 1040 is
// in the template, but the open dialogs hide it with OFN_HIDEREADONLY. The style 0 leaves the file
// list with single selection.
const ZrDialogItem kOpenItems[] = {WKS_OPEN_ITEMS(0)};
// 102: the worksheet window's menu; an accelerator's text follows a
// backspace, which puts it at the right.
const ZrMenuItem kFileMenu[] = {
    {"&New...\bCtrl+N", 10121, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {"&Open...\bCtrl+O", 10122, MF_STRING, nullptr, 0},
    {"&Merge...", 10123, MF_STRING, nullptr, 0},
    {"&Save\bCtrl+S", 10124, MF_STRING, nullptr, 0},
    {"Save &As...\bCtrl+A", 10125, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {"E&xit", 10126, MF_STRING, nullptr, 0},
};
// The key names after the backspace are only text; the keys work through kAccelerators, so a
// changed key must be changed in both places. Paste and Paste Special start greyed and cannot be
// chosen until code enables them.
const ZrMenuItem kEditMenu[] = {
    {"&Undo\bCtrl+Z", 10131, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {"Cu&t\bCtrl+X", 10132, MF_STRING, nullptr, 0},
    {"&Copy\bCtrl+C", 10133, MF_STRING, nullptr, 0},
    {"&Paste\bCtrl+V", 10134, MF_STRING | MF_GRAYED, nullptr, 0},
    {"Paste &Special...", 10139, MF_STRING | MF_GRAYED, nullptr, 0},
    {"Cl&ear\bDel", 10135, MF_STRING, nullptr, 0},
    {nullptr, 0, MF_SEPARATOR, nullptr, 0},
    {"&Delete...", 10136, MF_STRING, nullptr, 0},
    {"&Insert...", 10137, MF_STRING, nullptr, 0},
};
// A command's number is also the number of the string that describes it: 10141 is Column Width
// here and "Set column widths; hide or unhide columns" in kStrings. A new command needs a number
// that is free in both.
const ZrMenuItem kOptionsMenu[] = {
    {"Column &Width...", 10141, MF_STRING, nullptr, 0},
    {"Numeric &Format...", 10142, MF_STRING, nullptr, 0},
    {"Text &Alignment...", 10143, MF_STRING, nullptr, 0},
    {"&Sort...", 10144, MF_STRING, nullptr, 0},
};
// These are command numbers, not dialog numbers: Statistics is command 10151 but dialog 10178, and
// Transform is command 10152 but dialog 10179.
const ZrMenuItem kComputeMenu[] = {
    {"&Statistics...", 10151, MF_STRING, nullptr, 0},
    {"&Transform...", 10152, MF_STRING, nullptr, 0},
};
// A popup has no command number of its own, hence the 0, so code can reach it only by its
// position: File 0, Edit 1, Options 2, Compute 3. Strings 10101 to 10104 describe the four popups
// in the same order. std::size needs the arrays themselves, so they must stand above this table;
// an item added to one of them is counted without a change here.
const ZrMenuItem kMenuBar[] = {
    {"&File", 0, MF_POPUP, kFileMenu, static_cast<UINT>(std::size(kFileMenu))},
    {"&Edit", 0, MF_POPUP, kEditMenu, static_cast<UINT>(std::size(kEditMenu))},
    {"&Options", 0, MF_POPUP, kOptionsMenu, static_cast<UINT>(std::size(kOptionsMenu))},
    {"&Compute", 0, MF_POPUP, kComputeMenu, static_cast<UINT>(std::size(kComputeMenu))},
};
const ZrMenuTemplate kDocMenu = {kMenuBar, static_cast<UINT>(std::size(kMenuBar))};

// 10172 and 10173: Delete and Insert, which way the cells move.
const ZrDialogItem kDeleteItems[] = {
    {"BUTTON", "Delete", 0xFFFF, kChild | BS_GROUPBOX, 0, 6, 4, 100, 44},
    {"BUTTON", "Shift cells &up", 100, kChild | BS_RADIOBUTTON | WS_TABSTOP, 0, 12, 16, 88, 12},
    {"BUTTON", "Shift cells &left", 101, kChild | BS_RADIOBUTTON, 0, 12, 30, 88, 12},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 114, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 114, 26, 50, 14},
};
// Delete and Insert share their ids: 100 moves cells vertically (up here, down in Insert) and 101
// horizontally (left here, right in Insert). Code that treats both dialogs alike depends on this
// pairing.
const ZrDialogTemplate kDeleteTemplate = {
    kModal,   0,       30,      30, 172,          54,
    "Delete", nullptr, nullptr, 0,  kDeleteItems, sizeof kDeleteItems / sizeof kDeleteItems[0]};
// The buttons are BS_RADIOBUTTON and not the automatic kind, so a click only notifies the dialog
// procedure, which has to check one button and clear the other itself. Only the first has
// WS_TABSTOP.
const ZrDialogItem kInsertItems[] = {
    {"BUTTON", "Insert", 0xFFFF, kChild | BS_GROUPBOX, 0, 6, 4, 100, 44},
    {"BUTTON", "Shift cells &down", 100, kChild | BS_RADIOBUTTON | WS_TABSTOP, 0, 12, 16, 88, 12},
    {"BUTTON", "Shift cells &right", 101, kChild | BS_RADIOBUTTON, 0, 12, 30, 88, 12},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 114, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 114, 26, 50, 14},
};
const ZrDialogTemplate kInsertTemplate = {
    kModal,   0,       30,      30, 172,          54,
    "Insert", nullptr, nullptr, 0,  kInsertItems, sizeof kInsertItems / sizeof kInsertItems[0]};
// 10174 to 10176: the column commands.
const ZrDialogItem kWidthItems[] = {
    {"STATIC", "Column &Width:", 105, kChild, 0, 8, 10, 56, 9},
    {"EDIT", "", 100, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 66, 8, 28, 12},
    {"ZR_UpDown", "1,120,9", 101, kChild, 0, 94, 8, 10, 12},
    {"BUTTON", "&Set Column Widths", 102, kChild | BS_RADIOBUTTON | WS_TABSTOP, 0, 8, 28, 96, 12},
    {"BUTTON", "&Hide Columns", 103, kChild | BS_RADIOBUTTON, 0, 8, 42, 96, 12},
    {"BUTTON", "&Unhide Columns", 104, kChild | BS_RADIOBUTTON, 0, 8, 56, 96, 12},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 116, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 116, 26, 50, 14},
};
// The up-down control 101 touches its edit field 100, which starts at 66 and is 28 wide, so the
// arrows start at 94. A wider field has to push them along. Radio buttons 102 to 104 are not
// automatic, so the dialog procedure keeps exactly one of them checked.
const ZrDialogTemplate kWidthTemplate = {
    kModal,         0,       30,      30, 174,         76,
    "Column Width", nullptr, nullptr, 0,  kWidthItems, sizeof kWidthItems / sizeof kWidthItems[0]};
// The order of the array is the Tab order, and the ids do not follow it: General comes first but
// is 103, while Fixed is 101 and Exponential 102. Labels 109, 110 and 111 have ids of their own so
// that code can change their text; labels with 0xFFFF are fixed. The Thousands box toggles itself,
// while the four radio buttons wait for the dialog procedure to check them.
const ZrDialogItem kFormatItems[] = {
    {"BUTTON", "&General", 103, kChild | BS_RADIOBUTTON | WS_TABSTOP, 0, 8, 8, 64, 12},
    {"BUTTON", "&Fixed", 101, kChild | BS_RADIOBUTTON, 0, 8, 22, 64, 12},
    {"BUTTON", "&Exponential", 102, kChild | BS_RADIOBUTTON, 0, 8, 36, 64, 12},
    {"BUTTON", "C&urrency", 104, kChild | BS_RADIOBUTTON, 0, 8, 50, 64, 12},
    {"STATIC", "Decimal", 0xFFFF, kChild, 0, 80, 8, 40, 9},
    {"STATIC", "&Digits:", 0xFFFF, kChild, 0, 80, 18, 40, 9},
    {"STATIC", "(Total)", 110, kChild, 0, 80, 28, 60, 9},
    {"STATIC", "", 111, kChild, 0, 80, 38, 60, 9},
    {"EDIT", "", 107, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 124, 14, 20, 12},
    {"ZR_UpDown", "0,9,7", 108, kChild, 0, 144, 14, 10, 12},
    {"BUTTON", "&Thousands", 106, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 80, 50, 64, 12},
    {"STATIC", "xxx.xxx", 109, kChild | SS_NOPREFIX, 0, 8, 68, 150, 9},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 164, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 164, 26, 50, 14},
};
const ZrDialogTemplate kFormatTemplate = {
    kModal,           0,       30,      30, 222,          84,
    "Numeric Format", nullptr, nullptr, 0,  kFormatItems, sizeof kFormatItems / sizeof kFormatItems[0]};
// On screen the order is Left, Center, Right, but the ids are 102, 104, 103. Code must map each id
// by itself and not count from the position. The range 102 to 104 still covers exactly this set,
// as a call such as CheckRadioButton needs.
const ZrDialogItem kAlignItems[] = {
    {"BUTTON", "&Left", 102, kChild | BS_RADIOBUTTON | WS_TABSTOP, 0, 8, 8, 60, 12},
    {"BUTTON", "&Center", 104, kChild | BS_RADIOBUTTON, 0, 8, 22, 60, 12},
    {"BUTTON", "&Right", 103, kChild | BS_RADIOBUTTON, 0, 8, 36, 60, 12},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 80, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 80, 26, 50, 14},
};
const ZrDialogTemplate kAlignTemplate = {
    kModal,           0,       30,      30, 138,         56,
    "Text Alignment", nullptr, nullptr, 0,  kAlignItems, sizeof kAlignItems / sizeof kAlignItems[0]};
// 10181: Paste Special, the clipboard formats some filter reads.
const ZrDialogItem kPasteSpecialItems[] = {
    {"LISTBOX", "", 101, kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 8, 8, 120, 64},
    {"BUTTON", "&Paste", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 136, 8, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 136, 26, 50, 14},
};
// The list starts empty and is filled at run time. Without LBS_SORT it keeps the order of
// insertion, so a selected index can be matched with the format added at that place. The Paste
// button has the id IDOK, so it acts as the dialog's OK and is pressed by Enter.
const ZrDialogTemplate kPasteSpecialTemplate = {kModal,
                                                0,
                                                30,
                                                30,
                                                194,
                                                80,
                                                "Paste Special",
                                                nullptr,
                                                nullptr,
                                                0,
                                                kPasteSpecialItems,
                                                sizeof kPasteSpecialItems / sizeof kPasteSpecialItems[0]};
// 10171: Save As, with the backup and the ASCII options below the standard controls.
const ZrDialogItem kSaveAsItems[] = {
    WKS_OPEN_ITEMS(0),
    {"BUTTON", "&Backup File", 104, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 208, 84, 54, 12},
    {"BUTTON", "Options", 130, kChild | BS_GROUPBOX, 0, 6, 134, 196, 40},
    {"BUTTON", "&Comma delimit", 127, kChild | BS_RADIOBUTTON | WS_TABSTOP, 0, 12, 146, 84, 12},
    {"BUTTON", "&Space delimit", 128, kChild | BS_RADIOBUTTON, 0, 12, 158, 84, 12},
    {"BUTTON", "&Quote text strings", 129, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 104, 146, 92, 12},
};
// The added controls use ids 104 and 127 to 130, well below the standard ids from 1038 up, so the
// common dialog does not take them for its own. The height of 180 makes room for the Options box,
// which ends at 134 + 40 = 174. The width of 264 just holds the Backup box, which ends at 208 + 54
// = 262.
const ZrDialogTemplate kSaveAsTemplate = {kModal,  0,   36,           24,
                                          264,     180, "Save As",    nullptr,
                                          nullptr, 0,   kSaveAsItems, sizeof kSaveAsItems / sizeof kSaveAsItems[0]};
// LBS_EXTENDEDSEL lets the user pick several names with Shift and Ctrl. It belongs with the
// OFN_ALLOWMULTISELECT that OpenManyDataFiles asks for; the other controls are the same as in the
// single-file dialog.
const ZrDialogItem kMultiOpenItems[] = {WKS_OPEN_ITEMS(LBS_EXTENDEDSEL)};
// A combo box's height includes its dropped list, so the drives box may reach 114 + 68 = 182 in a
// dialog that is only 134 high: closed, it takes up just one line.
const ZrDialogTemplate kOpenTemplate = {
    kModal, 0, 36, 24, 264, 134, "Open", nullptr, nullptr, 0, kOpenItems, sizeof kOpenItems / sizeof kOpenItems[0]};
// Apart from the control array this equals kOpenTemplate, so a change of size or place belongs in
// both.
const ZrDialogTemplate kMultiOpenTemplate = {kModal,
                                             0,
                                             36,
                                             24,
                                             264,
                                             134,
                                             "Open",
                                             nullptr,
                                             nullptr,
                                             0,
                                             kMultiOpenItems,
                                             sizeof kMultiOpenItems / sizeof kMultiOpenItems[0]};

// Accelerator table 201: the keys of the worksheet window's commands.
const ACCEL kAccelerators[] = {
    {FVIRTKEY, VK_F3, 10126},
    {FVIRTKEY | FCONTROL, 'Z', 10131},
    {FVIRTKEY | FALT, VK_BACK, 10131},
    {FVIRTKEY | FCONTROL, 'X', 10132},
    {FVIRTKEY | FSHIFT, VK_DELETE, 10132},
    {FVIRTKEY | FCONTROL, 'C', 10133},
    {FVIRTKEY | FCONTROL, VK_INSERT, 10133},
    {FVIRTKEY | FCONTROL, 'V', 10134},
    {FVIRTKEY | FSHIFT, VK_INSERT, 10134},
    {FVIRTKEY | FCONTROL, 'S', 10124},
    {FVIRTKEY | FCONTROL, 'O', 10122},
    {FVIRTKEY | FCONTROL, 'A', 10125},
    {FVIRTKEY | FCONTROL, 'N', 10121},
};
// With FVIRTKEY the letters are virtual-key codes, which equal the capital letters, so Caps Lock
// makes no difference. Several keys may send one command: Ctrl+Z and Alt+Backspace both send
// 10131, and Ctrl+X and Shift+Delete both send 10132. The numbers must stay those of the menu
// items, so that a key and its menu item do the same thing. For example, F3 sends 10126, the Exit
// item.
const ZrAcceleratorTable kAcceleratorTable = {kAccelerators, sizeof kAccelerators / sizeof kAccelerators[0]};

// WS_VISIBLE is needed here because a modeless dialog is not shown by its creation alone.
// DS_SETFONT makes the font name and point size in the template count.
constexpr DWORD kModelessStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
// SS_LEFT is 0, as are ES_LEFT and BS_PUSHBUTTON below; they name the kind of control without
// adding a bit.
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
// Enter presses the default button, so a dialog should use this style for one button only.
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// 3199: the status dialog of long operations.
const ZrDialogItem kStatusItems[] = {
    {"STATIC", "", 101, kLabel, 0, 8, 8, 184, 10},
    {"BUTTON", "Cancel", IDCANCEL, kDefault, 0, 75, 24, 50, 14},
};
// Cancel is the only button and also the default, so Enter stops the operation just as Escape
// does. It sits in the middle: 75 + 50 + 75 = 200. Text 101 starts empty and is there for the
// running operation to fill.
const ZrDialogTemplate kStatusTemplate = {kModelessStyle,
                                          0,
                                          0,
                                          0,
                                          200,
                                          46,
                                          "Status",
                                          nullptr,
                                          "MS Sans Serif",
                                          8,
                                          kStatusItems,
                                          static_cast<UINT>(std::size(kStatusItems))};

// This is kModelessStyle without WS_VISIBLE: a modal dialog is shown by the system once
// WM_INITDIALOG has been handled.
constexpr DWORD kModalStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// ES_AUTOHSCROLL lets the text grow longer than the field; without it typing would stop at the
// right edge, which matters for formulas.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kSpin = 0x0001 | WS_VISIBLE;  // ZR_UpDown, vertical

// 10179: Transform.
const ZrDialogItem kTransformItems[] = {
    {"STATIC", "Transformation Formula", 0xFFFF, kLabel, 0, 8, 6, 200, 8},
    {"EDIT", "", 101, kEdit, 0, 8, 16, 200, 12},
    {"STATIC", "Transform rows", 0xFFFF, kLabel, 0, 8, 36, 60, 8},
    {"EDIT", "", 102, kEdit, 0, 70, 34, 50, 12},
    {"ZR_UpDown", "", 104, kSpin, 0, 121, 34, 8, 12},
    {"STATIC", "to", 0xFFFF, kLabel, 0, 134, 36, 12, 8},
    {"EDIT", "", 103, kEdit, 0, 148, 34, 50, 12},
    {"ZR_UpDown", "", 105, kSpin, 0, 199, 34, 8, 12},
    {"BUTTON", "OK", IDOK, kDefault, 0, 50, 56, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 116, 56, 50, 14},
};
// Each row field pairs with the arrows whose id is 2 higher: field 102 with 104, and field 103
// with 105. The Sort dialog pairs them differently, by 1, so code cannot carry the rule over. The
// arrows stand one unit to the right of their field: 70 + 50 = 120, so 104 starts at 121.
const ZrDialogTemplate kTransformTemplate = {kModalStyle,
                                             0,
                                             0,
                                             0,
                                             216,
                                             78,
                                             "Transform",
                                             nullptr,
                                             "MS Sans Serif",
                                             8,
                                             kTransformItems,
                                             static_cast<UINT>(std::size(kTransformItems))};

// The automatic kind toggles itself on a click, so the dialog procedure only has to read the state
// when OK is pressed.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE;

// 10178: Statistics.
const ZrDialogItem kStatisticsItems[] = {
    {"STATIC", "Check items to copy to clipboard", 0xFFFF, kLabel, 0, 8, 6, 200, 8},
    {"BUTTON", "&Number of numeric cells", 101, kCheck, 0, 8, 20, 110, 10},
    {"BUTTON", "&Sum", 102, kCheck, 0, 8, 34, 110, 10},
    {"BUTTON", "&Average", 103, kCheck, 0, 8, 48, 110, 10},
    {"BUTTON", "Standard &Deviation", 104, kCheck, 0, 8, 62, 110, 10},
    {"BUTTON", "&Minimum", 105, kCheck, 0, 8, 76, 110, 10},
    {"BUTTON", "Ma&ximum", 106, kCheck, 0, 8, 90, 110, 10},
    {"BUTTON", "Results", 0xFFFF, kGroup, 0, 124, 12, 92, 94},
    {"STATIC", "", 107, kLabel, 0, 130, 21, 82, 8},
    {"STATIC", "", 108, kLabel, 0, 130, 35, 82, 8},
    {"STATIC", "", 109, kLabel, 0, 130, 49, 82, 8},
    {"STATIC", "", 110, kLabel, 0, 130, 63, 82, 8},
    {"STATIC", "", 111, kLabel, 0, 130, 77, 82, 8},
    {"STATIC", "", 112, kLabel, 0, 130, 91, 82, 8},
    {"BUTTON", "&Copy labels to clipboard", 113, kCheck, 0, 8, 112, 120, 10},
    {"BUTTON", "OK", IDOK, kDefault, 0, 50, 130, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 116, 130, 50, 14},
};
// A check box and its result line are 6 ids apart: Sum is 102 and its result 108, Maximum is 106
// and its result 112. Each result also stands one unit below the top of its box, for example 91
// beside 90, so the two columns must be moved together. Box 113 lies outside this pairing: it
// chooses whether labels are copied too.
const ZrDialogTemplate kStatisticsTemplate = {kModalStyle,
                                              0,
                                              0,
                                              0,
                                              224,
                                              152,
                                              "Statistics",
                                              nullptr,
                                              "MS Sans Serif",
                                              8,
                                              kStatisticsItems,
                                              static_cast<UINT>(std::size(kStatisticsItems))};

// WS_GROUP starts a new set, and an automatic radio button clears only the others in its own set.
// In the Sort dialog this keeps 103 and 104 apart from 108 and 109; without it on 108, choosing
// the secondary order would clear the primary one.
constexpr DWORD kRadioFirst = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE;
// Joins the set opened by the nearest kRadioFirst before it in the array, so it must follow that
// button directly or with no other WS_GROUP between them.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;

// 10177: Sort.
const ZrDialogItem kSortItems[] = {
    {"STATIC", "&First Row:", 0xFFFF, kLabel, 0, 8, 8, 40, 8},
    {"EDIT", "", 110, kEdit, 0, 50, 6, 50, 12},
    {"ZR_UpDown", "", 111, kSpin, 0, 101, 6, 8, 12},
    {"STATIC", "&Last Row:", 0xFFFF, kLabel, 0, 116, 8, 40, 8},
    {"EDIT", "", 112, kEdit, 0, 158, 6, 50, 12},
    {"ZR_UpDown", "", 113, kSpin, 0, 209, 6, 8, 12},
    {"BUTTON", "&Primary Sort Column", 0xFFFF, kGroup, 0, 6, 24, 104, 56},
    {"EDIT", "", 101, kEdit, 0, 12, 36, 30, 12},
    {"ZR_UpDown", "", 102, kSpin, 0, 43, 36, 8, 12},
    {"BUTTON", "&Ascending", 103, kRadioFirst, 0, 56, 36, 50, 10},
    {"BUTTON", "&Descending", 104, kRadio, 0, 56, 50, 50, 10},
    {"BUTTON", "Secondary Sort Column", 0xFFFF, kGroup, 0, 116, 24, 104, 56},
    {"BUTTON", "&Enable", 105, kCheck, 0, 122, 64, 40, 10},
    {"EDIT", "", 106, kEdit, 0, 122, 36, 30, 12},
    {"ZR_UpDown", "", 107, kSpin, 0, 153, 36, 8, 12},
    {"BUTTON", "Ascending", 108, kRadioFirst, 0, 166, 36, 50, 10},
    {"BUTTON", "Descending", 109, kRadio, 0, 166, 50, 50, 10},
    {"BUTTON", "OK", IDOK, kDefault, 0, 58, 88, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kButton, 0, 118, 88, 50, 14},
};
// Here the arrows have the id after their field's: 110 and 111, 112 and 113, 101 and 102, 106 and
// 107. Only the primary order buttons carry an '&', so Alt+A and Alt+D reach them without
// ambiguity. Box 105 switches the secondary key on; the template itself does not disable fields
// 106 to 109 while it is clear.
const ZrDialogTemplate kSortTemplate = {kModalStyle, 0,          0,
                                        0,           226,        110,
                                        "Sort",      nullptr,    "MS Sans Serif",
                                        8,           kSortItems, static_cast<UINT>(std::size(kSortItems))};

// The grid's cell cursor (409, a cross) and column-edge cursor (410, a
// left-right arrow), and the worksheet window's icon (2): each its hot
// spot or size, then a 16 x 16 one-bit picture, a row of two bytes each.
const unsigned char kCellCursor[] = {7,    7,    0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                                     0x01, 0x00, 0x01, 0x00, 0xFF, 0xFE, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                                     0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
const unsigned char kEdgeCursor[] = {7,    7,    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40,
                                     0x0C, 0x60, 0x1C, 0x70, 0x3F, 0xF8, 0x1C, 0x70, 0x0C, 0x60, 0x04, 0x40,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// Unlike the cursors, whose first two bytes are the hot spot, the icon begins with its width and
// height.
const unsigned char kSheetIcon[] = {16,   16,   0xFF, 0xFF, 0x84, 0x21, 0x84, 0x21, 0xFF, 0xFF, 0x84, 0x21,
                                    0x84, 0x21, 0xFF, 0xFF, 0x84, 0x21, 0x84, 0x21, 0xFF, 0xFF, 0x84, 0x21,
                                    0x84, 0x21, 0xFF, 0xFF, 0x84, 0x21, 0x84, 0x21, 0xFF, 0xFF};

// Two leading bytes and 16 rows of 2 bytes make 2 + 32 = 34. A byte lost or added in a picture
// stops the build here instead of shifting every row after it.
static_assert(sizeof kCellCursor == 34 && sizeof kEdgeCursor == 34 && sizeof kSheetIcon == 34);

// An entry is known by its type with either a number or a name: numbered ones have a null name,
// named ones the number 0. A number has to be unique only within its type. The three names must
// match the code that asks for them; OpenDataFileDialog, for one, passes "WSIFILEOPENORD" or
// "WSIMULTIFILEOPENORD". A new dialog cannot be found until it has a line here. For templates and
// the menu, sizeof covers only the structure and not the items it points to; for the pictures it
// is the full byte count.
const ZrResource kItems[] = {
    {RT_ACCELERATOR, nullptr, 201, &kAcceleratorTable, 0},
    {RT_MENU, nullptr, 102, &kDocMenu, sizeof kDocMenu},
    {RT_CURSOR, nullptr, 409, kCellCursor, sizeof kCellCursor},
    {RT_CURSOR, nullptr, 410, kEdgeCursor, sizeof kEdgeCursor},
    {RT_ICON, nullptr, 2, kSheetIcon, sizeof kSheetIcon},
    {RT_DIALOG, nullptr, 3199, &kStatusTemplate, 0},
    {RT_DIALOG, nullptr, 10177, &kSortTemplate, 0},
    {RT_DIALOG, nullptr, 10178, &kStatisticsTemplate, 0},
    {RT_DIALOG, nullptr, 10179, &kTransformTemplate, 0},
    {RT_DIALOG, nullptr, 10171, &kSaveAsTemplate, 0},
    {RT_DIALOG, nullptr, 10181, &kPasteSpecialTemplate, 0},
    {RT_DIALOG, nullptr, 10172, &kDeleteTemplate, 0},
    {RT_DIALOG, nullptr, 10173, &kInsertTemplate, 0},
    {RT_DIALOG, nullptr, 10174, &kWidthTemplate, 0},
    {RT_DIALOG, nullptr, 10175, &kFormatTemplate, 0},
    {RT_DIALOG, nullptr, 10176, &kAlignTemplate, 0},
    {RT_DIALOG, "WSITYPEDLG", 0, &kTypeTemplate, sizeof kTypeTemplate},
    {RT_DIALOG, "WSIFILEOPENORD", 0, &kOpenTemplate, sizeof kOpenTemplate},
    {RT_DIALOG, "WSIMULTIFILEOPENORD", 0, &kMultiOpenTemplate, sizeof kMultiOpenTemplate},
};

// Both counts come from the arrays, so new strings and items are included without a change here.
// The tables are constants with static lifetime, so the pointers stay valid while the module is
// loaded.
const ZrModuleResources kResources = {kStrings, sizeof kStrings / sizeof kStrings[0], kItems,
                                      sizeof kItems / sizeof kItems[0]};

}  // namespace

// Stands outside the unnamed namespace but in this file, because kResources cannot be named from
// any other.
ZR_MODULE_RESOURCES(kResources)
