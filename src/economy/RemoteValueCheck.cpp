/*
 * Tests a number in order, finiteness first, then sign, then the range of the type it is meant
 * for, and fills why only when it refuses.
 */
#include "economy/RemoteValueCheck.h"

#include <cmath>
#include <limits>

namespace economy {

bool RemoteNumberAcceptable(std::string_view fieldName, double number, bool wholeNumber, std::string& why) {
  // NaN fails every comparison, so the later tests would let it through.
  if (!std::isfinite(number)) {
    why = "not a finite number";
    return false;
  }
  if (number < 0) {
    why = std::to_string(number) + " is negative";
    return false;
  }
  if (wholeNumber && number > static_cast<double>(std::numeric_limits<int>::max())) {
    why = std::to_string(static_cast<long long>(number)) + " does not fit 32 bits";
    return false;
  }
  if (!wholeNumber && number > static_cast<double>(std::numeric_limits<float>::max())) {
    why = "too large";
    return false;
  }
  return true;
}

}  // namespace economy
