/*
 * Loads libcurl at run time and binds the functions it needs into a table of pointers. Get opens
 * the library once for the whole process and hands every caller the same table, or the same error
 * text.
 */
#include "platform/sdk/CurlLibrary.h"

#include <memory>
#include <mutex>

#include "platform/sdk/SharedLibrary.h"

namespace sdk {
namespace {

std::string& FileName() {
  static std::string name = "libcurl.so.4";
  return name;
}

}  // namespace

// Has to come before the first Get, which reads the name once; a later change does not reload the
// library.
void CurlLibrary::UseFile(std::string soname) { FileName() = std::move(soname); }

std::unique_ptr<CurlLibrary> CurlLibrary::Open(const std::string& soname, std::string& error) {
  auto table = std::make_unique<CurlLibrary>();
  const bool bound = BindSharedLibrary(soname, *table, [](CurlLibrary& t, auto& find) {
    find(t.global_init, "curl_global_init");
    find(t.easy_init, "curl_easy_init");
    find(t.easy_setopt, "curl_easy_setopt");
    find(t.easy_perform, "curl_easy_perform");
    find(t.easy_getinfo, "curl_easy_getinfo");
    find(t.easy_cleanup, "curl_easy_cleanup");
    find(t.easy_strerror, "curl_easy_strerror");
    find(t.slist_append, "curl_slist_append");
    find(t.slist_free_all, "curl_slist_free_all");
  }, error);
  if (!bound) return nullptr;
  return table;
}

const CurlLibrary* CurlLibrary::Get(std::string& error) {
  static std::once_flag once;
  static const CurlLibrary* library = nullptr;  // kept until the program ends
  static std::string why;
  // Runs once even when it fails: there is no second try, and `why` keeps the reason for later
  // callers. Threads arriving meanwhile wait here until the start is finished.
  std::call_once(once, [] {
    std::unique_ptr<CurlLibrary> opened = Open(FileName(), why);
    if (!opened) return;
    // Once, before any request of any thread uses the library.
    if (const CURLcode code = opened->global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
      why = FileName() + " could not start: " + opened->easy_strerror(code);
      return;
    }
    // Published only after global_init succeeded, and released from its owner so the returned
    // pointer never dangles.
    library = opened.release();
  });
  if (!library) error = why;
  return library;
}

}  // namespace sdk
