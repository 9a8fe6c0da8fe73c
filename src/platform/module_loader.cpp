/*
 * Loads shared libraries and finds symbols in them, with LoadLibraryW and GetProcAddress on
 * Windows and dlopen and dlsym elsewhere; a null handle means none is loaded.
 */
#include "platform/module_loader.h"

#ifdef _WIN32
#include "platform/wide_text.h"
#include "platform/windows_api.h"
#else
#include <dlfcn.h>
#endif

namespace kelvatrix {

bool ModuleOpen(ModuleHandle& handle, const char* name) {
  // An open handle is kept, so a repeated open loads nothing.
  if (!handle) {
#ifdef _WIN32
    handle = reinterpret_cast<ModuleHandle>(LoadLibraryW(Wide(name).c_str()));
#else
    handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
  }
  return handle != nullptr;
}

void ModuleClose(ModuleHandle& handle) {
  if (handle) {
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
  }
  handle = nullptr;
}

ModuleEntry ModuleSymbol(ModuleHandle handle, const char* name) {
  if (!handle) return nullptr;
#ifdef _WIN32
  return reinterpret_cast<ModuleEntry>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
  return dlsym(handle, name);
#endif
}

ModuleEntry ModuleSymbolTracked(ModuleHandle handle, const char* name, bool& allFound) {
  ModuleEntry entry = ModuleSymbol(handle, name);
  // Only ever clears the flag, so one flag can gather many lookups.
  if (!entry) allFound = false;
  return entry;
}

}  // namespace kelvatrix
