// The Open Data dialog and the names it answers.

#include "loading/opendata.h"

#include <string.h>
#include <unistd.h>

#include "loading/wsiload.h"
#include "report.h"

namespace {
const char kModule[] = "wksfidlg";
constexpr DWORD kAnswerSize = 1024;
// Several names may be long: the multiple form gets a larger answer.
constexpr DWORD kManyAnswerSize = 64 * 1024;
// Counts the terminating NUL, so the longest path a document can hold is one character shorter.
constexpr size_t kPathMax = sizeof(WksDoc::path);
}  // namespace

// The first string is held back as the folder until it is known whether names follow: "/d d", "a",
// "b c" give "/d d/a" and "/d d/b c". Each length is bounded by `size`, so an answer without its
// closing NULs still ends at the buffer.
int ParseFileList(const char *answer, size_t size, std::vector<std::string> &names) {
  names.clear();
  if (answer == nullptr || size == 0 || answer[0] == '\0') return 0;
  size_t first = strnlen(answer, size);
  std::string folder(answer, first);
  size_t at = first + 1;
  while (at < size && answer[at] != '\0') {
    size_t n = strnlen(answer + at, size - at);
    std::string name(answer + at, n);
    // A root folder already ends in a slash; adding another would give "//a".
    names.push_back(folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name);
    at += n + 1;
  }
  // No name followed, so the first string was itself the full path.
  if (names.empty()) names.push_back(folder);
  return static_cast<int>(names.size());
}

// Folding works on the text alone: the file need not exist and symbolic links are not resolved.
bool ExpandPath(const char *name, std::string &full) {
  if (name == nullptr || *name == '\0') {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdUnableToOpen, "");
    return false;
  }
  std::string joined;
  if (name[0] == '/') {
    joined = name;
  } else {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      WKS_REPORT(kModule, ZRMSG_FAILURE, kIdUnableToOpen, name);
      return false;
    }
    joined = std::string(cwd) + "/" + name;
  }
  // Fold "." and ".." and doubled slashes; the letters stay as they are.
  std::vector<std::string> parts;
  size_t at = 0;
  // `<=` admits one last, empty part after a trailing slash; it is skipped, and `at` then passes
  // the size.
  while (at <= joined.size()) {
    size_t end = joined.find('/', at);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(at, end - at);
    if (part == "..") {
      // At the root there is nothing to drop, so "/.." stays "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  full.clear();
  for (const std::string &p : parts) full += "/" + p;
  if (full.empty()) full = "/";
  // Tested after folding, so a long name that shrinks enough passes.
  if (full.size() >= kPathMax) {
    WKS_REPORT(kModule, ZRMSG_FAILURE, kIdPathTooLong, name);
    return false;
  }
  return true;
}

int OpenDataDialog(HWND owner, WksDoc *doc, std::vector<std::string> *names, UINT flags) {
  if (names == nullptr || doc == nullptr || doc->instance == nullptr || doc->instance->loader == nullptr) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  names->clear();
  auto *loader = static_cast<WsiLoader *>(doc->instance->loader);
  bool several = flags & kLoadSeveral;
  // Zero-filled, so an answer left unwritten parses as no names.
  std::vector<char> answer(several ? kManyAnswerSize : kAnswerSize, '\0');
  DWORD size = static_cast<DWORD>(answer.size());
  int chosen = several ? OpenManyDataFiles(loader, owner, kIdFilterSection, "Open Data", answer.data(), size)
                       : OpenOneDataFile(loader, owner, kIdFilterSection, "Open Data", answer.data(), size);
  if (chosen != 1) return 0;
  if (ParseFileList(answer.data(), answer.size(), *names) < 1) {
    WKS_INTERNAL(kModule);
    return 0;
  }
  return 'A';
}
