// zrhost: loads the libraries by name, as a host application does, and runs
// the jobs that try them.

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host.h"

namespace zrhost {

namespace {

void Usage() {
  fputs(
      "usage: zrhost JOB [ARGS]\n"
      "jobs:\n"
      "  info [DIR...]   bind every module of DIR (default: the folder of zrhost)\n"
      "                  and print its handshake answers\n"
      "  import [--options TEXT] FILE   import FILE with the graphics import filter\n"
      "                  that the profile names for its extension; print its records\n"
      "  sheet [FILE]    fill a worksheet from cell assignments (B3=1.5, A1=\"text\") of FILE\n"
      "                  or standard input and print its used range by the column formats\n"
      "  fonts [FACE TEXT [PNG [HEIGHT]]]  list the typefaces; print a text's outlines, or draw them\n"
      "  cells FILE [--filter NAME]  run a worksheet import filter on FILE and print its cells\n",
      stderr);
}

std::string gProfile;

}  // namespace

int CALLBACK PrintReport(MessageRecord *record) {
  if (!(record->flags & ZRMSG_TEXT)) return ZRMSG_WANTTEXT;
  const char *kind = "message";
  switch (record->flags & ZRMSG_KINDMASK) {
    case ZRMSG_ERROR:
      kind = "error";
      break;
    case ZRMSG_QUESTION:
      kind = "question";
      break;
    case ZRMSG_WARNING:
      kind = "warning";
      break;
    case ZRMSG_INFO:
      kind = "info";
      break;
  }
  fprintf(stderr, "[%s %u %s/%s:%ld] %s\n", kind, record->id, record->internalName ? record->internalName : "",
          record->sourceModule ? record->sourceModule : "", static_cast<long>(record->line),
          record->text ? record->text : "");
  return 0;
}

CallerInfo HostCaller() {
  if (gProfile.empty()) {
    char dir[MAX_PATH];
    GetWindowsDirectory(dir, sizeof dir);
    gProfile = std::string(dir) + "/zrhost.ini";
  }
  CallerInfo info{};
  info.version = 1;
  info.appName = "ZrHost";
  info.profilePath = gProfile.c_str();
  info.callback = PrintReport;
  return info;
}

}  // namespace zrhost

int main(int argc, char **argv) {
  if (argc < 2) {
    zrhost::Usage();
    return 2;
  }
  std::string job = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (job == "info") return zrhost::Info(args);
  if (job == "import") return zrhost::Import(args);
  if (job == "sheet") return zrhost::Sheet(args);
  if (job == "fonts") return zrhost::Fonts(args);
  if (job == "cells") return zrhost::Cells(args);
  zrhost::Usage();
  return 2;
}
