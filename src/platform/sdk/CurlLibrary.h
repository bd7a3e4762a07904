#pragma once
// libcurl, opened when the first web request runs rather than when the
// program starts: a game that makes no request (a headless script, a player
// offline with nothing configured) never loads it nor the two dozen TLS,
// Kerberos, LDAP and SSH libraries it brings along. The web client calls it
// through this table.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace sdk {

// The functions of libcurl the game calls.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;

  // The library the game uses, opened and started (curl_global_init) on the
  // first call, from any thread; nullptr with `error` saying why when it is
  // not installed, lacks a function or cannot start. The outcome is kept: a
  // missing library is looked for once.
  static const CurlLibrary* Get(std::string& error);
  // The file Get opens, "libcurl.so.4" unless changed before the first Get
  // (tests name a missing one).
  static void UseFile(std::string soname);

  // Opens `soname` and finds every function, without starting it; the
  // handle stays open. nullptr with `error` as for Get.
  static std::unique_ptr<CurlLibrary> Open(const std::string& soname, std::string& error);
};

}  // namespace sdk
