#include "platform/sdk/CurlLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <type_traits>

namespace sdk {
namespace {

std::string& FileName() {
  static std::string name = "libcurl.so.4";
  return name;
}

}  // namespace

void CurlLibrary::UseFile(std::string soname) { FileName() = std::move(soname); }

std::unique_ptr<CurlLibrary> CurlLibrary::Open(const std::string& soname, std::string& error) {
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    error = "cannot load " + soname + ": " + (e ? e : "not found");
    return nullptr;
  }
  // The handle stays open: requests may run until the program ends.
  auto table = std::make_unique<CurlLibrary>();
  std::string missing;
  auto find = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
    if (!slot) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
  find(table->global_init, "curl_global_init");
  find(table->easy_init, "curl_easy_init");
  find(table->easy_setopt, "curl_easy_setopt");
  find(table->easy_perform, "curl_easy_perform");
  find(table->easy_getinfo, "curl_easy_getinfo");
  find(table->easy_cleanup, "curl_easy_cleanup");
  find(table->easy_strerror, "curl_easy_strerror");
  find(table->slist_append, "curl_slist_append");
  find(table->slist_free_all, "curl_slist_free_all");
  if (!missing.empty()) {
    ::dlclose(handle);
    error = soname + " lacks " + missing;
    return nullptr;
  }
  return table;
}

const CurlLibrary* CurlLibrary::Get(std::string& error) {
  static std::once_flag once;
  static const CurlLibrary* library = nullptr;  // kept until the program ends
  static std::string why;
  std::call_once(once, [] {
    std::unique_ptr<CurlLibrary> opened = Open(FileName(), why);
    if (!opened) return;
    // Once, before any request of any thread uses the library.
    if (const CURLcode code = opened->global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
      why = FileName() + " could not start: " + opened->easy_strerror(code);
      return;
    }
    library = opened.release();
  });
  if (!library) error = why;
  return library;
}

}  // namespace sdk
