// Text styles of a terminal: the SGR (Select Graphic Rendition) parameters and a style
// made of them, the ones that start it and the ones that end it.
//
// A style is written ESC "[" + its parameters joined by ";" + "m" before the text and the
// same of its end after it; most styles end with the reset (0), some with the parameter
// that ends only what they started, so that an outer style stays (bold ends with 22):
//
//   constexpr Style kWarning = {kYellow};                              // "\x1b[33m" … "\x1b[0m"
//   constexpr Style kHeading = {Params{kBold} + Foreground256(39), Params{kReset}};
//   constexpr Style kStrong = {Params{kBold}, Params{kNormalIntensity}};  // … "\x1b[22m"
//
// Whether a text is styled at all is its writer's answer, handed to the painter (paint.h).
#ifndef QUORIX_BASE_TERM_SGR_H_
#define QUORIX_BASE_TERM_SGR_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quorix::term {

/// SGR parameters.
inline constexpr int kReset = 0;
inline constexpr int kBold = 1;
inline constexpr int kFaint = 2;
inline constexpr int kItalic = 3;
inline constexpr int kUnderline = 4;
inline constexpr int kNormalIntensity = 22;  // neither bold nor faint
inline constexpr int kNotItalic = 23;
inline constexpr int kNotUnderlined = 24;
inline constexpr int kRed = 31;
inline constexpr int kGreen = 32;
inline constexpr int kYellow = 33;
inline constexpr int kBlue = 34;
inline constexpr int kCyan = 36;
inline constexpr int kDefaultForeground = 39;
inline constexpr int kRedBackground = 41;
inline constexpr int kGreenBackground = 42;
inline constexpr int kYellowBackground = 43;
inline constexpr int kBlueBackground = 44;
inline constexpr int kCyanBackground = 46;
inline constexpr int kBrightBlack = 90;
inline constexpr int kBrightYellow = 93;
inline constexpr int kBrightCyan = 96;
inline constexpr int kBrightRedBackground = 101;

/// A few SGR parameters, each 0 to 255, in order; the ones past kMax are dropped.
class Params {
 public:
  static constexpr size_t kMax = 8;

  constexpr Params() = default;
  constexpr Params(std::initializer_list<int> params) {
    for (int p : params) Push(p);
  }

  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr int operator[](size_t i) const { return values_[i]; }

  /// These parameters, then `more`'s.
  constexpr Params operator+(const Params& more) const {
    Params joined = *this;
    for (size_t i = 0; i < more.size_; ++i) joined.Push(more.values_[i]);
    return joined;
  }

  constexpr bool operator==(const Params&) const = default;

 private:
  constexpr void Push(int p) {
    if (size_ < kMax) values_[size_++] = static_cast<uint8_t>(p);
  }

  std::array<uint8_t, kMax> values_{};
  uint8_t size_ = 0;
};

/// Colour `index` of the 256-colour palette as the foreground, or a colour of three
/// channels as the background.
constexpr Params Foreground256(int index) { return {38, 5, index}; }
constexpr Params BackgroundRgb(int red, int green, int blue) { return {48, 2, red, green, blue}; }

/// The parameters that start a styled text and those that end it; none to start: plain.
struct Style {
  /// Plain text.
  constexpr Style() = default;
  /// `start`, ended by the reset.
  constexpr Style(std::initializer_list<int> start) : start(start) {}
  constexpr Style(Params start, Params end) : start(start), end(end) {}

  constexpr bool empty() const { return start.empty(); }
  constexpr bool operator==(const Style&) const = default;

  Params start;
  Params end = {kReset};
};

}  // namespace quorix::term

#endif  // QUORIX_BASE_TERM_SGR_H_
