// Error codes of the window manager (GetLastError).
#pragma once

#include "win/types.h"

namespace zrwin {

// Gives the failure values as typed DWORD constants, so they can be compared directly with a
// stored error code; the numbers are those of the Windows system errors.
constexpr DWORD kErrorInvalidWindowHandle = 1400;
constexpr DWORD kErrorInvalidMenuHandle = 1401;
constexpr DWORD kErrorInvalidCursorHandle = 1402;
constexpr DWORD kErrorInvalidAccelHandle = 1403;
constexpr DWORD kErrorTlwWithWsChild = 1406;
constexpr DWORD kErrorCannotFindWndClass = 1407;
constexpr DWORD kErrorInvalidIndex = 1413;
constexpr DWORD kErrorClipboardNotOpen = 1418;
constexpr DWORD kErrorResourceNameNotFound = 1814;

}  // namespace zrwin
