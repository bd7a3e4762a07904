#pragma once
// The trusted date: taken from the "Date" header of a web server's answer
// rather than from the device, so that moving the device's clock gives no
// extra daily gifts. One instance lives for the whole run (across scenes);
// the loader starts the first fetch.
//
// A series makes up to four attempts; an answer without a date that parses
// is a failed, logged attempt like a refused connection or a timeout. Once
// four attempts have failed, a later series (the shop starts one when it
// needs the date) makes a single attempt. A failed fetch never forgets a date
// already known. While the network is unreachable a series waits without
// counting attempts.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/WallClock.h"

namespace screens {

class TimerController : public engine::Component {
 public:
  static TimerController* instance;
  // Whether the device has a network connection: a flag the desktop keeps
  // (and a script sets), not a request every frame.
  static bool networkReachable;

  // The address whose answer's "Date" header is the trusted time (a setting).
  std::string timeUrl;
  double timeoutSeconds = 10;

  // The trusted local date-time; empty while unknown.
  std::optional<sdk::LocalDateTime> currentDate;
  int tryingCount = 0;

  const char* TypeName() const override { return "TimerController"; }
  void Awake() override;
  void OnDestroy() override;
  // Coming back to the game with no date yet: ask again.
  void OnApplicationPause(bool paused) override;

  // The player turned the time server off: the date is the system clock's
  // from now on (the daily gift's day rule still holds).
  void UseSystemClock();
  bool usesSystemClock() const { return systemClock_; }

  // The trusted date now: the one fetched, moved on by the real time since.
  std::optional<sdk::LocalDateTime> TrustedNow() const;
  // Puts a trusted date in place as if a fetch had brought it (the
  // automation's stand-in for the time server).
  void SetTrustedDate(const sdk::LocalDateTime& date);

  // A series of up to four attempts (see above).
  engine::Routine GetCurrentDate();
  // One attempt.
  engine::Routine GetNistTime();
  // Starts a series unless one is running.
  void StartSeries();
  bool seriesRunning() const { return seriesRunning_; }
  int attempts() const { return attempts_; }
  const std::string& lastFailure() const { return lastFailure_; }

  // "ddd, dd MMM yyyy HH:mm:ss 'GMT'" exactly (English names, the weekday
  // matching the date), as UTC seconds; nothing otherwise.
  static std::optional<std::int64_t> ParseHttpDate(const std::string& text);

 private:
  bool systemClock_ = false;
  double fetchedAt_ = 0;  // real time of the fetch that brought currentDate
  bool seriesRunning_ = false;
  int attempts_ = 0;
  std::string lastFailure_;
};

}  // namespace screens
