// The module loader: LoadLibrary, FreeLibrary, GetProcAddress and friends
// over dlopen, with Windows' attach and detach calls and one load count per
// file.

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "internal.h"
#include "win/kernel.h"

namespace zrwin {
namespace {

// The C++ runtime's exit list: an entry registered with a handle of our own
// can be taken off it again by finalizing that handle.
extern "C" int __cxa_atexit(void (*function)(void *), void *argument, void *handle);
extern "C" void __cxa_finalize(void *handle);

struct Module {
  std::string path;  // canonical path of the file
  // The file's identity, as dlopen sees it: a hard link or a bind mount of
  // a loaded file is the same module.
  dev_t device = 0;
  ino_t inode = 0;
  void *dl = nullptr;
  int count = 0;
  bool detaching = false;  // its detach call is running or has run
  DLLMAINPROC main = nullptr;
  const ZrModuleResources *resources = nullptr;
};

struct Loader {
  std::vector<std::unique_ptr<Module>> modules;  // in load order
  std::vector<std::unique_ptr<Module>> retired;  // detached at exit, still mapped
  Module program;
  Module *loading = nullptr;  // the module whose static data is being built
  bool unloading = false;     // a freed module's exit entry is being taken off
  // The last table each file registered, for a file that dlopen finds still
  // mapped (its static data is not built again, so it registers nothing).
  std::map<std::pair<dev_t, ino_t>, const ZrModuleResources *> registered;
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

// Resources and strings of a null instance are the program's, as on Windows.
Module *FindOrProgram(HMODULE handle) { return handle == nullptr ? &State().program : Find(handle); }

HMODULE Handle(Module *m) { return reinterpret_cast<HMODULE>(m); }

const std::string &PathOf(Module *m) {
  if (m == &State().program && m->path.empty()) {
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n > 0) m->path.assign(buf, static_cast<size_t>(n));
  }
  return m->path;
}

std::unique_ptr<Module> Take(Module *m) {
  Loader &s = State();
  auto it = std::find_if(s.modules.begin(), s.modules.end(), [m](auto &p) { return p.get() == m; });
  if (it == s.modules.end()) return nullptr;
  std::unique_ptr<Module> taken = std::move(*it);
  s.modules.erase(it);
  return taken;
}

void Unlink(Module *m) {
  Loader &s = State();
  std::unique_ptr<Module> gone = Take(m);
  if (gone == nullptr) return;
  ForgetModuleStrings(Handle(gone.get()));
  dlclose(gone->dl);
  // Its exit entry goes with it, so that loading and freeing a module again
  // and again does not grow the exit list.
  s.unloading = true;
  __cxa_finalize(gone.get());
  s.unloading = false;
}

// Modules still loaded when the process ends are detached, newest first,
// with a non-null reserved argument as on Windows. Each is detached while
// it is still registered (its strings, file name and handle answer as in
// any other call), and only then retired. The files stay mapped: the
// runtime destroys their static data afterwards.
void DetachAllAtExit(void *) {
  Loader &s = State();
  if (s.unloading) return;
  while (!s.modules.empty()) {
    Module *m = s.modules.back().get();
    if (!m->detaching) {
      m->detaching = true;
      if (m->main) m->main(Handle(m), DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
    }
    // The detach may have freed other modules: look the module up again.
    std::unique_ptr<Module> done = Take(m);
    if (done == nullptr) continue;
    ForgetModuleStrings(Handle(m));
    s.retired.push_back(std::move(done));
  }
}

// A name the module's own file exports: dlsym also answers names of the
// libraries the module depends on, which GetProcAddress must not.
void *OwnSymbol(void *dl, const char *name) {
  void *sym = dlsym(dl, name);
  if (sym == nullptr) return nullptr;
  link_map *own = nullptr;
  link_map *where = nullptr;
  Dl_info info{};
  if (dlinfo(dl, RTLD_DI_LINKMAP, &own) != 0 ||
      dladdr1(sym, &info, reinterpret_cast<void **>(&where), RTLD_DL_LINKMAP) == 0 || where != own)
    return nullptr;
  return sym;
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && EqualNoCase(s.substr(s.size() - tail.size()), tail);
}

// The file names a module name stands for, in the order tried: a ".DLL"
// name is the ".so" of the same stem, then the name as written; a name
// without an extension gets ".so" (Windows adds ".DLL").
std::vector<std::string> Candidates(std::string_view name) {
  std::string_view base = name.substr(name.rfind('/') + 1);
  if (EndsWithNoCase(name, ".dll")) return {std::string(name.substr(0, name.size() - 4)) + ".so", std::string(name)};
  if (base.find('.') == std::string_view::npos) return {std::string(name) + ".so"};
  return {std::string(name)};
}

// Only a regular file can be a module: dlopen would wait for ever on a FIFO
// and read a device.
bool IsFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

template <typename T>
bool ReadAt(int fd, off_t offset, T *out) {
  return pread(fd, out, sizeof *out, offset) == static_cast<ssize_t>(sizeof *out);
}

// True when [offset, offset + count * size) lies within a file of `length`
// bytes, without wrapping.
bool Within(uint64_t offset, uint64_t count, uint64_t size, uint64_t length) {
  if (count != 0 && size > length / count) return false;
  return offset <= length && count * size <= length - offset;
}

// Whether the file is a 64-bit x86-64 ELF shared object whose headers and
// loaded segments all lie within the file. dlopen maps segments without
// checking them against the file's length, and the first touch of a page
// past the end kills the process with SIGBUS.
bool IsWholeSharedObject(const std::string &path, struct stat *st) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = false;
  Elf64_Ehdr eh;
  if (fstat(fd, st) == 0 && S_ISREG(st->st_mode) && ReadAt(fd, 0, &eh)) {
    uint64_t length = static_cast<uint64_t>(st->st_size);
    ok = memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == ELFCLASS64 &&
         eh.e_ident[EI_DATA] == ELFDATA2LSB && eh.e_type == ET_DYN && eh.e_machine == EM_X86_64 &&
         eh.e_phentsize == sizeof(Elf64_Phdr) && eh.e_phnum > 0 &&
         Within(eh.e_phoff, eh.e_phnum, sizeof(Elf64_Phdr), length) &&
         (eh.e_shnum == 0 || Within(eh.e_shoff, eh.e_shnum, eh.e_shentsize, length));
    for (int i = 0; ok && i < eh.e_phnum; ++i) {
      Elf64_Phdr ph;
      ok = ReadAt(fd, static_cast<off_t>(eh.e_phoff + uint64_t{sizeof ph} * static_cast<uint64_t>(i)), &ph);
      if (ok && ph.p_type == PT_LOAD) ok = Within(ph.p_offset, 1, ph.p_filesz, length);
    }
  }
  close(fd);
  return ok;
}

// The file a module name stands for, or "": a name with a folder is taken
// as it stands (resolved ignoring case), a bare name is looked for along
// the library path, never in the current directory.
std::string Locate(std::string_view name) {
  for (const std::string &c : Candidates(name)) {
    std::string found = c.find('/') != std::string::npos ? Resolve(c) : SearchFolders(LibraryPath(), c);
    if (!found.empty() && IsFile(found)) return found;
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
  Module *m = FindOrProgram(module);
  return m ? m->resources : nullptr;
}

std::string ModuleBaseName(HINSTANCE module) {
  Module *m = FindOrProgram(module);
  if (m == nullptr) return "";
  const std::string &path = PathOf(m);
  return path.substr(path.rfind('/') + 1);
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
  struct stat st;
  if (!IsWholeSharedObject(path, &st)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  // The same file as dlopen sees it: by its identity, or by the path it was
  // loaded from (dlopen answers a loaded name without looking at the file,
  // which may have been replaced since).
  for (auto &m : s.modules) {
    if (((m->device == st.st_dev && m->inode == st.st_ino) || m->path == path) && !m->detaching) {
      ++m->count;
      return Handle(m.get());
    }
  }

  auto module = std::make_unique<Module>();
  module->path = path;
  module->device = st.st_dev;
  module->inode = st.st_ino;
  void *mapped = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  Module *previous = s.loading;
  s.loading = module.get();
  void *dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  s.loading = previous;
  if (mapped) dlclose(mapped);
  if (dl == nullptr) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  const std::pair<dev_t, ino_t> file{st.st_dev, st.st_ino};
  if (module->resources)
    s.registered[file] = module->resources;
  else if (mapped && s.registered.count(file))
    module->resources = s.registered[file];
  module->dl = dl;
  module->count = 1;
  module->main = reinterpret_cast<DLLMAINPROC>(OwnSymbol(dl, "DllMain"));
  Module *m = module.get();
  s.modules.push_back(std::move(module));

  if (m->main && !m->main(Handle(m), DLL_PROCESS_ATTACH, nullptr)) {
    // As on Windows: a refused attach is followed by the detach call, and
    // the module is unloaded again.
    m->detaching = true;
    m->main(Handle(m), DLL_PROCESS_DETACH, nullptr);
    Unlink(m);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  // Registered after the attach, so that at exit it runs before the static
  // data built so far, the module's included, is destroyed. One entry per
  // loaded module, taken off when the module is unloaded; running it more
  // than once is harmless.
  __cxa_atexit(DetachAllAtExit, nullptr, m);
  return Handle(m);
}

BOOL WINAPI FreeLibrary(HMODULE handle) {
  Module *m = Find(handle);
  if (m == nullptr || m == &State().program) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->detaching) return TRUE;  // freed again from inside its own detach
  if (--m->count > 0) return TRUE;
  m->detaching = true;
  if (m->main) m->main(handle, DLL_PROCESS_DETACH, nullptr);
  Unlink(m);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR procName) {
  Module *m = Find(handle);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports are looked up by name only: the modules export no ordinals.
  void *sym = nullptr;
  if (procName != nullptr && !IS_INTRESOURCE(procName)) {
    void *dl = m->dl ? m->dl : dlopen(nullptr, RTLD_NOW);
    sym = OwnSymbol(dl, procName);
    if (m->dl == nullptr) dlclose(dl);
  }
  if (sym == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

DWORD WINAPI GetModuleFileName(HMODULE handle, LPSTR fileName, DWORD size) {
  Module *m = FindOrProgram(handle);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::string &path = PathOf(m);
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // As Windows does since Vista: a path that does not fit is cut to
  // size - 1 characters, still terminated, and size is returned with
  // ERROR_INSUFFICIENT_BUFFER.
  size_t n = path.size();
  if (n >= size) {
    memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(fileName, path.c_str(), n + 1);
  return static_cast<DWORD>(n);
}

HMODULE WINAPI GetModuleHandle(LPCSTR moduleName) {
  Loader &s = State();
  if (moduleName == nullptr) return Handle(&s.program);
  std::string_view name = moduleName;
  if (name.find('/') != std::string_view::npos) {
    std::string found = Locate(name);
    struct stat st;
    if (!found.empty() && stat(found.c_str(), &st) == 0)
      for (auto &m : s.modules)
        if (m->device == st.st_dev && m->inode == st.st_ino) return Handle(m.get());
  } else {
    for (const std::string &c : Candidates(name))
      for (auto &m : s.modules)
        if (EqualNoCase(ModuleBaseName(Handle(m.get())), c)) return Handle(m.get());
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

}  // extern "C"
