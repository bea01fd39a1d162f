// The code points a terminal acts on instead of showing them: the one rule of what outside
// text may not bring to a terminal as it is. Every escape of such text (EscapeControls of
// base/quote.h, the JSON and YAML of command output, the strip of server texts) asks it.
//
// Beside the C0 and C1 controls and DEL, the bidirectional embeddings, overrides and
// isolates: each opens or closes a state that reorders the text after it until it is
// popped, so that "evil\u202etxt.exe" reads as "evilexe.txt". The marks (U+200E, U+200F,
// U+061C) are not among them: each acts as one letter of its direction and holds no state,
// like the other invisible format characters (U+200B, U+200D) that text keeps.
#ifndef QUORIX_BASE_TERMINAL_CONTROL_H_
#define QUORIX_BASE_TERMINAL_CONTROL_H_

namespace quorix {

/// Whether `c` is a bidirectional embedding, override or pop (U+202A to U+202E) or an
/// isolate or its pop (U+2066 to U+2069).
constexpr bool IsBidiControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

/// Whether a terminal acts on `c`: a C0 control (the tab and the line break among them),
/// DEL, a C1 control or a bidirectional control (IsBidiControl).
constexpr bool IsTerminalControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c);
}

}  // namespace quorix

#endif  // QUORIX_BASE_TERMINAL_CONTROL_H_
