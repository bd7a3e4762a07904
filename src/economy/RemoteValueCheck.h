#pragma once
// Whether a number that a remote service sends for a tuning value may
// replace it. Every numeric tuning value of the game is a price, a reward, a
// count, a level index or a time, so a negative number is refused, and a
// whole-number value must fit 32 bits. A refused number leaves the value as it
// was; the caller warns with `why`.
#include <string>
#include <string_view>

namespace economy {

bool RemoteNumberAcceptable(std::string_view fieldName, double number, bool wholeNumber, std::string& why);

}  // namespace economy
