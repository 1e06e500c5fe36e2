// zrhost grid's scripts from any bytes, played on a worksheet window of a
// small document: keys, typed text, clicks, marks, column edges and the
// window's commands with their dialogs. Each word is played or refused
// with a reason, and the document's used range stays on the sheet. Words
// that open files are left out (they would read whatever file a word
// names), and so are drags held past an edge for more than a few steps,
// which only take longer.

#include <stdint.h>

#include <sstream>
#include <string>

#include "gridscript.h"
#include "worksheet_host.h"

namespace {

bool Skipped(const std::string &word) {
  size_t colon = word.find(':');
  std::string verb = word.substr(0, colon);
  while (verb.size() > 2 && (verb.compare(0, 2, "S-") == 0 || verb.compare(0, 2, "C-") == 0)) verb.erase(0, 2);
  if (verb == "open") return true;
  if (verb == "past") {
    size_t digits = word.find_last_not_of("0123456789");
    return digits + 1 < word.size() && (word.size() - digits - 1 > 2);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  WorksheetHost::MakeProfile("gridscript-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static WorksheetHost sheet;
  if (size > 512) return 0;
  HWKS doc = sheet.t.wksCreate(WorksheetHost::kKey);
  if (doc == nullptr) return 0;
  const float values[] = {3, 1, 2, 10, 20};
  for (int i = 0; i < 5; ++i) sheet.t.wksSetCell(doc, i % 3, i / 3, &values[i], WKS_NUMBER);
  sheet.t.wksSetCell(doc, 2, 1, "x", WKS_TEXT);
  RECT place = {0, 0, 660, 440};
  HWND window = sheet.t.wksCreateWindow(doc, &place, 0);
  HWND grid = window ? GetDlgItem(window, 3080) : nullptr;
  if (grid != nullptr) {
    zrhost::Pump();
    ZrTestSetClockAutoAdvance(0);
    {
      zrhost::GridScript player(grid, zrhost::MeasureGeometry(sheet.client), sheet.t, doc);
      std::istringstream words(std::string(reinterpret_cast<const char *>(data), size));
      int count = 0;
      for (std::string word; count < 24 && words >> word; ++count)
        if (!Skipped(word)) player.Play(word);
    }
    ZrTestSetClockAutoAdvance(1);
    ZrTestScriptClear();
    zrhost::Pump();
    sheet.CheckUsedRange(doc);
  }
  // A word may have closed the window (New), so it goes only when it is
  // still there.
  if (window && IsWindow(window)) sheet.t.wksDestroyWindow(window);
  sheet.t.wksDestroy(doc);
  sheet.EmptyTheClipboard();
  return 0;
}
