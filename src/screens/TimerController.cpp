/*
 * Obtains the date from a web server's answer, parses it strictly and keeps it as a base that
 * TrustedNow moves forward by the engine's unscaled time. StartSeries launches GetCurrentDate,
 * which awaits GetNistTime until a date is held or the attempt count reaches four; the two
 * coroutines communicate through currentDate and tryingCount. currentDate and fetchedAt_ belong
 * together, so whatever sets one must set the other. In system clock mode TrustedNow reads the
 * wall clock directly and StartSeries does nothing.
 */
#include "screens/TimerController.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/WebClient.h"

namespace screens {

TimerController* TimerController::instance = nullptr;
bool TimerController::networkReachable = true;

namespace {

// The position is the value: ParseHttpDate compares it with the weekday computed from the date, so
// Sunday must stay at 0.
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Accepts exactly n decimal digits, so a sign or a space fails; out is written only on success.
bool Digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// Case-sensitive, and -1 when no name matches. The position must not lie beyond the end of s, or
// compare throws; ParseHttpDate checks the length first.
int IndexOf(const auto& names, const std::string& s, std::size_t at) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (s.compare(at, 3, names[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

// What one attempt ended with, filled by the web request's completion.
struct Attempt {
  // Set on failure as well as success, since the waiting coroutine watches only this flag.
  bool done = false;
  std::optional<std::string> date;
  std::string failure;
};

}  // namespace

std::optional<std::int64_t> TimerController::ParseHttpDate(const std::string& s) {
  // "Tue, 22 Dec 2026 10:00:00 GMT": 29 characters exactly.
  if (s.size() != 29 || s.compare(3, 2, ", ") != 0 || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' || s[19] != ':' ||
      s[22] != ':' || s.compare(25, 4, " GMT") != 0) {
    return std::nullopt;
  }
  const int weekday = IndexOf(kDays, s, 0);
  const int month = IndexOf(kMonths, s, 8);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (weekday < 0 || month < 0 || !Digits(s, 5, 2, day) || !Digits(s, 12, 4, year) || !Digits(s, 17, 2, hour) ||
      !Digits(s, 20, 2, minute) || !Digits(s, 23, 2, second)) {
    return std::nullopt;
  }
  // Day has no upper limit here; the comparison after the conversion catches a day too large for
  // its month.
  if (hour > 23 || minute > 59 || second > 59 || day < 1 || year < 1970) return std::nullopt;
  const sdk::LocalDateTime t = sdk::LocalDateTime::FromLocal(year, month + 1, day, hour, minute, second, 0);
  // A day that does not exist (31 April) carries over: refuse it, as a
  // date whose weekday does not match.
  if (t.day != day || t.month != month + 1 || t.weekday != weekday) return std::nullopt;
  return t.utcSeconds;
}

void TimerController::Awake() {
  if (instance && instance != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  gameObject().DontDestroyOnLoad();
}

void TimerController::OnDestroy() {
  // A duplicate destroyed by Awake also comes through here and must not clear the surviving
  // instance.
  if (instance == this) instance = nullptr;
}

void TimerController::OnApplicationPause(bool paused) {
  if (!paused && !currentDate && !systemClock_ && !timeUrl.empty()) StartSeries();
}

void TimerController::UseSystemClock() {
  systemClock_ = true;
  timeUrl.clear();
  SetTrustedDate(sdk::WallClock::Now());
  engine::Log::Info("TimerController: no time server (\"trustedTime\": false); the date is the system clock's");
}

std::optional<sdk::LocalDateTime> TimerController::TrustedNow() const {
  if (systemClock_) return sdk::WallClock::Now();
  if (!currentDate) return std::nullopt;
  // The cast drops the fraction: fetched at 12.4 and asked at 75.9, the date moves on 63 seconds.
  const auto since = static_cast<std::int64_t>(engine::Time::unscaledTimeExact() - fetchedAt_);
  return sdk::LocalDateTime::FromUtc(currentDate->utcSeconds + std::max<std::int64_t>(0, since),
                                     currentDate->utcOffsetSeconds);
}

void TimerController::SetTrustedDate(const sdk::LocalDateTime& date) {
  currentDate = date;
  fetchedAt_ = engine::Time::unscaledTimeExact();
  tryingCount = 0;
}

void TimerController::StartSeries() {
  if (seriesRunning_ || systemClock_) return;
  StartCoroutine(GetCurrentDate());
}

engine::Routine TimerController::GetCurrentDate() {
  seriesRunning_ = true;
  for (;;) {
    // Offline: wait, without counting an attempt.
    while (!networkReachable) co_await engine::NextFrame();
    ++tryingCount;
    co_await GetNistTime();
    // Tests for any date held, not one from this attempt, so a series begun with a known date ends
    // after one attempt.
    if (currentDate) {
      tryingCount = 0;
      break;
    }
    // The count is not reset on giving up: it stays at 4, so the next series raises it to 5 and
    // stops after one failure.
    if (tryingCount >= 4) {
      engine::Log::Warning("TimerController: no trusted date after " + std::to_string(tryingCount) + " attempts");
      break;
    }
  }
  seriesRunning_ = false;
}

engine::Routine TimerController::GetNistTime() {
  ++attempts_;
  // Shared with the completion, which keeps the record alive even if this coroutine is gone when
  // the answer comes.
  auto attempt = std::make_shared<Attempt>();
  sdk::WebRequestOptions options;
  options.timeoutSeconds = timeoutSeconds;
  sdk::WebClient::Head(timeUrl, options, [attempt](const sdk::WebResponse& r) {
    attempt->done = true;
    if (!r.completed()) {
      attempt->failure = std::string(sdk::WebErrorName(r.error)) + (r.errorText.empty() ? "" : ": " + r.errorText);
      return;
    }
    // The header is looked up without regard to case ("Date" and "date").
    if (auto value = r.Header("date")) attempt->date = *value;
    else attempt->failure = "the answer has no date header";
  });
  // A capture without a destructor: this compiler destroys the temporaries
  // of a co_await expression twice.
  const Attempt* waited = attempt.get();
  co_await engine::WaitUntil([waited] { return waited->done; });
  if (attempt->date) {
    if (auto utc = ParseHttpDate(*attempt->date)) {
      // The header gives UTC only; the offset that decides the local day comes from the device's
      // clock.
      currentDate = sdk::LocalDateTime::FromUtc(*utc, sdk::WallClock::Now().utcOffsetSeconds);
      fetchedAt_ = engine::Time::unscaledTimeExact();
      engine::Log::Info("TimerController: trusted date " + currentDate->ToIso());
      co_return;
    }
    attempt->failure = "the date header \"" + attempt->date->substr(0, 64) + "\" does not parse";
  }
  // A failed attempt keeps a date already known.
  lastFailure_ = attempt->failure;
  engine::Log::Warning("TimerController: attempt " + std::to_string(tryingCount) + " failed: " + attempt->failure);
}

}  // namespace screens
