#pragma once
// Applies a value that a remote service sent for a tuning value. The answer
// must have the value's type (a whole number for a count, a flag for a flag),
// a whole number must fit 32 bits, and a number must lie in the value's range
// (the same range table as every other setter). Anything else keeps the
// current value and writes one warning naming `source`.
#include <string_view>

#include <nlohmann/json.hpp>

#include "tuning/RemoteConfigController.h"

namespace economy {

// True when the value now holds the answer.
bool ApplyRemoteTuningValue(const TuningValue& value, const nlohmann::json& answer, std::string_view source);

}  // namespace economy
