// The module loader: LoadLibrary, FreeLibrary, GetProcAddress and friends
// over dlopen, with Windows' attach and detach calls and one load count per
// file.

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "internal.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

struct Module {
  std::string path;  // canonical path of the file
  void *dl = nullptr;
  int count = 0;
  DLLMAINPROC main = nullptr;
  const ZrModuleResources *resources = nullptr;
};

struct Loader {
  std::vector<std::unique_ptr<Module>> modules;  // in load order
  std::vector<std::unique_ptr<Module>> retired;  // detached at exit, still mapped
  Module program;
  Module *loading = nullptr;  // the module whose static data is being built
  const ZrModuleResources *orphan = nullptr;  // registered while loading failed
  bool exitHandler = false;
  bool exiting = false;
};

// Never destroyed: modules still loaded at exit are detached by the exit
// handler, and nothing of the loader must be gone by then.
Loader &State() {
  static Loader *loader = new Loader;
  return *loader;
}

Module *Find(HMODULE handle) {
  Loader &s = State();
  if (handle == nullptr) return nullptr;
  if (handle == reinterpret_cast<HMODULE>(&s.program)) return &s.program;
  for (auto &m : s.modules)
    if (reinterpret_cast<HMODULE>(m.get()) == handle) return m.get();
  return nullptr;
}

HMODULE Handle(Module *m) { return reinterpret_cast<HMODULE>(m); }

std::string ProgramPath() {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

// Modules still loaded when the process ends are detached, newest first,
// before anything else of the process goes: the exit handler is installed
// at the first load, after the program's own static data was built, so it
// runs before that data is destroyed. The files stay mapped.
void DetachAllAtExit() {
  Loader &s = State();
  s.exiting = true;
  while (!s.modules.empty()) {
    std::unique_ptr<Module> m = std::move(s.modules.back());
    s.modules.pop_back();
    if (m->main) m->main(Handle(m.get()), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
    ForgetModuleStrings(Handle(m.get()));
    s.retired.push_back(std::move(m));  // left mapped: exit-time code may still run in it
  }
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && EqualNoCase(s.substr(s.size() - tail.size()), tail);
}

// The file a module name stands for: a ".DLL" name finds the ".so" of the
// same stem first, then the name as written.
std::string Locate(std::string_view name) {
  std::vector<std::string> candidates;
  if (EndsWithNoCase(name, ".dll")) candidates.push_back(std::string(name.substr(0, name.size() - 4)) + ".so");
  candidates.emplace_back(name);
  for (const std::string &c : candidates) {
    std::string found;
    if (c.find('/') != std::string::npos)
      found = Resolve(c);
    else
      found = SearchFolders(LibraryPath(), c);
    if (!found.empty() && GetFileAttributes(found.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !(GetFileAttributes(found.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
      return found;
  }
  return "";
}

std::string Canonical(const std::string &path) {
  char buf[PATH_MAX + 1];
  if (realpath(path.c_str(), buf) == nullptr) return path;
  return buf;
}

}  // namespace

const ZrModuleResources *ModuleResources(HINSTANCE module) {
  Module *m = Find(module);
  return m ? m->resources : nullptr;
}

std::string ModuleBaseName(HINSTANCE module) {
  Module *m = Find(module);
  if (m == nullptr) return "";
  if (m == &State().program && m->path.empty()) m->path = ProgramPath();
  size_t slash = m->path.rfind('/');
  return slash == std::string::npos ? m->path : m->path.substr(slash + 1);
}

bool IsLiveModule(HINSTANCE module) { return Find(module) != nullptr; }

const std::string &SystemDirectory() {
  static const std::string *dir = [] {
    Dl_info info{};
    std::string path;
    if (dladdr(reinterpret_cast<void *>(&LoadLibrary), &info) && info.dli_fname) path = Canonical(info.dli_fname);
    size_t slash = path.rfind('/');
    return new std::string(slash == std::string::npos ? "." : path.substr(0, slash));
  }();
  return *dir;
}

}  // namespace zrwin

using namespace zrwin;

extern "C" {

ZRWIN_API void ZrRegisterModuleResources(const ZrModuleResources *resources) {
  Loader &s = State();
  if (s.loading)
    s.loading->resources = resources;
  else
    s.program.resources = resources;
}

HMODULE WINAPI LoadLibrary(LPCSTR fileName) {
  Loader &s = State();
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string found = Locate(fileName);
  if (found.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string path = Canonical(found);
  for (auto &m : s.modules) {
    if (m->path == path) {
      ++m->count;
      return Handle(m.get());
    }
  }
  if (!s.exitHandler) {
    s.exitHandler = true;
    atexit(DetachAllAtExit);
  }

  auto module = std::make_unique<Module>();
  module->path = path;
  Module *previous = s.loading;
  s.loading = module.get();
  void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  s.loading = previous;
  if (dl == nullptr) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  module->dl = dl;
  module->count = 1;
  module->main = reinterpret_cast<DLLMAINPROC>(dlsym(dl, "DllMain"));
  Module *m = module.get();
  s.modules.push_back(std::move(module));

  if (m->main && !m->main(Handle(m), DLL_PROCESS_ATTACH, nullptr)) {
    // As on Windows: a refused attach is followed by the detach call, and the
    // module is unloaded again.
    m->main(Handle(m), DLL_PROCESS_DETACH, nullptr);
    ForgetModuleStrings(Handle(m));
    auto it = std::find_if(s.modules.begin(), s.modules.end(), [m](auto &p) { return p.get() == m; });
    std::unique_ptr<Module> gone = std::move(*it);
    s.modules.erase(it);
    dlclose(gone->dl);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return Handle(m);
}

BOOL WINAPI FreeLibrary(HMODULE handle) {
  Loader &s = State();
  Module *m = Find(handle);
  if (m == nullptr || m == &s.program) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--m->count > 0) return TRUE;
  if (m->main) m->main(handle, DLL_PROCESS_DETACH, nullptr);
  ForgetModuleStrings(handle);
  auto it = std::find_if(s.modules.begin(), s.modules.end(), [m](auto &p) { return p.get() == m; });
  if (it == s.modules.end()) return TRUE;  // freed again from inside its own detach
  std::unique_ptr<Module> gone = std::move(*it);
  s.modules.erase(it);
  dlclose(gone->dl);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR procName) {
  Module *m = Find(handle);
  if (m == nullptr || procName == nullptr || IS_INTRESOURCE(procName)) {
    SetLastError(m == nullptr ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void *dl = m->dl ? m->dl : dlopen(nullptr, RTLD_NOW);
  void *sym = dlsym(dl, procName);
  if (sym == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

DWORD WINAPI GetModuleFileName(HMODULE handle, LPSTR fileName, DWORD size) {
  Loader &s = State();
  Module *m = handle == nullptr ? &s.program : Find(handle);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (m == &s.program && m->path.empty()) m->path = ProgramPath();
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // As Windows does since Vista: a path that does not fit is cut, still
  // terminated, and the full size is returned with the error set.
  size_t n = m->path.size();
  if (n >= size) {
    memcpy(fileName, m->path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(fileName, m->path.c_str(), n + 1);
  return static_cast<DWORD>(n);
}

HMODULE WINAPI GetModuleHandle(LPCSTR moduleName) {
  Loader &s = State();
  if (moduleName == nullptr) return Handle(&s.program);
  std::string_view name = moduleName;
  bool withFolder = name.find('/') != std::string_view::npos;
  std::string so = EndsWithNoCase(name, ".dll") ? std::string(name.substr(0, name.size() - 4)) + ".so" : "";
  for (auto &m : s.modules) {
    std::string_view path = m->path;
    std::string_view base = path.substr(path.rfind('/') + 1);
    std::string_view cmp = withFolder ? path : base;
    if (EqualNoCase(cmp, name) || (!so.empty() && EqualNoCase(withFolder ? path : base, so)))
      return Handle(m.get());
  }
  if (withFolder) {
    std::string found = Resolve(name);
    if (!found.empty()) {
      std::string canon = Canonical(found);
      for (auto &m : s.modules)
        if (m->path == canon) return Handle(m.get());
    }
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

}  // extern "C"
