#pragma once
// Opening a shared library while the game runs, for the libraries that only
// some runs need (pictures, the mixer, the web client): the library is looked
// up by its file name, and each function of a table of pointers is found by
// its name.
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace sdk {

// Opens `soname` and fills `table` through `bind(table, find)`, where
// find(slot, "name") sets one pointer. True when the library opened and every
// function was found; the handle then stays open for the rest of the run (the
// functions are used until the program ends). Otherwise `error` says what is
// missing and the library is closed again.
template <typename Table, typename Bind>
bool BindSharedLibrary(const std::string& soname, Table& table, Bind bind, std::string& error) {
#ifdef __EMSCRIPTEN__
  // A web page links what it uses and opens no library later (emscripten's
  // dlopen would stop the program).
  error = "cannot load " + soname + ": a web page opens no shared libraries";
  return false;
#endif
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    error = "cannot load " + soname + ": " + (e ? e : "not found");
    return false;
  }
  std::string missing;
  auto find = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
    if (!slot) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
  bind(table, find);
  if (!missing.empty()) {
    ::dlclose(handle);
    table = Table{};
    error = soname + " lacks " + missing;
    return false;
  }
  return true;
}

}  // namespace sdk
