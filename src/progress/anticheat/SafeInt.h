#pragma once
// A tamper-resistant signed 32-bit integer. The value never sits in memory as
// itself: it is kept XOR-ed with a mask that changes on every assignment, next
// to a check word, so a memory scanner that searches for the coin balance
// finds nothing. Everywhere else it behaves as a plain int32.
//
// Its stored JSON record is {"value": N}.
#include <cstdint>
#include <nlohmann/json.hpp>

namespace progress::anticheat {

class SafeInt {
 public:
  SafeInt() : SafeInt(0) {}
  SafeInt(std::int32_t value) { Assign(value); }  // NOLINT: behaves as an int
  SafeInt(const SafeInt& other) : SafeInt(other.Value()) {}
  SafeInt& operator=(const SafeInt& other) {
    Assign(other.Value());
    return *this;
  }
  SafeInt& operator=(std::int32_t value) {
    Assign(value);
    return *this;
  }

  std::int32_t Value() const;
  operator std::int32_t() const { return Value(); }  // NOLINT

  // Sums stop at the ends of the 32-bit range instead of wrapping round: a
  // balance of 2,147,483,647 plus a reward stays 2,147,483,647.
  SafeInt& operator+=(std::int64_t d) { return *this = Add(Value(), d); }
  SafeInt& operator-=(std::int64_t d) { return *this = Add(Value(), d == INT64_MIN ? INT64_MAX : -d); }
  SafeInt& operator++() { return *this += 1; }
  SafeInt& operator--() { return *this -= 1; }

  // Whether the inner words still agree (false after outside tampering).
  bool Intact() const;

  // a + d held to the 32-bit range (the one rule by which coins and score grow).
  static std::int32_t Add(std::int32_t a, std::int64_t d);

 private:
  void Assign(std::int32_t value);
  std::uint32_t mask_ = 0;
  std::uint32_t hidden_ = 0;
  std::uint32_t check_ = 0;
};

void to_json(nlohmann::json& j, const SafeInt& v);
void from_json(const nlohmann::json& j, SafeInt& v);

}  // namespace progress::anticheat
