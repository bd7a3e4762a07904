#pragma once
// The calendar as the game sees it: the local date and time with the time
// zone it is in. Nothing in the game reads the calendar any other way, so a
// test or a script can put the player on a Saturday evening in any zone.
//
// Three modes:
//   - system (the window's default): the computer's clock and time zone (TZ
//     and /etc/localtime), read afresh at every call;
//   - following game time (the headless default): starts at the computer's
//     time and from then on moves with the engine's real (unscaled) time, so
//     "wait 90" in a script moves the calendar on by 90 seconds;
//   - set: a test or the script's `clock` command put a date, time and UTC
//     offset in place; the clock then moves on with the engine's real time.
// A restart of the engine (the script's `restart`) keeps the calendar where
// it was: time does not go back because the game was started again.
#include <cstdint>
#include <optional>
#include <string>

namespace sdk {

// One moment, seen in a time zone.
struct LocalDateTime {
  std::int64_t utcSeconds = 0;  // seconds since 1970-01-01 00:00 UTC
  int utcOffsetSeconds = 0;     // local time = UTC + offset
  // The local calendar fields (derived from the two values above).
  int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday ... 6 = Saturday (1970-01-01 was a Thursday)

  // The moment `utc` in a zone `offset` seconds east of UTC.
  static LocalDateTime FromUtc(std::int64_t utc, int offset);
  // The local wall time given by its fields in a zone with that offset; the
  // fields may run over (day 32, hour 25, minute -5) and are carried over.
  static LocalDateTime FromLocal(int year, int month, int day, int hour, int minute, int second, int offset);

  // Seconds since 1970-01-01 00:00 of the local wall time (for day counts).
  std::int64_t localSeconds() const { return utcSeconds + utcOffsetSeconds; }
  // Whole local days since 1970-01-01.
  std::int64_t localDayNumber() const;

  // "2026-12-26T18:55:00+01:00" (seconds always; "Z" is never written).
  std::string ToIso() const;
  // Reads "YYYY-MM-DDTHH:MM[:SS]" (a space may stand for the T) with an
  // optional "Z", "+HH:MM" or "-HH:MM" (no zone: `defaultOffset`). nullopt on
  // anything else, including dates that do not exist (February 30th).
  static std::optional<LocalDateTime> ParseIso(const std::string& text, int defaultOffset = 0);

  bool operator==(const LocalDateTime& o) const {
    return utcSeconds == o.utcSeconds && utcOffsetSeconds == o.utcOffsetSeconds;
  }
};

class WallClock {
 public:
  // Now, in the current mode.
  static LocalDateTime Now();
  // The local wall time given by its fields, in the zone the clock is in
  // (system mode: the computer's zone rules for that date, so a reminder set
  // for 18:55 stays at 18:55 after a change to summer time; otherwise the
  // offset of the clock).
  static LocalDateTime At(int year, int month, int day, int hour, int minute, int second);
  // `days` whole calendar days after `moment`'s date, at hh:mm:ss local time.
  static LocalDateTime DaysLater(const LocalDateTime& moment, int days, int hour, int minute, int second);

  // Puts `moment` in place; from now on the clock moves with game time.
  static void Set(const LocalDateTime& moment);
  // From now on: the computer's time now, moving with game time.
  static void FollowGameTime();
  // Back to the computer's clock, read at every call.
  static void UseSystem();
  // Takes a reading just before the engine is reset, so that no game time
  // is lost across a restart.
  static void HoldForRestart();
  // True unless the clock reads the computer's clock directly.
  static bool isControlled();

  // The computer's clock in its own zone (what system mode answers).
  static LocalDateTime SystemNow();
};

}  // namespace sdk
