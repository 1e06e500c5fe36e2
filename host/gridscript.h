// zrhost grid's script: its words played one by one on the grid window
// of a worksheet window, through the scripted user. zrhost grid --help
// lists the words; the commands run through WM_COMMAND with their dialogs
// scripted before.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>

#include "win/win.h"
#include "wks.h"
#include "zrmodule.h"

namespace zrhost {

// Dispatches the messages waiting (at most 100,000), each key offered
// first to the accelerators of the frame's commands, as a host's loop does.
void Pump();
// The frame whose menu the accelerators choose from, and the table (the
// worksheet's, which wksInit hands over); null for none.
void TranslateKeys(HWND frame, HACCEL keys);

// A position worked out in 64 bits, as far as a mouse message carries one
// (16 bits each way): a cell far down the sheet is a point far past the
// window's edge.
inline int MousePosition(int64_t at) { return static_cast<int>(std::clamp<int64_t>(at, INT16_MIN, INT16_MAX)); }

// Pixel positions of cells in a window at A1 with default widths, from the
// system font as the worksheet measures it.
struct Geometry {
  int h = 1, cw = 1, edge0 = 0;
  // The middle of a cell's column and row, and a column's right edge.
  int64_t CellX(long column) const { return edge0 + int64_t{column} * 10 * cw + 5 * cw; }
  int64_t CellY(long row) const { return h + (int64_t{row} + 1) * h + h / 2; }
  int64_t EdgeX(long column) const { return edge0 + (int64_t{column} + 1) * 10 * cw; }
  int X(long column) const { return MousePosition(CellX(column)); }
  int Y(long row) const { return MousePosition(CellY(row)); }
  int Edge(long column) const { return MousePosition(EdgeX(column)); }
};

// The system font's measures, as the worksheet takes them, of windows of
// the MDI client.
Geometry MeasureGeometry(HWND client);

// The reporter of a scripted window: each report printed as every job
// prints it, and each error the libraries send kept as the refusal of the
// word being played.
int CALLBACK ScriptReport(MessageRecord *record);

class GridPlayer;

// The player of one script on the grid window of a document's worksheet
// window; it keeps what a word leaves for a later one.
class GridScript {
 public:
  GridScript(HWND grid, const Geometry &g, const WKS_TABLE &t, HWKS doc);
  ~GridScript();
  GridScript(const GridScript &) = delete;
  GridScript &operator=(const GridScript &) = delete;
  // Plays one word; an error text, or "". A word during which the
  // libraries reported an error failed, for that reason.
  std::string Play(const std::string &word);

 private:
  std::unique_ptr<GridPlayer> player_;
};

}  // namespace zrhost
