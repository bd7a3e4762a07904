// The web build's transport for web requests: the browser's fetch, run
// synchronously on the request's worker thread (a worker may wait for an
// answer; the page's main thread never does). The browser follows redirects
// itself and keeps the request to the page's origin rules (CORS).
#include <emscripten/fetch.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdk/WebTransfer.h"

namespace sdk::transfer {
namespace {

// "Name: value" lines of the answer, in order.
void ReadHeaders(emscripten_fetch_t* fetch, WebResponse& r) {
  const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return;
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
  text.resize(length);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = Trim(std::string_view(text).substr(start, end - start));
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
      r.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    start = end + 1;
  }
}

}  // namespace

void Run(WebRequest::State& s) {
  WebResponse& r = s.response;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", s.method.c_str());
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0.001, s.options.timeoutSeconds) * 1000);
  std::vector<const char*> headers;
  for (const auto& [name, value] : s.options.headers) {
    headers.push_back(name.c_str());
    headers.push_back(value.c_str());
  }
  headers.push_back(nullptr);
  if (headers.size() > 1) attr.requestHeaders = headers.data();

  const auto start = std::chrono::steady_clock::now();
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, s.url.c_str());
  if (!fetch) {
    r.error = WebError::Other;
    r.errorText = "the browser could not start the request";
    return;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = fetch->status;
  if (fetch->status == 0) {
    // No answer: the browser tells no more than that, so the time taken
    // tells a timeout from a refusal.
    const bool timedOut = seconds >= s.options.timeoutSeconds * 0.95;
    r.error = timedOut ? WebError::Timeout : WebError::Refused;
    r.errorText = timedOut ? "no answer within the timeout" : "no connection could be made";
    emscripten_fetch_close(fetch);
    return;
  }
  ReadHeaders(fetch, r);
  const std::size_t bytes = static_cast<std::size_t>(fetch->numBytes);
  const std::size_t cap = s.options.maxBodyBytes;
  const bool download = !s.options.downloadPath.empty() && s.method == "GET";
  if (s.method == "HEAD") {
    // no body
  } else if (!download && cap != 0 && bytes > cap) {
    r.error = WebError::TooLarge;
    r.errorText = "the body is larger than " + std::to_string(cap) + " bytes";
  } else if (download) {
    const std::filesystem::path tmp = TemporaryNameFor(s.options.downloadPath);
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    if (!file) {
      r.error = WebError::File;
      r.errorText = "cannot write " + tmp.string();
    } else {
      if (bytes > 0 && std::fwrite(fetch->data, 1, bytes, file) != bytes) {
        r.error = WebError::File;
        r.errorText = "cannot write " + tmp.string();
      }
      r.bodyBytes = bytes;
      FinishDownload(s, tmp, std::fclose(file) == 0);
    }
  } else {
    r.body.assign(fetch->data, bytes);
    r.bodyBytes = bytes;
  }
  emscripten_fetch_close(fetch);
}

}  // namespace sdk::transfer
