// The web client against a server on 127.0.0.1 inside the test: answers,
// headers, every way a request can fail, downloads into a file, and the
// completion arriving on the main thread, from a callback or awaited in a
// routine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/WebClient.h"
#include "support/LocalHttpServer.h"
#include "util/ThreadDispatcher.h"

namespace {

using gt_testing::HttpReply;
using gt_testing::LocalHttpServer;
using orvel::utilities::ThreadDispatcher;
using sdk::WebClient;
using sdk::WebError;
using sdk::WebRequest;
using sdk::WebRequestOptions;
using sdk::WebResponse;

// Carries no behaviour; the routine test needs a component in the scene to start its coroutine on,
// and this is the smallest one.
class Host : public engine::Component {
 public:
  const char* TypeName() const override { return "Host"; }
};

// The server is a member, so it is built before SetUp and destroyed after TearDown. The reset in
// TearDown therefore ends leftover requests while the server they talk to still exists.
class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetEcho(false);
    // Reset here as well as in TearDown, so a test starts from an empty engine whatever ran before
    // it in the same process.
    engine::Engine::Get().Reset();
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  // Drains the main-thread queue (as a frame would) until `until` holds or
  // ten seconds have passed.
  static bool PumpUntil(const std::function<bool()>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Drains before testing the condition, because callbacks run inside Drain. A condition that
      // already holds still costs one drain, and a condition that never holds makes this return
      // false after the ten seconds.
      ThreadDispatcher::Drain();
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Runs one request to its end through its callback.
  static WebResponse Fetch(bool head, const std::string& url, const WebRequestOptions& o = {}) {
    WebResponse got;
    int calls = 0;
    auto cb = [&](const WebResponse& r) {
      got = r;
      ++calls;
    };
    WebRequest req = head ? WebClient::Head(url, o, cb) : WebClient::Get(url, o, cb);
    // Waits for isDone, not for the callback. A request that ended without calling back then shows
    // up as calls == 0 below instead of using up the whole ten seconds.
    EXPECT_TRUE(PumpUntil([&] { return req.isDone(); })) << url;
    // Once ended, nothing more arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A second completion queued by mistake would only run when drained, so the pause alone would
    // not reveal it. The count below then catches both zero and two calls.
    ThreadDispatcher::Drain();
    EXPECT_EQ(calls, 1) << url;
    return got;
  }
  static std::string ReadFile(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so tests that need a file to be absent ask std::filesystem::exists instead.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  LocalHttpServer server;
};

TEST_F(WebClientTest, GetDeliversStatusHeadersAndBodyOnTheMainThreadOnlyWhenDrained) {
  server.Route("/hello", HttpReply()
                              .Header("Date", "Tue, 22 Dec 2026 10:00:00 GMT")
                              .Header("X-Mixed-Case", "yes")
                              .Body("{\"a\":1}"));
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id calledOn;
  bool called = false;
  WebResponse got;
  WebRequestOptions o;
  o.headers = {{"X-Asked-By", "glyphtrek"}};
  WebRequest req = WebClient::Get(server.Url("/hello"), o, [&](const WebResponse& r) {
    called = true;
    calledOn = std::this_thread::get_id();
    got = r;
  });
  // The worker finishes on its own, but the answer waits for the main thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Watches the queue without draining it. This leaves the answer finished but undelivered, which
  // is the state that the two checks after the loop need: neither the callback nor isDone may have
  // moved yet.
  while (ThreadDispatcher::PendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(called);
  EXPECT_FALSE(req.isDone());
  ASSERT_TRUE(PumpUntil([&] { return called; }));
  EXPECT_EQ(calledOn, mainThread);
  EXPECT_TRUE(got.ok());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "{\"a\":1}");
  // The header went out as "Date" and is asked for as "date" and "DATE", so the lookup has to
  // ignore case. A missing header gives an empty optional, not an empty string.
  EXPECT_EQ(got.Header("date").value_or(""), "Tue, 22 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(got.Header("DATE").value_or(""), "Tue, 22 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(got.Header("x-mixed-case").value_or(""), "yes");
  EXPECT_FALSE(got.Header("x-missing").has_value());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Refers into the local copy made by const auto above, so it stays valid to the end of the test.
  const auto& seen = requests[0];
  EXPECT_EQ(seen.method, "GET");
  bool sawHeader = false;
  // Or-ed over all headers, since the client may send others of its own before or after this one.
  for (const auto& [n, v] : seen.headers) sawHeader |= (n == "X-Asked-By" && v == "glyphtrek");
  EXPECT_TRUE(sawHeader);
}

TEST_F(WebClientTest, HeadGetsHeadersAndNoBody) {
  // The route is given a body on purpose: the empty body checked below then comes from the HEAD
  // request, not from an empty route.
  server.Route("/t", HttpReply().Header("date", "Wed, 23 Dec 2026 08:00:00 GMT").Body("ignored body"));
  const WebResponse r = Fetch(true, server.Url("/t"));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.Header("Date").value_or(""), "Wed, 23 Dec 2026 08:00:00 GMT");
  EXPECT_TRUE(r.body.empty());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "HEAD");
}

// Every way a request ends, each answered once with what happened.
TEST_F(WebClientTest, EachOutcomeIsReportedOnce) {
  server.Route("/error", HttpReply().Status(503).Body("busy"));
  server.Route("/slow", HttpReply().Body("late").Delay(2000));
  server.Route("/cut", HttpReply().Body(std::string(1000, 'x')).TruncateAt(100));
  server.Route("/big", HttpReply().Body(std::string(5000, 'y')));
  server.Route("/hangup", HttpReply().HangUp());
  // A second server, so that refusing connections does not touch the routes of the fixture's own
  // one.
  LocalHttpServer refusing;
  const std::string refusedUrl = refusing.Url("/x");
  refusing.Refuse();

  struct Case {
    const char* name;
    std::string url;
    double timeout;
    std::size_t cap;
    WebError error;
    long status;
  };
  // An HTTP error status is still an answer, so 503 and 404 come with WebError::None. The status
  // keeps what had arrived before a failure: "/cut" and "/big" fail after their 200, while a
  // timeout, a hang-up or a refusal leaves 0. That is also what tells the two Truncated rows
  // apart. A cap of 0 means no limit: the four bytes of "busy" pass with it.
  const Case cases[] = {
      {"server error is an answer", server.Url("/error"), 5, 0, WebError::None, 503},
      {"unrouted path", server.Url("/nothing-here"), 5, 0, WebError::None, 404},
      {"timeout", server.Url("/slow"), 0.3, 0, WebError::Timeout, 0},
      {"body cut short", server.Url("/cut"), 5, 0, WebError::Truncated, 200},
      {"body over the cap", server.Url("/big"), 5, 1024, WebError::TooLarge, 200},
      {"hang-up without answer", server.Url("/hangup"), 5, 0, WebError::Truncated, 0},
      {"refused", refusedUrl, 5, 0, WebError::Refused, 0},
      {"not a web address", "file:///etc/hostname", 5, 0, WebError::InvalidUrl, 0},
  };
  for (const Case& c : cases) {
    WebRequestOptions o;
    o.timeoutSeconds = c.timeout;
    o.maxBodyBytes = c.cap;
    const WebResponse r = Fetch(false, c.url, o);
    EXPECT_EQ(r.error, c.error) << c.name << ": " << sdk::WebErrorName(r.error) << " " << r.errorText;
    EXPECT_EQ(r.status, c.status) << c.name;
    // ok() needs both no error and status 200. No row has both, so it is expected to be false
    // throughout the table; the fetch after the loop covers a body that is accepted.
    EXPECT_EQ(r.ok(), c.error == WebError::None && c.status == 200) << c.name;
    if (c.error != WebError::None) {
      EXPECT_FALSE(r.errorText.empty()) << c.name;
    }
  }
  // A body within the cap arrives whole.
  WebRequestOptions o;
  // Exactly the size of the body, so the cap is inclusive: 5000 bytes pass at 5000, while the row
  // above stops the same body at 1024.
  o.maxBodyBytes = 5000;
  EXPECT_EQ(Fetch(false, server.Url("/big"), o).body.size(), 5000u);
}

TEST_F(WebClientTest, DownloadReplacesTheTargetOnlyWhenComplete) {
  // The process id in the name keeps two runs at the same time out of each other's folder;
  // remove_all clears what an interrupted run with the same id may have left.
  const auto dir = std::filesystem::temp_directory_path() / ("gt-web-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto target = dir / "london1.png";
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before any request starts.
  std::ofstream(target) << "old picture";
  server.Route("/pic", HttpReply().Body(std::string(3000, 'p')));
  server.Route("/torn", HttpReply().Body(std::string(3000, 'q')).TruncateAt(10));
  server.Route("/missing", HttpReply().Status(404).Body("<html>not found</html>"));

  WebRequestOptions o;
  o.downloadPath = target;
  // The failing downloads go first, while the old picture is still there to be lost. They fail
  // differently: "/torn" breaks off after 10 of 3000 bytes, while "/missing" arrives whole but
  // with a 404, and its error page must not replace the picture.
  for (const char* bad : {"/torn", "/missing"}) {
    const WebResponse r = Fetch(false, server.Url(bad), o);
    EXPECT_FALSE(r.ok()) << bad;
    EXPECT_TRUE(r.downloadPath.empty()) << bad;
    EXPECT_EQ(ReadFile(target), "old picture") << bad;
  }
  const WebResponse r = Fetch(false, server.Url("/pic"), o);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.downloadPath, target);
  // The bytes went to the file, so none are kept in memory as well.
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(ReadFile(target), std::string(3000, 'p'));
  // No temporary file is left behind by any of the three.
  int files = 0;
  // Name and count are checked together: a leftover under another name fails the first check, and
  // an extra or lost file fails the count.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ++files;
    EXPECT_EQ(e.path().filename(), "london1.png");
  }
  EXPECT_EQ(files, 1);
  // A folder that does not exist is a file error, reported like any other.
  o.downloadPath = dir / "no-such-folder" / "x.png";
  EXPECT_EQ(Fetch(false, server.Url("/pic"), o).error, WebError::File);
  std::filesystem::remove_all(dir);
}

TEST_F(WebClientTest, RoutineAwaitsTheRequestThroughTheFrameLoop) {
  engine::Engine& e = engine::Engine::Get();
  ThreadDispatcher::Init();
  // The delay keeps the request open while the coroutine starts, so the running() check below sees
  // it waiting.
  server.Route("/date", HttpReply().Header("Date", "Mon, 21 Dec 2026 00:00:00 GMT").Delay(50));
  Host& host = e.scene().CreateRoot("Host").AddComponent<Host>();
  std::string date;
  bool callbackRan = false;
  bool callbackBeforeResume = false;
  const std::string url = server.Url("/date");
  // The lambda captures by reference and its coroutine uses those captures after each suspension.
  // The closure therefore has to be a named local that outlives the coroutine; calling a temporary
  // lambda would leave the captures dangling.
  auto routine = [&]() -> engine::Routine {
    WebRequest r = WebClient::Head(url, {}, [&](const WebResponse&) { callbackRan = true; });
    co_await r.Wait();
    // Copied at the moment of resuming. Looking at callbackRan after the loop would show that the
    // callback ran, but not that it ran before the awaiting routine went on.
    callbackBeforeResume = callbackRan;
    date = r.response().Header("date").value_or("?");
  };
  engine::CoroutineHandle h = host.StartCoroutine(routine());
  EXPECT_TRUE(h.running());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (h.running() && std::chrono::steady_clock::now() < deadline) {
    // There is no Drain call in this loop: Frame alone has to deliver the completion and resume
    // the routine.
    e.Frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(callbackBeforeResume);
  EXPECT_EQ(date, "Mon, 21 Dec 2026 00:00:00 GMT");
}

TEST_F(WebClientTest, AbortedRequestsEndWithoutTheirCallback) {
  server.Route("/slow", HttpReply().Body("late").Delay(3000));
  // Shared by both requests, so the single check at the end covers the explicit abort and the
  // reset.
  bool called = false;
  WebRequest a = WebClient::Get(server.Url("/slow"), {}, [&](const WebResponse&) { called = true; });
  a.Abort();
  ASSERT_TRUE(PumpUntil([&] { return a.isDone(); }));
  EXPECT_EQ(a.response().error, WebError::Aborted);
  // An engine reset (a restart of the game) aborts what is in flight too, and
  // their completions never reach the next run.
  WebRequest b = WebClient::Get(server.Url("/slow"), {}, [&](const WebResponse&) { called = true; });
  engine::Engine::Get().Reset();
  // Checked before any drain: Reset itself must have emptied the list of requests. The Drain that
  // follows would run a leftover completion, which would set called.
  EXPECT_EQ(WebClient::InFlight(), 0u);
  ThreadDispatcher::Drain();
  EXPECT_TRUE(b.isDone());
  EXPECT_EQ(b.response().error, WebError::Aborted);
  EXPECT_TRUE(b.response().body.empty());  // stopped, not waited out
  EXPECT_FALSE(called);
}


TEST(WebRedirects, OnlyToHttpsOrTheSameHost) {
  struct Case {
    const char* from;
    const char* to;
    bool followed;
  };
  // The port is part of the host, with the default filled in: ":80" equals no port for http, but
  // 8080 and 9090 differ. Letter case and a user name do not count. The whole host is compared, so
  // "cdn.example.other.example" does not pass for starting with "cdn.example". An https target may
  // be on another host.
  const Case cases[] = {
      {"http://cdn.example/a.jpg", "https://other.example/a.jpg", true},
      {"http://cdn.example/a.jpg", "http://cdn.example/b/a.jpg", true},
      {"http://cdn.example:80/a.jpg", "http://CDN.example/a.jpg", true},
      {"http://user@cdn.example/a.jpg", "http://cdn.example/b.jpg", true},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:9090/a", false},
      {"http://cdn.example/a.jpg", "http://other.example/a.jpg", false},
      {"http://cdn.example/a.jpg", "http://cdn.example.other.example/a.jpg", false},
      {"https://cdn.example/a.jpg", "http://cdn.example/a.jpg", false},  // no step down to plain text
      {"http://cdn.example/a.jpg", "ftp://cdn.example/a.jpg", false},
      {"http://cdn.example/a.jpg", "file:///etc/passwd", false},
      {"http://[::1]:8080/a", "http://[::1]:8080/b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(sdk::RedirectAllowed(c.from, c.to), c.followed) << c.from << " -> " << c.to;
}

TEST_F(WebClientTest, RedirectsAreFollowedOnTheSameHostOnlyAFewTimes) {
  // Reaches the same server under another host name. The redirect counts as leaving the host, yet
  // HitCount can still prove that "/taken" was never requested.
  const std::string other = "http://localhost:" + std::to_string(server.port());
  server.Route("/moved", HttpReply().Status(302).Header("Location", "/here").Body("see /here"));
  server.Route("/here", HttpReply().Body("arrived"));
  server.Route("/away", HttpReply().Status(302).Header("Location", other + "/taken"));
  server.Route("/taken", HttpReply().Body("from another host"));
  // Builds the chain /r0 -> /r1 -> /r2 -> /r3 -> /r4. Three redirects are followed, so /r3 is hit
  // once; the fourth, to /r4, ends the request with an error although /r4 would have answered.
  for (int i = 0; i < 4; ++i) {
    server.Route("/r" + std::to_string(i), HttpReply().Status(301).Header("Location", "/r" + std::to_string(i + 1)));
  }
  server.Route("/r4", HttpReply().Body("too far"));

  const WebResponse moved = Fetch(false, server.Url("/moved"));
  EXPECT_TRUE(moved.ok()) << moved.errorText;
  EXPECT_EQ(moved.body, "arrived") << "the redirect's own body is not kept";

  const WebResponse away = Fetch(false, server.Url("/away"));
  EXPECT_EQ(away.error, WebError::InvalidUrl);
  // An address that is invalid from the start gives the same error code, so the text has to say
  // that the redirect was refused.
  EXPECT_NE(away.errorText.find("refused"), std::string::npos) << away.errorText;
  EXPECT_EQ(server.HitCount("/taken"), 0u);

  const WebResponse chain = Fetch(false, server.Url("/r0"));
  EXPECT_EQ(chain.error, WebError::InvalidUrl) << chain.errorText;
  EXPECT_EQ(server.HitCount("/r3"), 1u);
  EXPECT_EQ(server.HitCount("/r4"), 0u);

  // A download through a redirect holds the final answer's body only.
  const auto dir = std::filesystem::temp_directory_path() / ("gt-web-redirect-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  WebRequestOptions o;
  o.downloadPath = dir / "x.jpg";
  EXPECT_TRUE(Fetch(false, server.Url("/moved"), o).ok());
  EXPECT_EQ(ReadFile(dir / "x.jpg"), "arrived");
  o.downloadPath = dir / "y.jpg";
  EXPECT_FALSE(Fetch(false, server.Url("/away"), o).ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "y.jpg"));
  // Only x.jpg may remain. The refused download wrote to y.jpg, so a partial or temporary file of
  // it would make the count 2.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left";
  std::filesystem::remove_all(dir);
}

// A download is capped by its own limit, not by the memory body's: a video
// larger than the memory cap arrives whole with the default options.
TEST_F(WebClientTest, ADownloadHasItsOwnSizeLimit) {
  const auto dir = std::filesystem::temp_directory_path() / ("gt-web-big-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Derived from the default cap, so the body stays 4096 bytes too large for memory even when that
  // default changes.
  const std::size_t size = WebRequestOptions{}.maxBodyBytes + 4096;
  server.Route("/video", HttpReply().Body(std::string(size, 'v')));
  WebRequestOptions o;
  o.downloadPath = dir / "promo.mp4";
  const WebResponse whole = Fetch(false, server.Url("/video"), o);
  EXPECT_TRUE(whole.ok()) << sdk::WebErrorName(whole.error) << " " << whole.errorText;
  EXPECT_EQ(std::filesystem::file_size(dir / "promo.mp4"), size);
  // A fresh name, so the file from the successful download cannot satisfy or spoil the check that
  // nothing was written.
  o.downloadPath = dir / "capped.mp4";
  o.maxDownloadBytes = 1000;
  const WebResponse capped = Fetch(false, server.Url("/video"), o);
  EXPECT_EQ(capped.error, WebError::TooLarge);
  EXPECT_FALSE(std::filesystem::exists(dir / "capped.mp4"));
  // The memory cap still holds for a body kept in memory.
  EXPECT_EQ(Fetch(false, server.Url("/video")).error, WebError::TooLarge);
  std::filesystem::remove_all(dir);
}

// Many requests at once share a few worker threads, and each is answered.
TEST_F(WebClientTest, ManyRequestsShareAFewWorkerThreads) {
  // The delay makes requests overlap. With at most four at once, 16 requests take four rounds of
  // 100 ms, about 0.4 s, far inside the ten seconds of PumpUntil.
  server.Route("/slow-ok", HttpReply().Body("ok").Delay(100));
  constexpr int kRequests = 16;
  int answered = 0;
  std::vector<WebRequest> requests;
  for (int i = 0; i < kRequests; ++i) {
    requests.push_back(WebClient::Get(server.Url("/slow-ok"), {}, [&](const WebResponse& r) {
      // A plain int is enough, because callbacks run on the main thread inside Drain. Failed
      // answers are not counted, so one failure keeps the total below 16 and the wait runs out.
      if (r.ok() && r.body == "ok") ++answered;
    }));
  }
  EXPECT_LE(WebClient::InFlight(), static_cast<std::size_t>(kRequests));
  EXPECT_TRUE(PumpUntil([&] { return answered == kRequests; }));
  EXPECT_EQ(answered, kRequests);
  // Measured by the server, which sees real overlap. The lower bound rules out one request after
  // another, the upper bound more than four workers.
  EXPECT_GE(server.MostAtOnce(), 2) << "requests still run side by side";
  EXPECT_LE(server.MostAtOnce(), 4) << "no more requests at once than the pool has threads";
  EXPECT_EQ(WebClient::InFlight(), 0u);
}

// A worker thread that cannot be made (no memory for its stack) is a failed
// request, answered on the main thread, never an exception out of Get.
TEST_F(WebClientTest, NoWorkerThreadIsAFailedRequestNotAnException) {
  // Run in a fresh copy of this program: a process that has ended threads
  // before keeps their stacks for new ones.
  if (std::getenv("GT_WEB_NO_THREAD_CHILD")) {
    // Room for a little more memory, not for a thread's stack.
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages, the same
    // quantity that RLIMIT_AS limits. It stays 0 when it cannot be read, which ends the child with
    // code 5.
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    // Current size plus 2 MiB. With 5000 pages of 4096 bytes that is 20480000 + 2097152 = 22577152
    // bytes. A thread's stack is reserved as address space in one piece, commonly 8 MiB on Linux,
    // and does not fit.
    const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (2u << 20);
    const rlimit limit{cap, cap};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(5);
    try {
      WebResponse got;
      // inside is true while Get is still running. An answer delivered from within Get leaves
      // called false, so only one that arrives later through Drain passes.
      bool called = false, inside = true;
      WebRequest r = WebClient::Get("http://127.0.0.1:9/", {}, [&](const WebResponse& res) {
        got = res;
        called = !inside;
      });
      inside = false;
      // No sleep between drains, as there is no worker to wait for; the limit of 100 keeps a lost
      // answer from hanging the child.
      for (int i = 0; i < 100 && !r.isDone(); ++i) ThreadDispatcher::Drain();
      ::_exit(called && got.error == WebError::Other && !got.errorText.empty() ? 0 : 4);
    } catch (...) {
      ::_exit(3);
    }
  }
  // The child sets the variable and starts this program again with only this test selected, so the
  // new process takes the branch above. If execl returns, it has failed, and the child ends with
  // code 6.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("GT_WEB_NO_THREAD_CHILD", "1", 1);
    ::execl("/proc/self/exe", "test_web", "--gtest_filter=WebClientTest.NoWorkerThreadIsAFailedRequestNotAnException",
            static_cast<char*>(nullptr));
    ::_exit(6);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only after a normal exit; a child killed by a signal stops here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: Get threw; 4: no failed answer on the main thread; 5: no limit set";
}

}  // namespace
