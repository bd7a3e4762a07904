#include "platform/sdk/WebClient.h"


#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/CurlLibrary.h"
#include "util/ThreadDispatcher.h"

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
  // A line for the log, left by the worker (which never logs itself: log
  // sinks run on the main thread) and written when the request ends.
  std::string logLine;
};

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool IsWebAddress(const std::string& url) {
  auto starts = [&](std::string_view p) { return url.size() > p.size() && EqualsNoCase(std::string_view(url).substr(0, p.size()), p); };
  return starts("http://") || starts("https://");
}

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
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  std::string_view host = rest;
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

bool RedirectAllowed(const std::string& from, const std::string& to) {
  const auto a = OriginOf(from), b = OriginOf(to);
  if (!a || !b) return false;
  if (b->scheme == "https") return true;
  return b->scheme == "http" && *a == *b;
}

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

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = target;
  tmp += ".part" + std::to_string(static_cast<unsigned long>(::getpid())) + "-" + std::to_string(++counter);
  return tmp;
}

void RunTransfer(WebRequest::State& s) {
  WebResponse& r = s.response;
  if (!IsWebAddress(s.url)) {
    r.error = WebError::InvalidUrl;
    r.errorText = "not an http or https address";
    return;
  }
  std::string missing;
  const CurlLibrary* lib = CurlLibrary::Get(missing);
  if (!lib) {
    // Said once in the log; every request then fails the same way.
    static std::once_flag told;
    std::call_once(told, [&] { s.logLine = "Web requests: the web library is missing (" + missing + ")"; });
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
    const bool closed = std::fclose(t.file) == 0;
    std::error_code ec;
    if (r.error == WebError::None && !closed) {
      r.error = WebError::File;
      r.errorText = "cannot finish " + tmp.string();
    }
    if (r.ok()) {
      std::filesystem::rename(tmp, s.options.downloadPath, ec);
      if (ec) {
        r.error = WebError::File;
        r.errorText = "cannot rename onto " + s.options.downloadPath.string() + ": " + ec.message();
      } else {
        r.downloadPath = s.options.downloadPath;
      }
    }
    if (r.downloadPath.empty()) std::filesystem::remove(tmp, ec);
  } else if (download) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
  }
}

// Ends a request on the main thread: the callback runs once, unless the
// request was aborted meanwhile.
void Complete(const std::shared_ptr<WebRequest::State>& s) {
  if (!s->logLine.empty()) engine::Log::Error(std::exchange(s->logLine, std::string()));
  if (s->done) return;
  s->done = true;
  if (s->abort.load()) {
    s->response.error = WebError::Aborted;
    if (s->response.errorText.empty()) s->response.errorText = "aborted";
    return;
  }
  if (s->callback) {
    WebCallback cb = std::move(s->callback);
    cb(s->response);
  }
}

void CompleteOnMainThread(std::shared_ptr<WebRequest::State> s) {
  orvel::utilities::ThreadDispatcher::AddAction([s = std::move(s)] { Complete(s); });
}

// A few worker threads take the requests in the order they were made; the
// threads are started as requests need them, up to kThreads, and stopped by
// a reset or the process's end.
class Workers {
 public:
  static constexpr std::size_t kThreads = 4;

  // False when no worker thread exists and none could be started.
  bool Add(std::shared_ptr<WebRequest::State> state) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(state));
    if (idle_ < queue_.size() && threads_.size() < kThreads) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        if (threads_.empty()) {
          queue_.pop_back();
          return false;
        }
        // The threads there are take the request in turn.
      }
    }
    wake_.notify_one();
    return true;
  }
  std::size_t InFlight() {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_.size();
  }
  // Every request waiting or running is aborted and ends at once, without
  // its callback (main thread); the threads are joined, and new requests
  // start new ones.
  void AbortAndJoinAll() {
    for (auto& s : StopAndJoin()) Complete(s);
  }
  // At the process's end nothing is completed: the log may be gone.
  ~Workers() { StopAndJoin(); }

 private:
  std::vector<std::shared_ptr<WebRequest::State>> StopAndJoin() {
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<WebRequest::State>> ended;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      ended.assign(queue_.begin(), queue_.end());
      ended.insert(ended.end(), running_.begin(), running_.end());
      queue_.clear();
      for (auto& s : ended) s->abort = true;
      threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : threads) t.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
    return ended;
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      std::shared_ptr<WebRequest::State> s = std::move(queue_.front());
      queue_.pop_front();
      running_.push_back(s);
      lock.unlock();
      if (!s->abort.load()) RunTransfer(*s);
      CompleteOnMainThread(s);
      lock.lock();
      std::erase(running_, s);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<WebRequest::State>> queue_;
  std::vector<std::shared_ptr<WebRequest::State>> running_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

Workers& TheWorkers() {
  static Workers workers;
  return workers;
}

WebRequest Start(const char* method, const std::string& url, const WebRequestOptions& options, WebCallback done) {
  static const bool resetHook = [] {
    engine::Engine::Get().OnNewRun(engine::LongLived::WebRequests, [] { WebClient::AbortAll(); });
    return true;
  }();
  (void)resetHook;

  auto state = std::make_shared<WebRequest::State>();
  state->method = method;
  state->url = url;
  state->options = options;
  state->callback = std::move(done);
  // A download is held to its own limit; the transport checks one.
  if (!options.downloadPath.empty() && state->method == "GET") state->options.maxBodyBytes = options.maxDownloadBytes;

  if (!TheWorkers().Add(state)) {
    // Answered like any failed request: on the main thread, never inside
    // this call.
    state->response.error = WebError::Other;
    state->response.errorText = "no worker thread could be started";
    state->logLine = "Web requests: no worker thread could be started";
    CompleteOnMainThread(state);
  }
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
    if (EqualsNoCase(n, name)) return v;
  }
  return std::nullopt;
}

bool WebRequest::isDone() const { return state_ && state_->done; }

const WebResponse& WebRequest::response() const {
  static const WebResponse none = [] {
    WebResponse r;
    r.error = WebError::Other;
    r.errorText = "no request";
    return r;
  }();
  return state_ ? state_->response : none;
}

void WebRequest::Abort() const {
  if (state_) state_->abort = true;
}

engine::WaitUntil WebRequest::Wait() const {
  std::shared_ptr<State> s = state_;
  return engine::WaitUntil([s] { return !s || s->done; });
}

WebRequest WebClient::Get(const std::string& url, const WebRequestOptions& options, WebCallback done) {
  return Start("GET", url, options, std::move(done));
}

WebRequest WebClient::Head(const std::string& url, const WebRequestOptions& options, WebCallback done) {
  return Start("HEAD", url, options, std::move(done));
}

std::size_t WebClient::InFlight() { return TheWorkers().InFlight(); }

void WebClient::AbortAll() { TheWorkers().AbortAndJoinAll(); }

}  // namespace sdk
