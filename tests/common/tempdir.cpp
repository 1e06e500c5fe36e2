#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "zrtest.h"

namespace zrtest {

// Below /tmp, not the build tree: the symbol engine's paths hold 63
// characters, and a deep checkout must not push fixtures past that.
TempDir::TempDir() : TempDir("/tmp") {}

TempDir::TempDir(const std::string &base) {
  mkdir(base.c_str(), 0755);
  std::string pattern = base + "/zr.XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) abort();
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string &name, const std::string &bytes) const {
  std::string full = path_ + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  return full;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunCommand(const std::string &command, std::string *output) {
  std::string cmd = command + " 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunZrhost(const std::string &arguments, std::string *output) {
  return RunCommand(std::string(ZRTEST_BIN_DIR) + "/zrhost " + arguments, output);
}

int MakeFonts(const std::string &script, const std::string &folder, std::string *output) {
  return RunCommand("/usr/bin/python3 " ZRTEST_SOURCE_DIR "/" + script + " '" + folder + "'", output);
}

int WriteProfile(const std::string &windir, std::string *output) {
  return RunCommand("ZRWIN_WINDIR='" + windir + "' bash " ZRTEST_SOURCE_DIR "/scripts/profile.sh " ZRTEST_BUILD_DIR,
                    output);
}

}  // namespace zrtest
