#include "cli/commands/ai/values/quantity.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace quorix::cli::ai {
namespace {

constexpr char kFormatWrong[] =
    "quantities must match the regular expression "
    "'^([+-]?[0-9.]+)([eEinumkKMGTP]*[-+]?[0-9]*)$'";
constexpr char kBadSuffix[] = "unable to parse quantity's suffix";
constexpr char kOutOfRange[] = "quantity is too large";
// More significant digits than any size needs; it keeps the arithmetic below small.
constexpr size_t kMaxDigits = 100;
// Beyond this a decimal exponent makes any non-zero value overflow or vanish.
constexpr int64_t kMaxExponent = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A non-negative integer of any size, little-endian in base 2^32: only what the scaling
// needs.
class Natural {
 public:
  void MultiplyAdd(uint32_t factor, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : limbs_) {
      uint64_t v = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  // Divides in place; the remainder.
  uint32_t Divide(uint32_t divisor) {
    uint64_t rest = 0;
    for (size_t i = limbs_.size(); i-- > 0;) {
      uint64_t v = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(v / divisor);
      rest = v % divisor;
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    return static_cast<uint32_t>(rest);
  }

  bool Zero() const { return limbs_.empty(); }
  // Whether the value exceeds 2^64 - 1.
  bool Wide() const { return limbs_.size() > 2; }
  uint64_t Low() const {
    uint64_t v = 0;
    if (!limbs_.empty()) v = limbs_[0];
    if (limbs_.size() > 1) v |= uint64_t{limbs_[1]} << 32;
    return v;
  }

 private:
  std::vector<uint32_t> limbs_;
};

struct Suffix {
  int binary_exponent = 0;       // the power of two
  int64_t decimal_exponent = 0;  // the power of ten
};

Result<Suffix> ParseSuffix(std::string_view s) {
  if (s.empty()) return Suffix{};
  if (s.size() == 2 && s[1] == 'i') {
    static constexpr std::string_view kBinary = "KMGTPE";
    size_t at = kBinary.find(s[0]);
    if (at == std::string_view::npos) return Fail(kBadSuffix);
    return Suffix{.binary_exponent = static_cast<int>(10 * (at + 1))};
  }
  if (s.size() == 1) {
    switch (s[0]) {
      case 'n':
        return Suffix{.decimal_exponent = -9};
      case 'u':
        return Suffix{.decimal_exponent = -6};
      case 'm':
        return Suffix{.decimal_exponent = -3};
      case 'k':
        return Suffix{.decimal_exponent = 3};
      case 'M':
        return Suffix{.decimal_exponent = 6};
      case 'G':
        return Suffix{.decimal_exponent = 9};
      case 'T':
        return Suffix{.decimal_exponent = 12};
      case 'P':
        return Suffix{.decimal_exponent = 15};
      case 'E':
        return Suffix{.decimal_exponent = 18};
      default:
        return Fail(kBadSuffix);
    }
  }
  if (s[0] != 'e' && s[0] != 'E') return Fail(kBadSuffix);
  std::string_view digits = s.substr(1);
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return Fail(kBadSuffix);
  int64_t exponent = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return Fail(kBadSuffix);
    // Any exponent past the limit acts the same, so larger ones are not read on.
    if (exponent <= kMaxExponent) exponent = exponent * 10 + (c - '0');
  }
  return Suffix{.decimal_exponent = negative ? -exponent : exponent};
}

}  // namespace

Result<int64_t> QuantityBytes(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  size_t int_start = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  std::string_view whole = text.substr(int_start, pos - int_start);
  std::string_view fraction;
  if (pos < text.size() && text[pos] == '.') {
    size_t frac_start = ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    fraction = text.substr(frac_start, pos - frac_start);
  }
  if (whole.empty() && fraction.empty()) return Fail(kFormatWrong);
  std::string_view rest = text.substr(pos);
  // The suffix may hold only these letters, then an optional sign and digits.
  size_t letters = rest.find_first_not_of("eEinumkKMGTP");
  if (letters != std::string_view::npos) {
    std::string_view tail = rest.substr(letters);
    if (tail[0] == '+' || tail[0] == '-') tail.remove_prefix(1);
    for (char c : tail) {
      if (!IsDigit(c)) return Fail(kFormatWrong);
    }
  }
  auto suffix = ParseSuffix(rest);
  if (!suffix) return Fail(suffix.error());

  // The significant digits and the power of ten that scales them.
  std::string digits = std::string(whole) + std::string(fraction);
  int64_t exponent = suffix->decimal_exponent - static_cast<int64_t>(fraction.size());
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return int64_t{0};
  digits.erase(0, first);
  while (digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  if (digits.size() > kMaxDigits) return Fail(std::string(kOutOfRange));

  Natural value;
  for (char c : digits) value.MultiplyAdd(10, static_cast<uint32_t>(c - '0'));
  for (int i = 0; i < suffix->binary_exponent; ++i) value.MultiplyAdd(2, 0);
  bool inexact = false;
  if (exponent > 0) {
    if (exponent > kMaxExponent) return Fail(std::string(kOutOfRange));
    for (int64_t i = 0; i < exponent && !value.Wide(); ++i) value.MultiplyAdd(10, 0);
  } else {
    for (int64_t i = 0; i < -exponent && !value.Zero(); ++i) {
      if (value.Divide(10) != 0) inexact = true;
    }
    // Digits divided away entirely still leave a fraction.
    if (value.Zero()) inexact = true;
  }
  if (value.Wide()) return Fail(std::string(kOutOfRange));
  const uint64_t magnitude = value.Low();
  constexpr uint64_t kMax = std::numeric_limits<int64_t>::max();
  if (negative) {
    // Rounding up moves a negative value toward zero.
    if (magnitude > kMax + 1) return Fail(std::string(kOutOfRange));
    if (magnitude == kMax + 1) return std::numeric_limits<int64_t>::min();
    return -static_cast<int64_t>(magnitude);
  }
  if (magnitude > kMax || (inexact && magnitude == kMax)) return Fail(std::string(kOutOfRange));
  return static_cast<int64_t>(magnitude + (inexact ? 1 : 0));
}

std::string BinaryQuantityText(int64_t bytes) {
  // The magnitude as unsigned, so that the smallest int64 has one too.
  uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  const std::string sign = bytes < 0 ? "-" : "";
  if (magnitude < 1024) {
    // Small values are written in decimal form, as the binary form has no unit below 1Ki.
    if (magnitude == 1000) return sign + "1k";
    return sign + std::to_string(magnitude);
  }
  static constexpr const char* kSuffixes[] = {"", "Ki", "Mi", "Gi", "Ti", "Pi", "Ei"};
  size_t exponent = 0;
  while (exponent + 1 < std::size(kSuffixes) && magnitude % 1024 == 0) {
    magnitude /= 1024;
    ++exponent;
  }
  return sign + std::to_string(magnitude) + kSuffixes[exponent];
}

}  // namespace quorix::cli::ai
