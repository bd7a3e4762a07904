// The web library opened on the first request: every function the client
// calls is found, a missing or wrong library is named, and a game without it
// gets failed requests and one log line instead of a crash. Also the
// percent-encoding that addresses are built with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/CurlLibrary.h"
#include "platform/sdk/DeviceInfo.h"
#include "platform/sdk/WebClient.h"
#include "util/ThreadDispatcher.h"

namespace {

TEST(CurlLibrary, OpensWithEveryFunctionOrSaysWhatIsWrong) {
  std::string error;
  const auto curl = sdk::CurlLibrary::Open("libcurl.so.4", error);
  ASSERT_NE(curl, nullptr) << error;
  EXPECT_NE(curl->easy_strerror(CURLE_OK), nullptr);

  error.clear();
  EXPECT_EQ(sdk::CurlLibrary::Open("libglyphtrek-no-such-web-library.so.4", error), nullptr);
  EXPECT_NE(error.find("cannot load libglyphtrek-no-such-web-library.so.4"), std::string::npos) << error;

  error.clear();
  EXPECT_EQ(sdk::CurlLibrary::Open("libz.so.1", error), nullptr);
  EXPECT_EQ(error.rfind("libz.so.1 lacks curl_global_init, curl_easy_init", 0), 0u) << error;
}

// In a process of its own (the library is looked for once per process).
TEST(CurlLibraryDeathTest, AMissingLibraryFailsEveryRequestWithOneLogLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        engine::Log::SetEcho(false);
        engine::LogCapture capture;
        // Log lines are written on the main thread only, never by a worker.
        const auto mainThread = std::this_thread::get_id();
        bool loggedOffMain = false;
        const int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string&) {
          if (std::this_thread::get_id() != mainThread) loggedOffMain = true;
        });
        sdk::CurlLibrary::UseFile("libglyphtrek-no-such-web-library.so.4");
        int ended = 0;
        bool allFailed = true;
        for (int i = 0; i < 2; ++i) {
          sdk::WebClient::Get("http://127.0.0.1:9/", {}, [&](const sdk::WebResponse& r) {
            ++ended;
            allFailed = allFailed && r.error == sdk::WebError::Other &&
                        r.errorText.find("the web library is missing: cannot load "
                                         "libglyphtrek-no-such-web-library.so.4") == 0;
          });
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ended < 2 && std::chrono::steady_clock::now() < deadline) {
          orvel::utilities::ThreadDispatcher::Drain();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sdk::WebClient::AbortAll();
        int told = 0;
        for (const auto& line : capture.Lines()) {
          told += line.level == engine::LogLevel::Error &&
                  line.text.find("the web library is missing") != std::string::npos;
        }
        engine::Log::RemoveSink(sink);
        std::_Exit(ended == 2 && allFailed && told == 1 && !loggedOffMain ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"Az09-._~", "Az09-._~"},
      {"a b&c=d/e?f#g+h%", "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25"},
      {"\xC3\xB1u \xC3\xA7", "%C3%B1u%20%C3%A7"},  // "ñu ç" in UTF-8
      {"\n\x7F", "%0A%7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(sdk::PercentEncode(c.text), c.encoded) << c.text;
}

}  // namespace
