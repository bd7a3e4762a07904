// A small HTTP/1.1 server for tests, on 127.0.0.1 at a port the system picks.
// Each path answers with a scripted reply: status, headers, body, a delay
// before answering, a body cut short after some bytes (the announced length
// stays whole), or a connection closed without any answer. Refuse() closes
// the listening socket, so the next connection is refused. Every request that
// reached the server is recorded (method, path, headers).
//
//   gt_testing::LocalHttpServer server;
//   server.Route("/time", HttpReply().Header("Date", "Tue, 22 Dec 2026 10:00:00 GMT"));
//   std::string url = server.Url("/time");
//
// The server stops (and joins its threads) when it is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gt_testing {

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delayMs = 0;                        // wait this long before answering
  std::optional<std::size_t> truncateAt;  // send only this many body bytes, then close
  bool closeWithoutAnswer = false;        // read the request, then hang up
  bool sendContentLength = true;

  // Chainable setters: HttpReply().Status(503).Body("busy").Delay(100).
  HttpReply& Status(int s) { status = s; return *this; }
  HttpReply& Header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); return *this; }
  HttpReply& Body(std::string b) { body = std::move(b); return *this; }
  HttpReply& Delay(int ms) { delayMs = ms; return *this; }
  HttpReply& TruncateAt(std::size_t bytes) { truncateAt = bytes; return *this; }
  HttpReply& HangUp() { closeWithoutAnswer = true; return *this; }
  HttpReply& NoContentLength() { sendContentLength = false; return *this; }
};

struct HttpRequestSeen {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
};

class LocalHttpServer {
 public:
  LocalHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) throw std::runtime_error("test server: no socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0) {
      ::close(listen_);
      throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~LocalHttpServer() { Stop(); }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // The reply of a path (the query string is part of the path). Unrouted
  // paths answer 404.
  void Route(const std::string& path, HttpReply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
  }
  // From now on no connection is accepted: the port refuses.
  void Refuse() {
    std::lock_guard lock(mutex_);
    if (listen_ >= 0) {
      ::shutdown(listen_, SHUT_RDWR);
      ::close(listen_);
      listen_ = -1;
    }
  }
  std::vector<HttpRequestSeen> Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t HitCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(seen_.begin(), seen_.end(), [&](const HttpRequestSeen& r) { return r.path == path; }));
  }

  // The most requests waiting for their reply at the same time so far.
  int MostAtOnce() const { return mostAtOnce_.load(); }

  void Stop() {
    stopping_ = true;
    Refuse();
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers.swap(handlers_);
    }
    for (std::thread& t : handlers) t.join();
  }

 private:
  void AcceptLoop() {
    while (!stopping_) {
      int fd;
      {
        std::lock_guard lock(mutex_);
        fd = listen_;
      }
      if (fd < 0) return;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int client = ::accept(fd, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard lock(mutex_);
      handlers_.emplace_back([this, client] { Serve(client); });
    }
  }

  // Sleeps in small steps so that stopping the server is not held up.
  void SleepMs(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stopping_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  static void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  static const char* Reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 204: return "No Content";
      case 301: return "Moved Permanently";
      case 302: return "Found";
      case 404: return "Not Found";
      case 500: return "Internal Server Error";
      case 503: return "Service Unavailable";
      default: return "Status";
    }
  }

  void Serve(int client) {
    std::string in;
    char buf[4096];
    while (in.find("\r\n\r\n") == std::string::npos && in.size() < 65536 && !stopping_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, static_cast<std::size_t>(n));
    }
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) {
      ::close(client);
      return;
    }
    HttpRequestSeen req;
    std::size_t lineEnd = in.find("\r\n");
    const std::string first = in.substr(0, lineEnd);
    const std::size_t sp1 = first.find(' ');
    const std::size_t sp2 = first.find(' ', sp1 + 1);
    req.method = first.substr(0, sp1);
    req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    for (std::size_t pos = lineEnd + 2; pos < end;) {
      const std::size_t next = in.find("\r\n", pos);
      const std::string line = in.substr(pos, next - pos);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        req.headers.emplace_back(line.substr(0, colon), value);
      }
      pos = next + 2;
    }
    HttpReply reply;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(req);
      auto it = routes_.find(req.path);
      if (it != routes_.end()) {
        reply = it->second;
      } else {
        reply.status = 404;
        reply.body = "not found";
      }
    }
    // Counted from the whole request to the reply's first byte: a client
    // cannot ask again on that connection meanwhile.
    const int now = ++active_;
    for (int most = mostAtOnce_.load(); now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
    }
    if (reply.delayMs > 0) SleepMs(reply.delayMs);
    --active_;
    if (reply.closeWithoutAnswer || stopping_) {
      ::close(client);
      return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    for (const auto& [n, v] : reply.headers) out += n + ": " + v + "\r\n";
    if (reply.sendContentLength) out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (req.method != "HEAD") {
      out += reply.truncateAt ? reply.body.substr(0, std::min(*reply.truncateAt, reply.body.size())) : reply.body;
    }
    SendAll(client, out);
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> active_{0};
  std::atomic<int> mostAtOnce_{0};
  mutable std::mutex mutex_;
  std::map<std::string, HttpReply> routes_;
  std::vector<HttpRequestSeen> seen_;
  std::thread acceptor_;
  std::vector<std::thread> handlers_;
};

}  // namespace gt_testing
