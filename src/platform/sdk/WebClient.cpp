/*
 * Runs each web request on a thread of its own and reports its end through the ThreadDispatcher.
 * Start builds a state shared by the caller's handle, the worker and the queued Complete, so it
 * lives until the last of them lets go. The worker fills the response; Complete then marks the
 * request done and calls back. The list of workers lets AbortAll and the end of the process flag
 * and join the threads. The transfer helpers check addresses and put finished downloads in place.
 */
#include "platform/sdk/WebClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/WebTransfer.h"
#include "util/ThreadDispatcher.h"

namespace sdk {
namespace transfer {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The result is a view into the caller's text, which must outlive it. Line ends are taken off the
// back only.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool IsWebAddress(const std::string& url) {
  auto starts = [&](std::string_view p) { return url.size() > p.size() && EqualsNoCase(std::string_view(url).substr(0, p.size()), p); };
  return starts("http://") || starts("https://");
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = target;
  // The process id keeps two running games apart, the counter two downloads of one game. The name
  // stays in the target's folder, which keeps the later rename on one file system.
  tmp += ".part" + std::to_string(static_cast<unsigned long>(::getpid())) + "-" + std::to_string(++counter);
  return tmp;
}

// Call it once the temporary file has been closed; `closed` tells whether that worked. An error
// already in the response is kept.
void FinishDownload(WebRequest::State& s, const std::filesystem::path& tmp, bool closed) {
  WebResponse& r = s.response;
  std::error_code ec;
  if (r.error == WebError::None && !closed) {
    r.error = WebError::File;
    r.errorText = "cannot finish " + tmp.string();
  }
  if (r.ok()) {
    // The target gets its name only when complete, so a failed download leaves an older file there
    // untouched.
    std::filesystem::rename(tmp, s.options.downloadPath, ec);
    if (ec) {
      r.error = WebError::File;
      r.errorText = "cannot rename onto " + s.options.downloadPath.string() + ": " + ec.message();
    } else {
      r.downloadPath = s.options.downloadPath;
    }
  }
  // The path is set only after a successful rename, so every failure ends here with the partial
  // file removed.
  if (r.downloadPath.empty()) std::filesystem::remove(tmp, ec);
}

}  // namespace transfer

namespace {

using transfer::EqualsNoCase;

// The scheme, host and port of an absolute address, lower-cased, with the
// scheme's own port filled in: "https://a.example:443" and
// "https://A.example/x" have the same origin.
struct Origin {
  std::string scheme, host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> OriginOf(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  Origin o;
  for (char c : url.substr(0, colon)) o.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string_view rest = url.substr(colon + 3);
  // Cut before looking for "@" and ":", which may also occur in a path or query.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string_view host = rest;
  // The colons inside the brackets are no port separator: "[::1]:8080" gives host "[::1]" and port
  // "8080".
  if (!rest.empty() && rest.front() == '[') {  // an IPv6 literal
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = rest.substr(0, close + 1);
    rest.remove_prefix(close + 1);
    if (!rest.empty() && rest.front() == ':') o.port = std::string(rest.substr(1));
  } else if (const std::size_t p = rest.rfind(':'); p != std::string_view::npos) {
    host = rest.substr(0, p);
    o.port = std::string(rest.substr(p + 1));
  }
  if (host.empty()) return std::nullopt;
  for (char c : host) o.host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (o.port.empty()) o.port = o.scheme == "https" ? "443" : o.scheme == "http" ? "80" : "";
  return o;
}

}  // namespace

// Any origin may lead to https; http is allowed only within the same origin. As the scheme is part
// of the origin, https never steps down to http. An address that cannot be split is refused on
// either side.
bool RedirectAllowed(const std::string& from, const std::string& to) {
  const auto a = OriginOf(from), b = OriginOf(to);
  if (!a || !b) return false;
  if (b->scheme == "https") return true;
  return b->scheme == "http" && *a == *b;
}

namespace {

// The worker threads, so that a reset or the process's end can stop and join
// them.
struct Workers {
  std::mutex mutex;
  struct Entry {
    std::thread thread;
    std::shared_ptr<WebRequest::State> state;
    // Set as the worker's last step, so joining a thread that shows it does not wait for a
    // transfer.
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::list<Entry> entries;

  void ReapFinished() {
    std::list<Entry> ended;
    {
      std::lock_guard lock(mutex);
      for (auto it = entries.begin(); it != entries.end();) {
        if (it->finished->load()) {
          // `it++` steps on before the node moves to the other list; otherwise the loop would
          // carry on inside `ended`.
          ended.splice(ended.end(), entries, it++);
        } else {
          ++it;
        }
      }
    }
    // Joined outside the lock, so InFlight and Start are not held up.
    for (Entry& e : ended) e.thread.join();
  }
  void AbortAndJoinAll() {
    std::list<Entry> all;
    {
      std::lock_guard lock(mutex);
      all.swap(entries);
    }
    // All flags are set before the first join, so the workers wind down side by side instead of
    // one after another. A worker must not call this, as it would join itself.
    for (Entry& e : all) e.state->abort = true;
    for (Entry& e : all) e.thread.join();
  }
  // Destroying a std::thread that is still joinable would terminate the program.
  ~Workers() { AbortAndJoinAll(); }
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

// Ends a request on the main thread: the callback runs once, unless the
// request was aborted meanwhile.
void Complete(const std::shared_ptr<WebRequest::State>& s) {
  if (s->done) return;
  // Checked even when the transfer succeeded: an Abort that comes before this point still silences
  // the callback and turns the response into Aborted.
  if (s->abort.load()) {
    s->response.error = WebError::Aborted;
    if (s->response.errorText.empty()) s->response.errorText = "aborted";
    s->done = true;
    return;
  }
  s->done = true;
  if (s->callback) {
    // Moved out of the state, so that a callback holding its own WebRequest does not keep the
    // state alive in a circle.
    WebCallback cb = std::move(s->callback);
    cb(s->response);
  }
}

WebRequest Start(const char* method, const std::string& url, const WebRequestOptions& options, WebCallback done) {
  // A function-local static, so the hook is added once, with the first request.
  static const bool resetHook = [] {
    engine::Engine::Get().AddResetHook([] { WebClient::AbortAll(); });
    return true;
  }();
  (void)resetHook;

  auto state = std::make_shared<WebRequest::State>();
  state->method = method;
  state->url = url;
  state->options = options;
  state->callback = std::move(done);

  Workers& w = TheWorkers();
  // Ended threads are collected at each new request. This comes before the lock below because
  // ReapFinished takes the same mutex.
  w.ReapFinished();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // Held while the thread is started and listed, so AbortAndJoinAll cannot miss a worker that
  // already runs.
  std::lock_guard lock(w.mutex);
  w.entries.push_back({std::thread([state, finished] {
                         if (transfer::IsWebAddress(state->url)) {
                           transfer::Run(*state);
                         } else {
                           // A bad address takes the same way as a failed transfer, so the
                           // callback never runs inside Start.
                           state->response.error = WebError::InvalidUrl;
                           state->response.errorText = "not an http or https address";
                         }
                         orvel::utilities::ThreadDispatcher::AddAction([state] { Complete(state); });
                         // After the queuing, so a request that no longer counts as in flight has
                         // its completion queued already.
                         finished->store(true);
                       }),
                       state, finished});
  return WebRequest(state);
}

}  // namespace

const char* WebErrorName(WebError e) {
  switch (e) {
    case WebError::None: return "None";
    case WebError::InvalidUrl: return "InvalidUrl";
    case WebError::Refused: return "Refused";
    case WebError::Timeout: return "Timeout";
    case WebError::Truncated: return "Truncated";
    case WebError::TooLarge: return "TooLarge";
    case WebError::File: return "File";
    case WebError::Aborted: return "Aborted";
    case WebError::Other: return "Other";
  }
  return "Other";
}

std::optional<std::string> WebResponse::Header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    // The first match wins when a header is repeated.
    if (EqualsNoCase(n, name)) return v;
  }
  return std::nullopt;
}

bool WebRequest::isDone() const { return state_ && state_->done; }

const WebResponse& WebRequest::response() const {
  // An empty handle answers with this shared response, so the returned reference is always valid.
  static const WebResponse none = [] {
    WebResponse r;
    r.error = WebError::Other;
    r.errorText = "no request";
    return r;
  }();
  return state_ ? state_->response : none;
}

void WebRequest::Abort() const {
  // Only raises the flag; isDone stays false until Complete has run.
  if (state_) state_->abort = true;
}

engine::WaitUntil WebRequest::Wait() const {
  // The wait holds the state itself, so the handle may go away meanwhile. An empty handle ends the
  // wait at once.
  std::shared_ptr<State> s = state_;
  return engine::WaitUntil([s] { return !s || s->done; });
}

WebRequest WebClient::Get(const std::string& url, const WebRequestOptions& options, WebCallback done) {
  return Start("GET", url, options, std::move(done));
}

WebRequest WebClient::Head(const std::string& url, const WebRequestOptions& options, WebCallback done) {
  return Start("HEAD", url, options, std::move(done));
}

// Counts running workers; at 0 there may still be callbacks waiting in the dispatcher.
std::size_t WebClient::InFlight() {
  Workers& w = TheWorkers();
  std::lock_guard lock(w.mutex);
  std::size_t n = 0;
  for (const auto& e : w.entries) n += e.finished->load() ? 0 : 1;
  return n;
}

// Blocks until every listed worker has ended. A Complete of theirs that runs afterwards finds the
// flag and skips the callback.
void WebClient::AbortAll() { TheWorkers().AbortAndJoinAll(); }

}  // namespace sdk
