// The conversions of texts at zrhost's edges from any bytes, read as UTF-8
// and as another codeset: a text either converts to Windows-1252 and back
// to the same bytes, or is refused at a fault inside it; any Windows-1252
// bytes print as UTF-8 that converts back to them; a report prints as
// UTF-8.

#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "codepage.h"

namespace {

// Whether `text` is UTF-8 throughout (no overlong form, no surrogate,
// nothing past U+10FFFF).
bool IsUtf8(const std::string &text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t n = lead < 0x80                    ? 1
               : lead >= 0xC2 && lead <= 0xDF ? 2
               : lead >= 0xE0 && lead <= 0xEF ? 3
               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                              : 0;
    if (n == 0 || text.size() - at < n) return false;
    uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    at += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  for (const char *codeset : {"UTF-8", "ISO-8859-15", "EUC-JP"}) {
    std::string ansi = "unchanged";
    zrhost::TextFault fault;
    if (zrhost::ToWindows1252(bytes, codeset, &ansi, &fault)) {
      if (ansi.size() > bytes.size()) abort();
      if (zrhost::FromWindows1252(ansi, codeset) != bytes) abort();
    } else {
      if (ansi != "unchanged" || fault.byte >= bytes.size() || fault.character > fault.byte) abort();
      if (fault.subject.empty() || fault.complaint.empty()) abort();
    }
  }
  // Every Windows-1252 text prints, and reads back.
  std::string back;
  const std::string shown = zrhost::FromWindows1252(bytes, "UTF-8");
  if (!zrhost::ToWindows1252(shown, "UTF-8", &back, nullptr) || back != bytes) abort();
  if (!IsUtf8(zrhost::ReportText(bytes))) abort();
  return 0;
}
