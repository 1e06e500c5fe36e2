// Internals shared by the parts of the platform stand-in.
#pragma once

#include <string>
#include <string_view>

#include "win/resource.h"
#include "win/types.h"

namespace zrwin {

// ---- Loader and resources (kernel/loader.cpp, kernel/resources.cpp) ----

// The resources registered for a module, or null.
const ZrModuleResources *ModuleResources(HINSTANCE module);
// The module's file name without its folder, or "" for an unknown handle.
std::string ModuleBaseName(HINSTANCE module);
bool IsLiveModule(HINSTANCE module);
// The folder that holds libzrwin.so: the stand-in's system directory.
const std::string &SystemDirectory();
// The system directory followed by the folders of the library path.
std::string LibraryPath();
// Called by the loader when a module's record goes away.
void ForgetModuleStrings(HINSTANCE module);
bool StringHidden(HINSTANCE module, unsigned id);

// ---- Paths (kernel/paths.cpp) ----

bool EqualNoCase(std::string_view a, std::string_view b);
std::string Lower(std::string_view s);
// The Windows directory, created on first use.
const std::string WindowsDirectory();
// A path resolved ignoring letter case; "" when it does not exist (or, with
// forCreate, when its folder does not).
std::string Resolve(std::string_view path, bool forCreate = false);
// Searches the folders of a ':'-separated list for a file, ignoring case.
std::string SearchFolders(std::string_view folders, std::string_view fileName);

// ---- Failure injection and call counts (kernel/system.cpp) ----

// True when this call of the kind is to fail; counts the call.
bool FailThisCall(int kind);

// ---- Resetting (each part resets its own controls and records) ----
void ResetKernel();
void ResetUser();

}  // namespace zrwin
