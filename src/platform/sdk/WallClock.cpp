/*
 * Converts between UTC seconds and local calendar fields, and tells the time either from the
 * computer's clock or from an anchor that engine time moves on. The conversions in LocalDateTime
 * are plain arithmetic; WallClock picks the mode under one mutex. Set and FollowGameTime store an
 * anchor, each anchored reading carries it forward, and UseSystem leaves it. Around an engine
 * reset the order counts: HoldForRestart reads first, then the hook puts the engine side of the
 * anchor at 0.
 */
#include "platform/sdk/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace sdk {
namespace {

using namespace std::chrono;

constexpr std::int64_t kDay = 86400;

// Division rounding down, where C++ rounds toward zero: FloorDiv(-1, 86400) is -1, not 0, so
// moments before 1970 fall on the right day. `b` must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date; fields may run over.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Carry months into years first, then let the day count run over freely.
  std::int64_t ym = static_cast<std::int64_t>(y) * 12 + (m - 1);
  // Month 14 of 2026 gives ym = 24325, so year 2027 and month 2; month 0 gives December of the
  // year before.
  const int year = static_cast<int>(FloorDiv(ym, 12));
  const unsigned month = static_cast<unsigned>(ym - static_cast<std::int64_t>(year) * 12 + 1);
  const sys_days first = year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{1}};
  // The day is added as a plain count, so January 32 is February 1 and day 0 is the last day of
  // the month before.
  return first.time_since_epoch().count() + (d - 1);
}

enum class Mode { System, Anchored };

// The mutex guards all the other fields. AnchoredUtc and Anchor do not lock; their callers hold it
// already.
struct ClockState {
  std::mutex mutex;
  Mode mode = Mode::System;
  // Anchored: `anchorUtc` (with fractions) was the time when the engine's
  // real time read `anchorEngine`.
  double anchorUtc = 0;
  // Used in anchored mode only; system mode asks the zone rules for the moment in question.
  int offset = 0;
  double anchorEngine = 0;
  bool hookAdded = false;
};

ClockState& TheClock() {
  static ClockState s;
  return s;
}

double EngineNow() { return engine::Time::unscaledTimeExact(); }

// Anchored mode: the anchor moves up to every reading, so that an engine
// reset (its time back at 0) loses at most what passed since the last
// reading, and the calendar never goes back.
double AnchoredUtc(ClockState& s) {
  const double now = EngineNow();
  // A reading below the anchor means that the engine started again: with the anchor at 500 and a
  // reading of 3, the 3 seconds since the restart are added.
  if (now < s.anchorEngine) s.anchorEngine = 0;
  s.anchorUtc += now - s.anchorEngine;
  s.anchorEngine = now;
  return s.anchorUtc;
}

void Anchor(ClockState& s, double utc, int offset) {
  s.mode = Mode::Anchored;
  s.anchorUtc = utc;
  s.offset = offset;
  s.anchorEngine = EngineNow();
  // Only the first anchor adds the hook, so repeated calls of Set or FollowGameTime do not pile up
  // copies.
  if (!s.hookAdded) {
    s.hookAdded = true;
    // The engine's time starts again at 0 after a reset (HoldForRestart
    // took the last reading just before it).
    engine::Engine::Get().OnNewRun(engine::LongLived::WallClock, [] {
      ClockState& st = TheClock();
      // The mutex is not recursive, so the hook must not run on a thread that already holds it.
      std::lock_guard lock(st.mutex);
      st.anchorEngine = 0;
    });
  }
}

int SystemOffsetAt(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // Seconds east of UTC at that moment, summer time included.
  return static_cast<int>(tm.tm_gmtoff);
}

}  // namespace

LocalDateTime LocalDateTime::FromUtc(std::int64_t utc, int offset) {
  LocalDateTime out;
  out.utcSeconds = utc;
  out.utcOffsetSeconds = offset;
  const std::int64_t local = utc + offset;
  const std::int64_t days = FloorDiv(local, kDay);
  // Always 0 to 86399, since the days are rounded down: local second -1 is day -1 with 86399 left,
  // 23:59:59 on 1969-12-31.
  const std::int64_t secs = local - days * kDay;
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  out.year = static_cast<int>(ymd.year());
  out.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  out.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  out.hour = static_cast<int>(secs / 3600);
  out.minute = static_cast<int>(secs / 60 % 60);
  out.second = static_cast<int>(secs % 60);
  out.weekday = static_cast<int>(std::chrono::weekday{sys_days{std::chrono::days{days}}}.c_encoding());
  return out;
}

LocalDateTime LocalDateTime::FromLocal(int year, int month, int day, int hour, int minute, int second, int offset) {
  const std::int64_t local = DaysFromCivil(year, month, day) * kDay + static_cast<std::int64_t>(hour) * 3600 +
                             static_cast<std::int64_t>(minute) * 60 + second;
  // FromUtc works all the fields out again from the sum, which is what carries hour 25 or minute
  // -5 over.
  return FromUtc(local - offset, offset);
}

std::int64_t LocalDateTime::localDayNumber() const { return FloorDiv(localSeconds(), kDay); }

std::string LocalDateTime::ToIso() const {
  const int off = utcOffsetSeconds;
  // The sign is printed apart from the digits: -5400 becomes "-01:30", where dividing the negative
  // value would give the minutes a sign of their own.
  const int absOff = off < 0 ? -off : off;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month, day, hour, minute,
                second, off < 0 ? '-' : '+', absOff / 3600, absOff / 60 % 60);
  return buffer;
}

std::optional<LocalDateTime> LocalDateTime::ParseIso(const std::string& text, int defaultOffset) {
  // Reads exactly `count` digits, with no sign or blank; a read past the end fails, and `out`
  // changes only on success.
  const auto digits = [&](std::size_t pos, std::size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + (text[i] - '0');
    }
    out = v;
    return true;
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The length test stands before the first direct index; 16 is the length of "YYYY-MM-DDTHH:MM".
  if (!digits(0, 4, y) || text.size() < 16 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
      !digits(8, 2, d) || (text[10] != 'T' && text[10] != ' ') || !digits(11, 2, h) || text[13] != ':' ||
      !digits(14, 2, mi)) {
    return std::nullopt;
  }
  std::size_t pos = 16;
  if (pos < text.size() && text[pos] == ':') {
    if (!digits(pos + 1, 2, s)) return std::nullopt;
    pos += 3;
  }
  int offset = defaultOffset;
  if (pos < text.size()) {
    if (text[pos] == 'Z' && pos + 1 == text.size()) {
      offset = 0;
    } else if ((text[pos] == '+' || text[pos] == '-') && pos + 6 == text.size() && text[pos + 3] == ':') {
      int oh = 0, om = 0;
      if (!digits(pos + 1, 2, oh) || !digits(pos + 4, 2, om) || oh > 14 || om > 59) return std::nullopt;
      offset = (oh * 3600 + om * 60) * (text[pos] == '-' ? -1 : 1);
    } else {
      return std::nullopt;
    }
  }
  const year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                           std::chrono::day{static_cast<unsigned>(d)}};
  // FromLocal would carry February 30 over into March, so dates and times out of range have to be
  // stopped here.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return FromLocal(y, mo, d, h, mi, s, offset);
}

LocalDateTime WallClock::SystemNow() {
  const auto now = system_clock::now();
  const std::int64_t utc = duration_cast<seconds>(now.time_since_epoch()).count();
  return LocalDateTime::FromUtc(utc, SystemOffsetAt(static_cast<std::time_t>(utc)));
}

LocalDateTime WallClock::Now() {
  ClockState& s = TheClock();
  std::unique_lock lock(s.mutex);
  if (s.mode == Mode::System) {
    lock.unlock();
    return SystemNow();
  }
  // The anchor keeps its fractions, so short frames add up to whole seconds; only the answer is
  // rounded down.
  return LocalDateTime::FromUtc(static_cast<std::int64_t>(std::floor(AnchoredUtc(s))), s.offset);
}

LocalDateTime WallClock::At(int year, int month, int day, int hour, int minute, int second) {
  ClockState& s = TheClock();
  std::unique_lock lock(s.mutex);
  if (s.mode == Mode::Anchored) return LocalDateTime::FromLocal(year, month, day, hour, minute, second, s.offset);
  lock.unlock();
  // The computer's zone: the offset valid at that local time. A first guess
  // with today's offset, then the offset of the moment found (twice, for the
  // hour around a change of summer time).
  LocalDateTime guess = LocalDateTime::FromLocal(year, month, day, hour, minute, second, SystemNow().utcOffsetSeconds);
  for (int i = 0; i < 2; ++i) {
    const int offset = SystemOffsetAt(static_cast<std::time_t>(guess.utcSeconds));
    if (offset == guess.utcOffsetSeconds) break;
    guess = LocalDateTime::FromLocal(year, month, day, hour, minute, second, offset);
  }
  return guess;
}

LocalDateTime WallClock::DaysLater(const LocalDateTime& moment, int days, int hour, int minute, int second) {
  // Counts by calendar fields, not by 86400 seconds, so the hour holds across a change of summer
  // time. December 30 plus 3 is day 33, which becomes January 2. The zone is the clock's, not the
  // one in `moment`.
  return At(moment.year, moment.month, moment.day + days, hour, minute, second);
}

void WallClock::Set(const LocalDateTime& moment) {
  ClockState& s = TheClock();
  std::lock_guard lock(s.mutex);
  Anchor(s, static_cast<double>(moment.utcSeconds), moment.utcOffsetSeconds);
}

void WallClock::FollowGameTime() {
  const auto now = system_clock::now();
  const double utc = duration<double>(now.time_since_epoch()).count();
  const int offset = SystemOffsetAt(static_cast<std::time_t>(utc));
  ClockState& s = TheClock();
  std::lock_guard lock(s.mutex);
  Anchor(s, utc, offset);
}

void WallClock::HoldForRestart() {
  ClockState& s = TheClock();
  std::lock_guard lock(s.mutex);
  // Called for its effect on the anchor; the value is not needed.
  if (s.mode == Mode::Anchored) AnchoredUtc(s);
}

void WallClock::UseSystem() {
  ClockState& s = TheClock();
  std::lock_guard lock(s.mutex);
  s.mode = Mode::System;
}

bool WallClock::isControlled() {
  ClockState& s = TheClock();
  std::lock_guard lock(s.mutex);
  return s.mode == Mode::Anchored;
}

}  // namespace sdk
