// Keys and mouse events, decoded from the bytes a terminal sends.
//
// A terminal sends a key as one byte (a letter, Enter as CR, Ctrl+C as 0x03), as a UTF-8
// sequence, or as an escape sequence that begins with ESC (the arrows "\x1b[A"…, Home,
// End, page keys, Delete; mouse reports "\x1b[<b;x;yM"). The Esc key itself is a lone
// ESC: the decoder keeps an ESC that ends the bytes read so far pending, and only Flush(),
// called when no further byte came within a short wait (kEscapeWait), turns it into the Esc
// key. A sequence split across reads is therefore still decoded whole.
//
//   KeyDecoder d;
//   auto events = d.Feed("\x1b[A");   // {Up}
//   d.Feed("\x1b");                   // {} — pending
//   events = d.Flush();               // {Esc}
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_KEYS_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_KEYS_H_

#include <chrono>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorix::cli::term {

/// How long a lone ESC waits for the rest of an escape sequence before it counts as Esc.
inline constexpr std::chrono::milliseconds kEscapeWait{50};

enum class KeyType {
  kRune,  ///< a character: `rune`
  kEnter,
  kTab,
  kShiftTab,
  kBackspace,
  kDelete,
  kEscape,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kCtrlC,
  kCtrlD,
  kCtrl,     ///< another control key: Ctrl plus the letter in `rune` ('a' for 0x01)
  kUnknown,  ///< an escape sequence this decoder does not know; `sequence` holds it
};

/// One key press.
struct Key {
  KeyType type = KeyType::kUnknown;
  char32_t rune = 0;     ///< the character of kRune and kCtrl
  bool alt = false;      ///< sent with a leading ESC (Alt held)
  std::string sequence;  ///< the bytes of a kUnknown sequence

  /// A readable name for tests and logs: "a", "enter", "ctrl+c", "alt+x", "up".
  std::string Name() const;
  bool operator==(const Key&) const = default;
};

enum class MouseButton { kNone, kLeft, kMiddle, kRight, kWheelUp, kWheelDown };
enum class MouseAction { kPress, kRelease, kMotion };

/// A mouse report (cell positions from 0).
struct Mouse {
  int x = 0;
  int y = 0;
  MouseButton button = MouseButton::kNone;
  MouseAction action = MouseAction::kPress;
  bool operator==(const Mouse&) const = default;
};

/// A decoded input event.
using InputEvent = std::variant<Key, Mouse>;

/// Shorthands for tests and key tables.
Key RuneKey(char32_t rune);
Key SpecialKey(KeyType type);

/// Turns bytes into events; see the file comment.
class KeyDecoder {
 public:
  /// Decodes `bytes` after whatever was pending; an incomplete sequence at the end stays
  /// pending.
  std::vector<InputEvent> Feed(std::string_view bytes);

  /// Decodes what is pending as if no more bytes will follow it: a lone ESC becomes Esc,
  /// a cut-off sequence Esc followed by its other bytes as keys.
  std::vector<InputEvent> Flush();

  /// Whether bytes wait for more (the caller then waits kEscapeWait before Flush).
  bool HasPending() const { return !pending_.empty(); }

 private:
  // Decodes one event at the start of `pending_`; returns the bytes used, 0 when more are
  // needed.
  size_t DecodeOne(std::string_view bytes, bool final, std::vector<InputEvent>& out);

  std::string pending_;
  bool last_was_cr_ = false;  // a LF right after CR is the same Enter
};

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_KEYS_H_
