// The desktop's web transport: libcurl, opened when the first request runs.
// Redirects are followed here, one answer at a time, each new address
// checked by RedirectAllowed before it is asked.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/sdk/CurlLibrary.h"
#include "platform/sdk/WebTransfer.h"

namespace sdk::transfer {
namespace {

// What the worker keeps while curl runs.
struct Transfer {
  WebRequest::State* state;
  std::FILE* file = nullptr;
  bool tooLarge = false;
  bool fileFailed = false;
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line = Trim(std::string_view(data, n));
  WebResponse& r = t->state->response;
  if (line.size() >= 5 && EqualsNoCase(line.substr(0, 5), "HTTP/")) {
    // A new answer begins (after a redirect or an interim "100 Continue"):
    // only the final answer's headers are kept.
    r.headers.clear();
    return n;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;
  r.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  WebResponse& r = t->state->response;
  const std::size_t cap = t->state->options.maxBodyBytes;
  if (cap != 0 && r.bodyBytes + n > cap) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  if (t->file) {
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->fileFailed = true;
      return 0;
    }
  } else {
    r.body.append(data, n);
  }
  r.bodyBytes += n;
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->state->abort.load() ? 1 : 0;  // non-zero stops the transfer
}

WebError ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return WebError::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return WebError::Refused;
    case CURLE_OPERATION_TIMEDOUT: return WebError::Timeout;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return WebError::Truncated;
    case CURLE_ABORTED_BY_CALLBACK: return WebError::Aborted;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return WebError::InvalidUrl;
    default: return WebError::Other;
  }
}

}  // namespace

void Run(WebRequest::State& s) {
  WebResponse& r = s.response;
  std::string missing;
  const CurlLibrary* lib = CurlLibrary::Get(missing);
  if (!lib) {
    // Said once in the log; every request then fails the same way.
    static std::once_flag told;
    std::call_once(told, [&] { engine::Log::Error("Web requests: the web library is missing (" + missing + ")"); });
    r.error = WebError::Other;
    r.errorText = "the web library is missing: " + missing;
    return;
  }
  CURL* curl = lib->easy_init();
  if (!curl) {
    r.error = WebError::Other;
    r.errorText = "the web library could not start a request";
    return;
  }
  Transfer t{&s};
  std::filesystem::path tmp;
  const bool download = !s.options.downloadPath.empty() && s.method == "GET";
  if (download) tmp = TemporaryNameFor(s.options.downloadPath);
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : s.options.headers) headers = lib->slist_append(headers, (name + ": " + value).c_str());

  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, one answer at a time, so that each new
  // address is checked before it is asked (RedirectAllowed).
  lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  if (s.options.connectTimeoutSeconds > 0) {
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.options.connectTimeoutSeconds * 1000));
  }
  if (s.method == "HEAD") lib->easy_setopt(curl, CURLOPT_NOBODY, 1L);
  lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  lib->easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  lib->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  if (headers) lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  const auto started = std::chrono::steady_clock::now();
  std::string url = s.url;
  for (int hop = 0;; ++hop) {
    // Each answer starts from nothing: the body of a redirect is not kept.
    r.body.clear();
    r.bodyBytes = 0;
    if (download) {
      if (t.file) std::fclose(t.file);
      t.file = std::fopen(tmp.c_str(), "wb");
      if (!t.file) {
        r.error = WebError::File;
        r.errorText = "cannot write " + tmp.string();
        break;
      }
    }
    const double left = s.options.timeoutSeconds -
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0.001, left) * 1000));
    errorBuffer[0] = '\0';
    const CURLcode code = lib->easy_perform(curl);
    long status = 0;
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    r.error = ErrorOf(code);
    if (t.tooLarge) r.error = WebError::TooLarge;
    if (t.fileFailed) r.error = WebError::File;
    if (r.error == WebError::TooLarge) {
      r.errorText = "the body is larger than " + std::to_string(s.options.maxBodyBytes) + " bytes";
    } else if (r.error != WebError::None) {
      r.errorText = errorBuffer[0] ? errorBuffer : lib->easy_strerror(code);
    }
    char* location = nullptr;
    const bool redirect = r.error == WebError::None && s.options.followRedirects && status >= 300 && status < 400 &&
                          lib->easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location;
    if (!redirect) break;
    const std::string next = location;
    if (hop + 1 > kMaxRedirects) {
      r.error = WebError::InvalidUrl;
      r.errorText = "more than " + std::to_string(kMaxRedirects) + " redirects";
      break;
    }
    if (!IsWebAddress(next) || !RedirectAllowed(url, next)) {
      // Only to https, or on to the same host: a server cannot send the
      // game to another host in the clear, nor to anything but the web.
      r.error = WebError::InvalidUrl;
      r.errorText = "redirect from " + url + " to " + next + " refused";
      break;
    }
    url = next;
  }
  lib->slist_free_all(headers);
  lib->easy_cleanup(curl);

  if (download && t.file) {
    FinishDownload(s, tmp, std::fclose(t.file) == 0);
  } else if (download) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
  }
}

}  // namespace sdk::transfer
