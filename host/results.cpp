// What an import filter's result means, in words, for the cells and
// import jobs.

#include "host.h"
#include "win/writecause.h"

namespace zrhost {

std::string CannotBeWritten(const std::string &file) {
  const char *cause = ZrSafeFileError();
  return file + " cannot be written" + (cause != nullptr && *cause != '\0' ? std::string(": ") + cause : "");
}

std::string ImportResultText(HMODULE filter, int result, const std::string &path) {
  switch (result) {
    case 1:
      return "done";
    case 2:
      return "the options dialog was cancelled";
    case 3:
      return "cancelled in the status dialog";
    case 4:
      return "stopped by the host's sink";
    case 5:
      return "the pre-check finds the file of another kind";
    case 6:
      return "the filter refuses the instance";
    case 7:
      return CannotBeOpened(path);
  }
  // A file the filter's own open refused says why as result 7 does, when
  // the host finds a reason (a file past the filters' 2 GB).
  if (result == ZRIE_OPEN && !OpenProblem(path).empty()) return CannotBeOpened(path);
  // Any other result is the string id of the error the filter reported.
  char text[256];
  int n = result > 0 && result <= 0xFFFF ? LoadString(filter, static_cast<UINT>(result), text, sizeof text) : 0;
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : "error " + std::to_string(result);
}

}  // namespace zrhost
