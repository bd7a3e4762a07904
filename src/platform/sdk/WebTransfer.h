#pragma once
// Inside the web client: one request's state, shared by the client (which
// starts requests on worker threads and ends them on the main thread) and
// the transport that moves the bytes: libcurl on the desktop
// (CurlTransfer.cpp), the browser's fetch on the web (platform/web).
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/sdk/WebClient.h"

namespace sdk {

struct WebRequest::State {
  std::string method;
  std::string url;
  WebRequestOptions options;
  WebCallback callback;
  std::atomic<bool> abort{false};
  // Written by the worker until it posts the completion, read on the main
  // thread after that.
  WebResponse response;
  // Main thread only.
  bool done = false;
};

namespace transfer {

bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view s);
bool IsWebAddress(const std::string& url);
// A fresh temporary name next to a download's target.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target);
// Ends a download whose body went into `tmp` (closed: whether closing it
// succeeded): renamed onto the target when the response is ok, else removed.
void FinishDownload(WebRequest::State& s, const std::filesystem::path& tmp, bool closed);

// Runs the request (an http or https address: the client has checked) on
// the calling (worker) thread and fills s.response; s.abort may be set
// meanwhile. Each platform's transport defines it.
void Run(WebRequest::State& s);

}  // namespace transfer
}  // namespace sdk
