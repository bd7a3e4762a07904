#pragma once
// Web requests for the game: GET and HEAD over HTTP(S), run by the
// platform's transport (libcurl on the desktop, the browser's fetch on the
// web) on one of a few worker threads (the requests wait their turn in the
// order they were made), with their completion handed back to the main thread through
// ThreadDispatcher (so it runs in the main-thread phase of a frame, like any
// other SDK report). The workers never log: what they have to say is written
// on the main thread as the request ends. Get and Head never throw; a
// request that cannot even start ends like any failed one.
//
//   sdk::WebRequestOptions o;
//   o.timeoutSeconds = 5;
//   sdk::WebRequest r = sdk::WebClient::Get(url, o, [](const sdk::WebResponse& res) {
//     if (res.ok()) ... res.status, res.Header("date"), res.body ...
//   });
//
// From a routine the same request is awaited:
//
//   sdk::WebRequest r = sdk::WebClient::Head(url, o);
//   co_await r.Wait();
//   if (r.response().ok()) ...
//
// Every request ends exactly once: its callback runs once, on the main thread,
// with a response that says how it ended (Error). A request that was aborted
// (WebRequest::Abort, or the engine being reset) ends without its callback.
//
// The body goes into memory, cut off with Error::TooLarge beyond
// maxBodyBytes, or into a file (downloadPath), cut off beyond
// maxDownloadBytes. A download is written under a
// temporary name next to the target and renamed onto it only when the whole
// body arrived with a 2xx status, so the target is never a torn or error page.
// Only http and https addresses are asked. A redirect is followed only to
// an https address or to the same scheme, host and port, at most
// kMaxRedirects times; any other ends the request with InvalidUrl.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Routine.h"

namespace sdk {

enum class WebError {
  None = 0,       // the server answered (any status) and the body arrived whole
  InvalidUrl,     // not an http/https address
  Refused,        // no connection could be made (refused, unreachable, name unknown)
  Timeout,        // the whole request took longer than its timeout
  Truncated,      // the connection ended before the announced body did
  TooLarge,       // the body was larger than maxBodyBytes (maxDownloadBytes for a download)
  File,           // the download file could not be written or renamed
  Aborted,        // stopped by Abort or by an engine reset
  Other,          // any other transport failure (see WebResponse::errorText)
};
const char* WebErrorName(WebError e);

constexpr int kMaxRedirects = 3;
// Whether a redirect from the address `from` to `to` is followed.
bool RedirectAllowed(const std::string& from, const std::string& to);

struct WebResponse {
  WebError error = WebError::None;
  std::string errorText;  // the transport's own words when error != None
  long status = 0;        // HTTP status of the final answer (0 when none came)
  // Headers of the final answer in the order received; names as the server
  // wrote them.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                    // memory bodies (empty for downloads and HEAD)
  std::filesystem::path downloadPath;  // the file written, when downloading succeeded
  std::size_t bodyBytes = 0;           // bytes of body received

  // The server answered and the whole body arrived (status not checked).
  bool completed() const { return error == WebError::None; }
  // Completed with a 2xx status.
  bool ok() const { return completed() && status >= 200 && status < 300; }
  // First header of that name, compared without regard to case.
  std::optional<std::string> Header(std::string_view name) const;
};

struct WebRequestOptions {
  double timeoutSeconds = 10;
  double connectTimeoutSeconds = 0;         // 0: the overall timeout only
  // The largest body kept in memory (0: no limit). A download is not held
  // to it: it has maxDownloadBytes.
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  std::filesystem::path downloadPath;       // empty: body into memory
  // The largest body written to downloadPath (0: no limit): room for a
  // promotion video, not for a server that never stops sending.
  std::size_t maxDownloadBytes = 256 * 1024 * 1024;
  std::vector<std::pair<std::string, std::string>> headers;  // extra request headers
  bool followRedirects = true;
};

// One request in flight or ended. Copyable; every copy names the same request.
class WebRequest {
 public:
  WebRequest() = default;

  bool valid() const { return static_cast<bool>(state_); }
  // True once the request has ended and its callback (if any) has run.
  bool isDone() const;
  // The response; meaningful once isDone().
  const WebResponse& response() const;
  // Ends the request soon, without its callback. A routine waiting on it
  // resumes with Error::Aborted.
  void Abort() const;
  // co_await request.Wait() from a routine: resumes in the first frame after
  // the completion has run.
  engine::WaitUntil Wait() const;

  struct State;
  explicit WebRequest(std::shared_ptr<State> s) : state_(std::move(s)) {}

 private:
  std::shared_ptr<State> state_;
};

using WebCallback = std::function<void(const WebResponse&)>;

class WebClient {
 public:
  static WebRequest Get(const std::string& url, const WebRequestOptions& options = {}, WebCallback done = {});
  static WebRequest Head(const std::string& url, const WebRequestOptions& options = {}, WebCallback done = {});

  // Requests waiting for a worker thread or running on one.
  static std::size_t InFlight();
  // Aborts every request waiting or running and waits for the worker
  // threads to stop (the engine's reset and the process's end call it).
  static void AbortAll();
};

}  // namespace sdk
