/*
 * Turns a remote service's JSON answer into text that suits the tuning value's type and hands it
 * to ApplyTuningValue, which parses it, checks the range and sets the field. The type of the field
 * pointer picks which JSON kinds are accepted. A refused answer leaves the field untouched and
 * gets its warning here, except one out of range, which ApplyTuningValue logs itself.
 */
#include "tuning/RemoteValueCheck.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <variant>

#include "platform/engine/Log.h"
#include "tuning/TuningRanges.h"

namespace economy {

namespace {

void KeepWithWarning(const TuningValue& value, std::string_view source, const std::string& why) {
  engine::Log::Warning(std::string(source) + ": \"" + value.remoteKey + "\" " + why + "; " + value.fieldName +
                       " keeps its value");
}

}  // namespace

bool ApplyRemoteTuningValue(const TuningValue& value, const nlohmann::json& answer, std::string_view source) {
  // The answer as the text the range-checked setter parses.
  std::string text;
  // A return inside the visitor leaves only the lambda, so this flag carries a refusal out to the
  // function.
  bool typed = true;
  std::visit(
      [&](auto* field) {
        using T = std::remove_pointer_t<decltype(field)>;
        // A flag may also come as the text "true" or "false"; the numbers 1 and 0 are refused
        // here, although the setter would parse them as text.
        if constexpr (std::is_same_v<T, bool>) {
          if (answer.is_boolean()) {
            text = answer.get<bool>() ? "true" : "false";
          } else if (answer.is_string() && (answer == "true" || answer == "false")) {
            text = answer.get<std::string>();
          } else {
            KeepWithWarning(value, source, "is not a flag");
            typed = false;
          }
        } else if constexpr (std::is_same_v<T, int>) {
          // Goes by how the JSON number is stored: 4 passes, while 4.0 is a float and is refused.
          if (!answer.is_number_integer()) {
            KeepWithWarning(value, source, "is not a whole number");
            typed = false;
            return;
          }
          // A 64-bit answer is checked whole: its low 32 bits would be some
          // unrelated number.
          const bool fits = answer.is_number_unsigned()
                                ? answer.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                : answer.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                      answer.get<std::int64_t>() <= std::numeric_limits<int>::max();
          if (!fits) {
            KeepWithWarning(value, source, answer.dump() + " does not fit 32 bits");
            typed = false;
            return;
          }
          text = std::to_string(answer.get<std::int64_t>());
        } else if constexpr (std::is_same_v<T, float>) {
          if (!answer.is_number()) {
            KeepWithWarning(value, source, "is not a number");
            typed = false;
            return;
          }
          const double d = answer.get<double>();
          // Written as a negated range test so that a NaN, for which both comparisons are false,
          // is refused too.
          if (!(d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max())) {
            KeepWithWarning(value, source, "is too large");
            typed = false;
            return;
          }
          char buffer[64];
          // Nine significant digits are enough to bring back the same float; 0.25 becomes "0.25".
          std::snprintf(buffer, sizeof buffer, "%.9g", d);
          text = buffer;
        } else {
          // A list or any other kind where text is expected would be read as
          // its JSON spelling ("[4,14]") and parsed into nothing.
          if (!answer.is_string()) {
            KeepWithWarning(value, source, "is not a text");
            typed = false;
            return;
          }
          text = answer.get<std::string>();
        }
      },
      value.field);
  // The warning is already written; going on would hand an empty text to the setter.
  if (!typed) return false;
  std::string error;
  switch (ApplyTuningValue(value, text, source, error)) {
    case TuningApply::Applied: return true;
    case TuningApply::OutOfRange: return false;  // warned by the range table
    case TuningApply::NotParsed:
      KeepWithWarning(value, source, "cannot be read (" + error + ")");
      return false;
  }
  return false;
}

}  // namespace economy
