// Module resources: string tables (LoadString), and the lookup of dialog
// templates, menus and accelerators by name or number.

#include <string.h>

#include <set>
#include <unordered_map>
#include <utility>

#include "internal.h"
#include "win/user.h"

namespace zrwin {
namespace {

struct Strings {
  // Index of each module's string table, built on first use.
  std::unordered_map<HINSTANCE, std::unordered_map<unsigned, const char *>> index;
  // Hidden strings: (lower-case module file name or "" for all, id).
  std::set<std::pair<std::string, unsigned>> hidden;
};

Strings &State() {
  static Strings *s = new Strings;
  return *s;
}

const char *FindString(HINSTANCE module, unsigned id) {
  const ZrModuleResources *res = ModuleResources(module);
  if (res == nullptr || res->strings == nullptr) return nullptr;
  auto &index = State().index[module];
  if (index.empty())
    for (UINT i = 0; i < res->stringCount; ++i) index.emplace(res->strings[i].id, res->strings[i].text);
  auto it = index.find(id);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace

void ForgetModuleStrings(HINSTANCE module) { State().index.erase(module); }

bool StringHidden(HINSTANCE module, unsigned id) {
  auto &hidden = State().hidden;
  if (hidden.empty()) return false;
  return hidden.count({"", id}) || hidden.count({Lower(ModuleBaseName(module)), id});
}

void ResetStrings() { State().hidden.clear(); }

}  // namespace zrwin

using namespace zrwin;

extern "C" {

// At most size - 1 characters are copied and the buffer is always
// terminated; a missing or hidden string leaves it empty and answers 0. A
// null module is the program, as on Windows.
int WINAPI LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const char *text = FindString(module, id);
  if (text == nullptr || StringHidden(module, id)) {
    buffer[0] = '\0';
    return 0;
  }
  size_t n = strlen(text);
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  memcpy(buffer, text, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

ZRWIN_API const ZrResource *ZrFindResource(HINSTANCE module, LPCSTR name, UINT type) {
  const ZrModuleResources *res = ModuleResources(module);
  if (res == nullptr || name == nullptr) return nullptr;
  for (UINT i = 0; i < res->itemCount; ++i) {
    const ZrResource &r = res->items[i];
    if (r.type != type) continue;
    if (IS_INTRESOURCE(name)) {
      if (r.name == nullptr && r.id == static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name))) return &r;
    } else if (r.name != nullptr && EqualNoCase(r.name, name)) {
      return &r;
    }
  }
  return nullptr;
}

ZRWIN_API void ZrTestHideString(const char *moduleFile, UINT id) {
  // The module is named as LoadLibrary takes it: "ZRTEST32.DLL", "zrtest32"
  // and "zrtest32.so" all name zrtest32.so; a folder is ignored.
  std::string name = moduleFile ? Lower(moduleFile) : std::string();
  name.erase(0, name.rfind('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
    name.replace(name.size() - 4, 4, ".so");
  else if (!name.empty() && name.find('.') == std::string::npos)
    name += ".so";
  State().hidden.insert({name, id});
}

ZRWIN_API void ZrTestShowStrings(void) { State().hidden.clear(); }

}  // extern "C"
