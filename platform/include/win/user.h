/* User-interface services of the platform stand-in: strings of module
 * resources, window classes and windows, messages, painting, dialogs and
 * their controls, menus and accelerators, the multiple-document client,
 * the clipboard, timers, cursors, message boxes and help.
 *
 * Nothing is shown on a screen: windows are records in a tree, painting
 * goes into each window's backing bitmap, and the user is scripted
 * (win/test.h). */
#ifndef ZR_WIN_USER_H
#define ZR_WIN_USER_H

#include "win/resource.h"
#include "win/types.h"

ZRWIN_BEGIN

/* ---- Strings of module resources ------------------------------------------
 * Copies at most size - 1 characters and terminates; returns the number of
 * characters copied, 0 when the string is missing or size is 0. */
ZRWIN_API int WINAPI LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size);

/* ---- Window procedures and classes ---------------------------------------- */
typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

typedef struct tagWNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

/* Classes belong to the module that registers them (several modules may
 * each register a class of the same name) unless CS_GLOBALCLASS is set.
 * The system classes "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX",
 * "SCROLLBAR", "MDICLIENT" and the dialog class "#32770" serve every module.
 * A class that still has windows cannot be unregistered. */
ZRWIN_API ATOM WINAPI RegisterClass(const WNDCLASS *wndClass);
ZRWIN_API BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE module);
ZRWIN_API BOOL WINAPI GetClassInfo(HINSTANCE module, LPCSTR className, LPWNDCLASS wndClass);
ZRWIN_API int WINAPI GetClassName(HWND window, LPSTR buffer, int size);

#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
/* The class's extra bytes at offsets from 0, or the class fields above;
 * the Long forms keep the low 32 bits of a pointer field. */
ZRWIN_API DWORD WINAPI GetClassLong(HWND window, int index);
ZRWIN_API DWORD WINAPI SetClassLong(HWND window, int index, LONG value);
ZRWIN_API ULONG_PTR WINAPI GetClassLongPtr(HWND window, int index);
ZRWIN_API ULONG_PTR WINAPI SetClassLongPtr(HWND window, int index, LONG_PTR value);

/* ---- Window styles --------------------------------------------------------- */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L

#define CW_USEDEFAULT ((int)0x80000000)

/* ---- Messages -------------------------------------------------------------- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGED 0x007D
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_CAPTURECHANGED 0x0215
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_MDIREFRESHMENU 0x0234
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_USER 0x0400

/* WM_ACTIVATE */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
/* WM_SIZE */
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
/* Mouse key flags */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
/* WM_NCHITTEST */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

#define GET_X_LPARAM(lp) ((int)(SHORT)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(SHORT)HIWORD(lp))

typedef struct tagCREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

/* SendMessage runs the window procedure at once. PostMessage queues; the
 * queue hands out posted messages first, then WM_PAINT for a visible window
 * that has an update region, then WM_TIMER for a timer that is due on the
 * virtual clock. GetMessage never blocks: with nothing to hand out it moves
 * the clock on to the next timer, and with no timer it answers 0 as for
 * WM_QUIT (the queue ran dry). A window filter takes the window and its
 * descendants. Messages for a window that is destroyed are dropped. */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define HWND_BROADCAST ((HWND)(ULONG_PTR)0xffff)

ZRWIN_API LRESULT WINAPI SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API BOOL WINAPI PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API void WINAPI PostQuitMessage(int exitCode);
ZRWIN_API BOOL WINAPI PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
ZRWIN_API BOOL WINAPI GetMessage(LPMSG msg, HWND window, UINT first, UINT last);
ZRWIN_API BOOL WINAPI TranslateMessage(const MSG *msg);
ZRWIN_API LRESULT WINAPI DispatchMessage(const MSG *msg);
ZRWIN_API BOOL WINAPI WaitMessage(void);
ZRWIN_API DWORD WINAPI GetMessagePos(void);
ZRWIN_API LONG WINAPI GetMessageTime(void);
ZRWIN_API BOOL WINAPI InSendMessage(void);
ZRWIN_API LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API LRESULT WINAPI DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/* A message number from 0xC000 up, the same for the same name (shared with
 * RegisterClipboardFormat); 0 for an empty name. */
ZRWIN_API UINT WINAPI RegisterWindowMessage(LPCSTR name);

/* ---- Windows --------------------------------------------------------------
 * A destroyed window's handle is refused by every call (IsWindow answers
 * FALSE); handles are never reused in a process. A top-level window lives
 * in screen coordinates, a child in its parent's client coordinates. The
 * frame of a window is fixed: a border 1, a dialog frame 3, a thick frame
 * 4, a caption 19, a menu bar 19 and a scroll bar 16 pixels. */
ZRWIN_API HWND WINAPI CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
#define CreateWindow(c, n, s, x, y, w, h, p, m, i, a) CreateWindowEx(0, c, n, s, x, y, w, h, p, m, i, a)
ZRWIN_API BOOL WINAPI DestroyWindow(HWND window);
ZRWIN_API BOOL WINAPI IsWindow(HWND window);
ZRWIN_API BOOL WINAPI IsChild(HWND parent, HWND window);
/* The parent of a child window, the owner of a top-level one. */
ZRWIN_API HWND WINAPI GetParent(HWND window);
ZRWIN_API HWND WINAPI SetParent(HWND window, HWND newParent);
ZRWIN_API HWND WINAPI GetDesktopWindow(void);

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
/* Siblings in z-order, the topmost first. */
ZRWIN_API HWND WINAPI GetWindow(HWND window, UINT command);
ZRWIN_API HWND WINAPI GetTopWindow(HWND window);
#define GetNextWindow(w, c) GetWindow(w, c)
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
ZRWIN_API HWND WINAPI GetAncestor(HWND window, UINT flags);
/* Top-level windows by class and caption (either may be NULL). */
ZRWIN_API HWND WINAPI FindWindow(LPCSTR className, LPCSTR windowName);
typedef BOOL(CALLBACK *WNDENUMPROC)(HWND, LPARAM);
ZRWIN_API BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param);
ZRWIN_API BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_HWNDPARENT GWLP_HWNDPARENT
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
/* The extra window bytes at offsets from 0 (4 bytes for the Long forms, a
 * pointer for the Ptr forms, both little-endian and unaligned), or the
 * fields above. An offset outside the extra bytes fails with
 * ERROR_INVALID_INDEX (1413) and answers 0. */
ZRWIN_API LONG WINAPI GetWindowLong(HWND window, int index);
ZRWIN_API LONG WINAPI SetWindowLong(HWND window, int index, LONG value);
ZRWIN_API LONG_PTR WINAPI GetWindowLongPtr(HWND window, int index);
ZRWIN_API LONG_PTR WINAPI SetWindowLongPtr(HWND window, int index, LONG_PTR value);
ZRWIN_API WORD WINAPI GetWindowWord(HWND window, int index);
ZRWIN_API WORD WINAPI SetWindowWord(HWND window, int index, WORD value);

ZRWIN_API BOOL WINAPI SetWindowText(HWND window, LPCSTR text);
ZRWIN_API int WINAPI GetWindowText(HWND window, LPSTR buffer, int size);
ZRWIN_API int WINAPI GetWindowTextLength(HWND window);

/* Properties; a name below 0x10000 is an atom. */
ZRWIN_API BOOL WINAPI SetProp(HWND window, LPCSTR name, HANDLE data);
ZRWIN_API HANDLE WINAPI GetProp(HWND window, LPCSTR name);
ZRWIN_API HANDLE WINAPI RemoveProp(HWND window, LPCSTR name);

/* ---- Position, size and state -------------------------------------------- */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)

ZRWIN_API BOOL WINAPI ShowWindow(HWND window, int command);
ZRWIN_API BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
ZRWIN_API BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
ZRWIN_API BOOL WINAPI BringWindowToTop(HWND window);
ZRWIN_API BOOL WINAPI IsWindowVisible(HWND window);
ZRWIN_API BOOL WINAPI IsIconic(HWND window);
ZRWIN_API BOOL WINAPI IsZoomed(HWND window);
ZRWIN_API BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
ZRWIN_API BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
ZRWIN_API BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
ZRWIN_API BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
ZRWIN_API BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
ZRWIN_API BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
ZRWIN_API int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
ZRWIN_API HWND WINAPI WindowFromPoint(POINT point);
ZRWIN_API HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point);

ZRWIN_API BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom);
ZRWIN_API BOOL WINAPI SetRectEmpty(LPRECT rect);
ZRWIN_API BOOL WINAPI CopyRect(LPRECT to, const RECT *from);
ZRWIN_API BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy);
ZRWIN_API BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy);
ZRWIN_API BOOL WINAPI IntersectRect(LPRECT out, const RECT *a, const RECT *b);
ZRWIN_API BOOL WINAPI UnionRect(LPRECT out, const RECT *a, const RECT *b);
ZRWIN_API BOOL WINAPI SubtractRect(LPRECT out, const RECT *a, const RECT *b);
ZRWIN_API BOOL WINAPI IsRectEmpty(const RECT *rect);
ZRWIN_API BOOL WINAPI EqualRect(const RECT *a, const RECT *b);
ZRWIN_API BOOL WINAPI PtInRect(const RECT *rect, POINT point);

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
/* The screen is 1024 x 768 unless a test sets another (win/test.h). */
ZRWIN_API int WINAPI GetSystemMetrics(int index);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
/* The classic grey scheme. */
ZRWIN_API DWORD WINAPI GetSysColor(int index);

/* ---- Enabled state, focus, activation, capture, caret --------------------
 * A disabled window, or one inside a disabled or hidden one, gets no
 * scripted input; a window that is disabled loses the focus. */
ZRWIN_API BOOL WINAPI EnableWindow(HWND window, BOOL enable);
ZRWIN_API BOOL WINAPI IsWindowEnabled(HWND window);
ZRWIN_API HWND WINAPI SetFocus(HWND window);
ZRWIN_API HWND WINAPI GetFocus(void);
ZRWIN_API HWND WINAPI SetActiveWindow(HWND window);
ZRWIN_API HWND WINAPI GetActiveWindow(void);
ZRWIN_API BOOL WINAPI SetForegroundWindow(HWND window);
ZRWIN_API HWND WINAPI GetForegroundWindow(void);
ZRWIN_API HWND WINAPI SetCapture(HWND window);
ZRWIN_API BOOL WINAPI ReleaseCapture(void);
ZRWIN_API HWND WINAPI GetCapture(void);
ZRWIN_API BOOL WINAPI CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
ZRWIN_API BOOL WINAPI DestroyCaret(void);
ZRWIN_API BOOL WINAPI ShowCaret(HWND window);
ZRWIN_API BOOL WINAPI HideCaret(HWND window);
ZRWIN_API BOOL WINAPI SetCaretPos(int x, int y);
ZRWIN_API BOOL WINAPI GetCaretPos(LPPOINT point);

/* ---- Keyboard -------------------------------------------------------------- */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
/* The state as of the last keyboard message taken from the queue: the high
 * bit while down, bit 0 toggled at each press. */
ZRWIN_API SHORT WINAPI GetKeyState(int key);
ZRWIN_API SHORT WINAPI GetAsyncKeyState(int key);
ZRWIN_API BOOL WINAPI GetKeyboardState(LPBYTE state);

/* ---- Timers (on the virtual clock) ---------------------------------------- */
/* The period is kept within 10 ms and 0x7FFFFFFF ms. */
ZRWIN_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
ZRWIN_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

/* ---- Painting --------------------------------------------------------------
 * Each window has a backing bitmap of its whole area (frame included);
 * device contexts of a window draw into it through GDI. The update region
 * is kept as one rectangle (the union of what was invalidated). */
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

ZRWIN_API HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
ZRWIN_API BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT *paint);
/* A device context of the client area (NULL: the screen, drawn nowhere). */
ZRWIN_API HDC WINAPI GetDC(HWND window);
ZRWIN_API HDC WINAPI GetWindowDC(HWND window);
ZRWIN_API int WINAPI ReleaseDC(HWND window, HDC dc);
ZRWIN_API BOOL WINAPI InvalidateRect(HWND window, const RECT *rect, BOOL erase);
ZRWIN_API BOOL WINAPI ValidateRect(HWND window, const RECT *rect);
ZRWIN_API BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
ZRWIN_API BOOL WINAPI UpdateWindow(HWND window);
ZRWIN_API BOOL WINAPI RedrawWindow(HWND window, const RECT *update, HRGN region, UINT flags);
/* Moves the pixels of the client area (or of `scroll` within it) inside
 * `clip` and invalidates what that uncovers. Without `scroll` the children
 * and the pending update region move too. */
ZRWIN_API BOOL WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT *scroll, const RECT *clip);
ZRWIN_API BOOL WINAPI LockWindowUpdate(HWND window);

/* ---- Scroll bars: of a window (SB_HORZ, SB_VERT) or controls (SB_CTL) ---- */
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;

/* SetScrollPos answers the previous position; positions are clamped to the
 * range (less the page). */
ZRWIN_API int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
ZRWIN_API int WINAPI GetScrollPos(HWND window, int bar);
ZRWIN_API BOOL WINAPI SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw);
ZRWIN_API BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT minPos, LPINT maxPos);
ZRWIN_API int WINAPI SetScrollInfo(HWND window, int bar, const SCROLLINFO *info, BOOL redraw);
ZRWIN_API BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
ZRWIN_API BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show);
ZRWIN_API BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows);

/* ---- Dialogs -------------------------------------------------------------
 * Built from the templates of win/resource.h. Positions in dialog units:
 * with DS_SETFONT the base units come from the dialog font's text metrics
 * when GDI can measure it; otherwise from the system cell of 8 x 16. A modal
 * dialog runs the scripted user (win/test.h); when its queue and script run
 * dry it is cancelled as by the Escape key (and ended with IDCANCEL when its
 * procedure does not end it), so a modal dialog always returns. */
#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_NOFAILCREATE 0x0010
#define DS_LOCALEDIT 0x0020
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_NOIDLEMSG 0x0100
#define DS_SETFOREGROUND 0x0200
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000

#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DLGWINDOWEXTRA 48

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

ZRWIN_API HWND WINAPI CreateDialogParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
#define CreateDialog(m, t, p, f) CreateDialogParam(m, t, p, f, 0)
ZRWIN_API HWND WINAPI CreateDialogIndirectParam(HINSTANCE module, const struct ZrDialogTemplate *dialogTemplate,
                                                HWND parent, DLGPROC proc, LPARAM param);
/* The result given to EndDialog; -1 when the dialog could not be made. */
ZRWIN_API INT_PTR WINAPI DialogBoxParam(HINSTANCE module, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
#define DialogBox(m, t, p, f) DialogBoxParam(m, t, p, f, 0)
ZRWIN_API INT_PTR WINAPI DialogBoxIndirectParam(HINSTANCE module, const struct ZrDialogTemplate *dialogTemplate,
                                                HWND parent, DLGPROC proc, LPARAM param);
ZRWIN_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
ZRWIN_API LRESULT WINAPI DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG msg);
ZRWIN_API HWND WINAPI GetDlgItem(HWND dialog, int id);
ZRWIN_API int WINAPI GetDlgCtrlID(HWND window);
ZRWIN_API LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API BOOL WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text);
ZRWIN_API UINT WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
ZRWIN_API BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
ZRWIN_API UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL isSigned);
ZRWIN_API BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
ZRWIN_API UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
ZRWIN_API BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check);
ZRWIN_API HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
ZRWIN_API HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
ZRWIN_API BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
/* The system cell: low word 8, high word 16. */
ZRWIN_API LONG WINAPI GetDialogBaseUnits(void);

/* ---- Buttons --------------------------------------------------------------- */
#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_3STATE 0x0005
#define BS_AUTO3STATE 0x0006
#define BS_GROUPBOX 0x0007
#define BS_USERBUTTON 0x0008
#define BS_AUTORADIOBUTTON 0x0009
#define BS_OWNERDRAW 0x000B
#define BS_TYPEMASK 0x000F
#define BS_LEFTTEXT 0x0020
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BN_CLICKED 0
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

/* ---- Static controls ------------------------------------------------------ */
#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_BLACKRECT 0x0004
#define SS_GRAYRECT 0x0005
#define SS_WHITERECT 0x0006
#define SS_BLACKFRAME 0x0007
#define SS_GRAYFRAME 0x0008
#define SS_WHITEFRAME 0x0009
#define SS_SIMPLE 0x000B
#define SS_LEFTNOWORDWRAP 0x000C
#define SS_OWNERDRAW 0x000D
#define SS_BITMAP 0x000E
#define SS_TYPEMASK 0x001F
#define SS_NOPREFIX 0x0080
#define SS_NOTIFY 0x0100
#define SS_SUNKEN 0x1000
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STN_CLICKED 0
#define STN_DBLCLK 1

/* ---- Edit controls --------------------------------------------------------
 * Text limit 32767 by default; EM_LIMITTEXT 0 means the same. A multi-line
 * control breaks lines at CR LF. */
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_OEMCONVERT 0x0400
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

/* ---- List boxes ------------------------------------------------------------ */
#define LBS_NOTIFY 0x0001
#define LBS_SORT 0x0002
#define LBS_NOREDRAW 0x0004
#define LBS_MULTIPLESEL 0x0008
#define LBS_OWNERDRAWFIXED 0x0010
#define LBS_OWNERDRAWVARIABLE 0x0020
#define LBS_HASSTRINGS 0x0040
#define LBS_USETABSTOPS 0x0080
#define LBS_NOINTEGRALHEIGHT 0x0100
#define LBS_MULTICOLUMN 0x0200
#define LBS_WANTKEYBOARDINPUT 0x0400
#define LBS_EXTENDEDSEL 0x0800
#define LBS_DISABLENOSCROLL 0x1000
#define LBS_NOSEL 0x4000
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_DIR 0x018D
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* ---- Combo boxes: the list and the edit field are held by the combo box
 * itself (no child windows). ------------------------------------------------ */
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
#define CBS_DROPDOWNLIST 0x0003
#define CBS_OWNERDRAWFIXED 0x0010
#define CBS_OWNERDRAWVARIABLE 0x0020
#define CBS_AUTOHSCROLL 0x0040
#define CBS_SORT 0x0100
#define CBS_HASSTRINGS 0x0200
#define CBS_NOINTEGRALHEIGHT 0x0400
#define CBS_UPPERCASE 0x2000
#define CBS_LOWERCASE 0x4000
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_DIR 0x0145
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

/* ---- Menus and accelerators (state only; nothing is drawn) ---------------- */
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_MOUSESELECT 0x00008000L

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

#define TPM_LEFTALIGN 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

ZRWIN_API HMENU WINAPI CreateMenu(void);
ZRWIN_API HMENU WINAPI CreatePopupMenu(void);
/* Destroys the menu and its popups. */
ZRWIN_API BOOL WINAPI DestroyMenu(HMENU menu);
ZRWIN_API BOOL WINAPI IsMenu(HMENU menu);
ZRWIN_API HMENU WINAPI LoadMenu(HINSTANCE module, LPCSTR name);
/* An item's id is a popup's handle with MF_POPUP. */
ZRWIN_API BOOL WINAPI AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
ZRWIN_API BOOL WINAPI InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
ZRWIN_API BOOL WINAPI ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text);
ZRWIN_API BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags);
ZRWIN_API BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
/* The item's previous state (MF_GRAYED, MF_DISABLED), or -1. */
ZRWIN_API BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT flags);
/* The previous check state, or -1. */
ZRWIN_API DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT flags);
/* The item's flags, or -1; for a popup the item count in the high byte. */
ZRWIN_API UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags);
ZRWIN_API int WINAPI GetMenuItemCount(HMENU menu);
/* -1 for a popup or a position out of range. */
ZRWIN_API UINT WINAPI GetMenuItemID(HMENU menu, int position);
ZRWIN_API HMENU WINAPI GetSubMenu(HMENU menu, int position);
ZRWIN_API int WINAPI GetMenuString(HMENU menu, UINT id, LPSTR buffer, int size, UINT flags);
ZRWIN_API HMENU WINAPI GetMenu(HWND window);
ZRWIN_API BOOL WINAPI SetMenu(HWND window, HMENU menu);
ZRWIN_API BOOL WINAPI DrawMenuBar(HWND window);
/* The window's own copy of the system menu (Restore, Move, Size, Minimize,
 * Maximize, a separator, Close), made on first use; revert drops the copy. */
ZRWIN_API HMENU WINAPI GetSystemMenu(HWND window, BOOL revert);
/* A scripted choice (win/test.h) or none: answers the command with
 * TPM_RETURNCMD (0 for none), else TRUE after posting it. */
ZRWIN_API BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT *rect);

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
ZRWIN_API HACCEL WINAPI LoadAccelerators(HINSTANCE module, LPCSTR name);
ZRWIN_API HACCEL WINAPI CreateAcceleratorTable(const ACCEL *entries, int count);
ZRWIN_API BOOL WINAPI DestroyAcceleratorTable(HACCEL table);
ZRWIN_API int WINAPI CopyAcceleratorTable(HACCEL table, ACCEL *entries, int count);
/* Sends WM_COMMAND (high word 1) to the window for a matching key, unless
 * the command's item in the window's menu is disabled. */
ZRWIN_API int WINAPI TranslateAccelerator(HWND window, HACCEL table, LPMSG msg);

/* ---- The multiple-document client ---------------------------------------- */
typedef struct tagCLIENTCREATESTRUCT {
  HANDLE hWindowMenu;
  UINT idFirstChild;
} CLIENTCREATESTRUCT, *LPCLIENTCREATESTRUCT;

typedef struct tagMDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HANDLE hOwner;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style;
  LPARAM lParam;
} MDICREATESTRUCT, *LPMDICREATESTRUCT;
#define MDIS_ALLCHILDSTYLES 0x0001

ZRWIN_API LRESULT WINAPI DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API LRESULT WINAPI DefMDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
ZRWIN_API BOOL WINAPI TranslateMDISysAccel(HWND client, LPMSG msg);

/* ---- Clipboard --------------------------------------------------------------
 * One clipboard per process. Data handles are global memory blocks (or GDI
 * objects for the bitmap formats) owned by the clipboard from
 * SetClipboardData on and freed when it is emptied. A format set with NULL
 * data is rendered by its owner (WM_RENDERFORMAT) on the first
 * GetClipboardData; the owner gets WM_RENDERALLFORMATS when it is destroyed
 * with formats unrendered, and WM_DESTROYCLIPBOARD when the clipboard is
 * emptied. */
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_ENHMETAFILE 14
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF

ZRWIN_API BOOL WINAPI OpenClipboard(HWND owner);
ZRWIN_API BOOL WINAPI CloseClipboard(void);
ZRWIN_API BOOL WINAPI EmptyClipboard(void);
/* The data handle, or NULL on failure; NULL data promises the format. */
ZRWIN_API HANDLE WINAPI SetClipboardData(UINT format, HANDLE data);
ZRWIN_API HANDLE WINAPI GetClipboardData(UINT format);
ZRWIN_API BOOL WINAPI IsClipboardFormatAvailable(UINT format);
ZRWIN_API int WINAPI CountClipboardFormats(void);
/* The formats in the order they were set; 0 after the last. */
ZRWIN_API UINT WINAPI EnumClipboardFormats(UINT format);
ZRWIN_API UINT WINAPI RegisterClipboardFormat(LPCSTR name);
/* Registered formats only; 0 for the predefined ones. */
ZRWIN_API int WINAPI GetClipboardFormatName(UINT format, LPSTR buffer, int size);
ZRWIN_API HWND WINAPI GetClipboardOwner(void);
ZRWIN_API HWND WINAPI GetOpenClipboardWindow(void);

/* ---- Cursors and icons (state, recorded) ----------------------------------- */
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

/* System cursors with a NULL module; a module's cursor when it has an
 * RT_CURSOR resource of that name (or number). The same name gives the same
 * handle. */
ZRWIN_API HCURSOR WINAPI LoadCursor(HINSTANCE module, LPCSTR name);
ZRWIN_API HICON WINAPI LoadIcon(HINSTANCE module, LPCSTR name);
ZRWIN_API BOOL WINAPI DestroyCursor(HCURSOR cursor);
ZRWIN_API BOOL WINAPI DestroyIcon(HICON icon);
ZRWIN_API HCURSOR WINAPI SetCursor(HCURSOR cursor);
ZRWIN_API HCURSOR WINAPI GetCursor(void);
ZRWIN_API int WINAPI ShowCursor(BOOL show);
ZRWIN_API BOOL WINAPI GetCursorPos(LPPOINT point);
ZRWIN_API BOOL WINAPI SetCursorPos(int x, int y);
ZRWIN_API BOOL WINAPI ClipCursor(const RECT *rect);
ZRWIN_API BOOL WINAPI GetClipCursor(LPRECT rect);

/* ---- Message boxes and feedback ------------------------------------------
 * Nothing is shown: a scripted answer is taken (win/test.h), else the
 * default button; every box, beep and help call is recorded. */
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_TYPEMASK 0x0000000F
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFMASK 0x00000F00
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

ZRWIN_API int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
ZRWIN_API BOOL WINAPI MessageBeep(UINT type);

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_FINDER 0x000B
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203
/* Recorded (win/test.h); always succeeds. */
ZRWIN_API BOOL WINAPI WinHelp(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);

ZRWIN_END

#endif
