#include "cli/terminal/interactive/term/keys.h"

#include <charconv>
#include <optional>

#include "base/utf8.h"

namespace quorix::cli::term {
namespace {

constexpr char kEsc = '\x1b';

std::vector<int> Params(std::string_view text) {
  std::vector<int> out;
  size_t i = 0;
  while (i <= text.size()) {
    const size_t semi = text.find(';', i);
    const std::string_view part =
        text.substr(i, semi == std::string_view::npos ? text.npos : semi - i);
    int v = 0;
    std::from_chars(part.data(), part.data() + part.size(), v);
    out.push_back(v);
    if (semi == std::string_view::npos) break;
    i = semi + 1;
  }
  return out;
}

Key Unknown(std::string_view seq) {
  Key k;
  k.type = KeyType::kUnknown;
  k.sequence = std::string(seq);
  return k;
}

// How a mouse report says a button was released.
enum class MouseRelease { kNone, kFinalByte, kButtonThree };

// A mouse report from its button code `b` (bit 6 the wheel, bit 5 motion, the low two bits
// the button) at cell `x`, `y`.
Mouse DecodeMouse(int b, int x, int y, MouseRelease release) {
  Mouse m;
  m.x = x;
  m.y = y;
  if (b & 64) {
    m.button = (b & 1) ? MouseButton::kWheelDown : MouseButton::kWheelUp;
    return m;
  }
  static constexpr MouseButton kButtons[] = {MouseButton::kLeft, MouseButton::kMiddle,
                                             MouseButton::kRight, MouseButton::kNone};
  m.button = kButtons[b & 3];
  if (release == MouseRelease::kFinalByte ||
      (release == MouseRelease::kButtonThree && (b & 3) == 3)) {
    m.action = MouseAction::kRelease;
  } else if (b & 32) {
    m.action = MouseAction::kMotion;
  }
  return m;
}

// The cursor keys by the final byte both escape forms end them with (ESC [ A, ESC O A).
std::optional<KeyType> CursorKey(char final) {
  switch (final) {
    case 'A':
      return KeyType::kUp;
    case 'B':
      return KeyType::kDown;
    case 'C':
      return KeyType::kRight;
    case 'D':
      return KeyType::kLeft;
    case 'H':
      return KeyType::kHome;
    case 'F':
      return KeyType::kEnd;
    default:
      return std::nullopt;
  }
}

InputEvent DecodeCsi(std::string_view seq) {
  // seq: ESC '[' params final
  const char final = seq.back();
  const std::string_view params = seq.substr(2, seq.size() - 3);
  if (!params.empty() && params[0] == '<' && (final == 'M' || final == 'm')) {
    const std::vector<int> p = Params(params.substr(1));
    if (p.size() != 3) return Unknown(seq);
    // SGR reports carry their release in the final byte.
    return DecodeMouse(p[0], p[1] - 1, p[2] - 1,
                       final == 'm' ? MouseRelease::kFinalByte : MouseRelease::kNone);
  }
  if (const std::optional<KeyType> cursor = CursorKey(final)) return SpecialKey(*cursor);
  switch (final) {
    case 'Z':
      return SpecialKey(KeyType::kShiftTab);
    case '~': {
      const std::vector<int> p = Params(params);
      switch (p.empty() ? 0 : p[0]) {
        case 1:
        case 7:
          return SpecialKey(KeyType::kHome);
        case 4:
        case 8:
          return SpecialKey(KeyType::kEnd);
        case 2:
          return SpecialKey(KeyType::kInsert);
        case 3:
          return SpecialKey(KeyType::kDelete);
        case 5:
          return SpecialKey(KeyType::kPageUp);
        case 6:
          return SpecialKey(KeyType::kPageDown);
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return Unknown(seq);
}

InputEvent DecodeSs3(char c, std::string_view seq) {
  if (const std::optional<KeyType> cursor = CursorKey(c)) return SpecialKey(*cursor);
  return Unknown(seq);
}

Mouse DecodeX10(unsigned char cb, unsigned char cx, unsigned char cy) {
  // X10 reports code a release as button 3, which names no button.
  return DecodeMouse(cb - 32, cx - 33, cy - 33, MouseRelease::kButtonThree);
}

}  // namespace

Key RuneKey(char32_t rune) {
  Key k;
  k.type = KeyType::kRune;
  k.rune = rune;
  return k;
}

Key SpecialKey(KeyType type) {
  Key k;
  k.type = type;
  return k;
}

std::string Key::Name() const {
  std::string name = alt ? "alt+" : "";
  switch (type) {
    case KeyType::kRune:
      AppendUtf8(name, rune);
      break;
    case KeyType::kEnter:
      name += "enter";
      break;
    case KeyType::kTab:
      name += "tab";
      break;
    case KeyType::kShiftTab:
      name += "shift+tab";
      break;
    case KeyType::kBackspace:
      name += "backspace";
      break;
    case KeyType::kDelete:
      name += "delete";
      break;
    case KeyType::kEscape:
      name += "esc";
      break;
    case KeyType::kUp:
      name += "up";
      break;
    case KeyType::kDown:
      name += "down";
      break;
    case KeyType::kLeft:
      name += "left";
      break;
    case KeyType::kRight:
      name += "right";
      break;
    case KeyType::kHome:
      name += "home";
      break;
    case KeyType::kEnd:
      name += "end";
      break;
    case KeyType::kPageUp:
      name += "pgup";
      break;
    case KeyType::kPageDown:
      name += "pgdown";
      break;
    case KeyType::kInsert:
      name += "insert";
      break;
    case KeyType::kCtrlC:
      name += "ctrl+c";
      break;
    case KeyType::kCtrlD:
      name += "ctrl+d";
      break;
    case KeyType::kCtrl:
      name += "ctrl+";
      AppendUtf8(name, rune);
      break;
    case KeyType::kUnknown:
      name += "unknown";
      break;
  }
  return name;
}

std::vector<InputEvent> KeyDecoder::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::vector<InputEvent> out;
  size_t pos = 0;
  while (pos < pending_.size()) {
    const size_t used = DecodeOne(std::string_view(pending_).substr(pos), false, out);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
  return out;
}

std::vector<InputEvent> KeyDecoder::Flush() {
  std::vector<InputEvent> out;
  size_t pos = 0;
  while (pos < pending_.size()) {
    pos += DecodeOne(std::string_view(pending_).substr(pos), true, out);
  }
  pending_.clear();
  return out;
}

size_t KeyDecoder::DecodeOne(std::string_view b, bool final, std::vector<InputEvent>& out) {
  const unsigned char c = static_cast<unsigned char>(b[0]);
  const bool after_cr = last_was_cr_;
  last_was_cr_ = false;

  if (c == kEsc) {
    if (b.size() == 1) {
      if (!final) {
        last_was_cr_ = after_cr;
        return 0;
      }
      out.push_back(SpecialKey(KeyType::kEscape));
      return 1;
    }
    const char next = b[1];
    if (next == '[') {
      if (b.size() >= 3 && b[2] == 'M') {  // X10 mouse: three bytes follow
        if (b.size() < 6) {
          if (!final) return 0;
          out.push_back(SpecialKey(KeyType::kEscape));
          return 1;
        }
        out.emplace_back(std::in_place_type<Mouse>, DecodeX10(b[3], b[4], b[5]));
        return 6;
      }
      for (size_t i = 2; i < b.size(); ++i) {
        const unsigned char f = static_cast<unsigned char>(b[i]);
        if (f >= 0x40 && f <= 0x7E) {
          out.push_back(DecodeCsi(b.substr(0, i + 1)));
          return i + 1;
        }
        if (f < 0x20 || f > 0x3F) break;  // not a parameter or intermediate byte
      }
      const bool complete_prefix = [&] {
        for (size_t i = 2; i < b.size(); ++i) {
          const unsigned char f = static_cast<unsigned char>(b[i]);
          if (f < 0x20 || f > 0x3F) return false;
        }
        return true;
      }();
      if (complete_prefix && !final) return 0;
      out.push_back(SpecialKey(KeyType::kEscape));
      return 1;
    }
    if (next == 'O') {
      if (b.size() < 3) {
        if (!final) return 0;
        out.push_back(SpecialKey(KeyType::kEscape));
        return 1;
      }
      out.push_back(DecodeSs3(b[2], b.substr(0, 3)));
      return 3;
    }
    if (next == kEsc) {
      out.push_back(SpecialKey(KeyType::kEscape));
      return 1;
    }
    // Alt plus the key that follows.
    std::vector<InputEvent> inner;
    const size_t used = DecodeOne(b.substr(1), final, inner);
    if (used == 0) return 0;
    for (auto& e : inner) {
      if (auto* k = std::get_if<Key>(&e)) k->alt = true;
      out.push_back(std::move(e));
    }
    return used + 1;
  }

  switch (c) {
    case '\r':
      out.push_back(SpecialKey(KeyType::kEnter));
      last_was_cr_ = true;
      return 1;
    case '\n':
      if (!after_cr) out.push_back(SpecialKey(KeyType::kEnter));
      return 1;
    case '\t':
      out.push_back(SpecialKey(KeyType::kTab));
      return 1;
    case 0x7F:
    case 0x08:
      out.push_back(SpecialKey(KeyType::kBackspace));
      return 1;
    case 0x03:
      out.push_back(SpecialKey(KeyType::kCtrlC));
      return 1;
    case 0x04:
      out.push_back(SpecialKey(KeyType::kCtrlD));
      return 1;
    default:
      break;
  }
  if (c < 0x20) {
    Key k;
    k.type = KeyType::kCtrl;
    k.rune = (c >= 1 && c <= 26) ? char32_t('a' + c - 1) : char32_t(c + 0x40);
    out.push_back(k);
    return 1;
  }
  if (c < 0x80) {
    out.push_back(RuneKey(c));
    return 1;
  }
  const size_t need = Utf8SequenceLength(c);
  if (b.size() < need && !final) {
    // Wait for the rest only while the bytes so far can still form the character.
    bool plausible = true;
    for (size_t i = 1; i < b.size(); ++i) {
      if (!IsUtf8Continuation(static_cast<unsigned char>(b[i]))) plausible = false;
    }
    if (plausible) return 0;
  }
  const Utf8Char r = DecodeUtf8(b, 0);
  out.push_back(RuneKey(r.code));
  return r.size;
}

}  // namespace quorix::cli::term
