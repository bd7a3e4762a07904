#pragma once
// The range each numeric tuning value may take. Every place that changes a
// tuning value from outside the build (the `set` script command, the
// remote-settings answers, the cloud remote config) goes through
// ApplyTuningValue, so a value that makes no sense for the game (a hint that
// costs -50 coins, a section of 0 levels) keeps the current value with a
// warning instead of reaching the game.
#include <optional>
#include <string>
#include <string_view>

#include "tuning/RemoteConfigController.h"

namespace economy {

struct TuningRange {
  double min;
  double max;
};

// The range of the value with this field name; nothing for flags, texts and
// unknown names (which need no range).
std::optional<TuningRange> TuningRangeOf(std::string_view fieldName);

// Whether `number` fits the range of `fieldName` (always true without a
// range). False with `error` ("-50 is outside 0..1000000") otherwise; a NaN or
// an infinity never fits.
bool TuningValueInRange(std::string_view fieldName, double number, std::string& error);

enum class TuningApply {
  Applied,     // the value changed (or already held that value)
  NotParsed,   // the text is not a value of the field's type; nothing changed
  OutOfRange,  // it parsed but lies outside the range; nothing changed
};

// Parses `text` as the value's type, checks its range and sets it. On
// NotParsed and OutOfRange the current value stays and `error` says why.
// OutOfRange is also written to the log as a warning naming `source`
// ("set", "remote settings", ...), so that every caller warns the same way.
TuningApply ApplyTuningValue(const TuningValue& value, std::string_view text, std::string_view source,
                             std::string& error);

}  // namespace economy
