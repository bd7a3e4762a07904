#include "progress/anticheat/SafeInt.h"

#include <random>

namespace progress::anticheat {
namespace {

constexpr std::uint32_t kCheckSalt = 0x5bd1e995u;

std::uint32_t NextMask() {
  // Masks only need to differ between assignments; a cheap generator seeded
  // once from the device is enough.
  static std::minstd_rand generator{std::random_device{}()};
  return static_cast<std::uint32_t>(generator()) * 2654435761u + 1u;
}

std::uint32_t CheckOf(std::uint32_t hidden, std::uint32_t mask) {
  return (hidden ^ kCheckSalt) + (mask << 7 | mask >> 25);
}

}  // namespace

void SafeInt::Assign(std::int32_t value) {
  mask_ = NextMask();
  hidden_ = static_cast<std::uint32_t>(value) ^ mask_;
  check_ = CheckOf(hidden_, mask_);
}

std::int32_t SafeInt::Add(std::int32_t a, std::int64_t d) {
  // a is 32-bit, so a + d overflows 64 bits only when d is near its own ends.
  if (d > INT32_MAX - static_cast<std::int64_t>(a)) return INT32_MAX;
  if (d < INT32_MIN - static_cast<std::int64_t>(a)) return INT32_MIN;
  return static_cast<std::int32_t>(a + d);
}

std::int32_t SafeInt::Value() const { return static_cast<std::int32_t>(hidden_ ^ mask_); }

bool SafeInt::Intact() const { return check_ == CheckOf(hidden_, mask_); }

void to_json(nlohmann::json& j, const SafeInt& v) { j = nlohmann::json{{"value", v.Value()}}; }

void from_json(const nlohmann::json& j, SafeInt& v) {
  // Only an object holding an integer in the int32 range is a record.
  const auto& value = j.at("value");
  if (!value.is_number_integer()) {
    throw nlohmann::json::type_error::create(302, "SafeInt record: \"value\" is not an integer", &j);
  }
  const auto n = value.get<std::int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) {
    throw nlohmann::json::out_of_range::create(406, "SafeInt record: \"value\" is out of range", &j);
  }
  v = static_cast<std::int32_t>(n);
}

}  // namespace progress::anticheat
