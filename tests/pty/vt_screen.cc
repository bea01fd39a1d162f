#include "tests/pty/vt_screen.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace quorix::testing {
namespace {

std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  size_t i = 0;
  while (true) {
    const size_t semi = params.find(';', i);
    const std::string_view part =
        params.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i);
    int v = 0;
    std::from_chars(part.data(), part.data() + part.size(), v);
    out.push_back(v);
    if (semi == std::string_view::npos) break;
    i = semi + 1;
  }
  return out;
}

int Arg(const std::vector<int>& v, size_t i, int fallback) {
  return i < v.size() && v[i] != 0 ? v[i] : fallback;
}

std::string Trimmed(const std::vector<std::string>& cells) {
  std::string line;
  for (const std::string& c : cells) line += c;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

VtScreen::VtScreen(int cols, int rows)
    : cols_(cols),
      rows_(rows),
      main_(rows, std::vector<Cell>(cols)),
      alt_(rows, std::vector<Cell>(cols)) {}

void VtScreen::Resize(int cols, int rows) {
  for (Grid* g : {&main_, &alt_}) {
    g->resize(rows, std::vector<Cell>(cols));
    for (auto& line : *g) line.resize(cols);
  }
  cols_ = cols;
  rows_ = rows;
  row_ = std::min(row_, rows_ - 1);
  col_ = std::min(col_, cols_ - 1);
  pending_wrap_ = false;
}

std::string VtScreen::Line(int row) const {
  if (row < 0 || row >= rows_) return "";
  std::vector<std::string> cells;
  for (const Cell& c : grid()[row]) cells.push_back(c.ch);
  return Trimmed(cells);
}

std::string VtScreen::Text() const {
  std::vector<std::string> lines;
  for (int r = 0; r < rows_; ++r) lines.push_back(Line(r));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

bool VtScreen::Contains(std::string_view text) const {
  for (int r = 0; r < rows_; ++r) {
    if (Line(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string VtScreen::StyleAt(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return "";
  return grid()[row][col].sgr;
}

void VtScreen::Feed(std::string_view bytes) {
  // A terminal that has no size (0×0, as a fresh pseudo-terminal) has no cell to draw in.
  if (cols_ < 1 || rows_ < 1) return;
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kGround:
        if (utf8_need_ > 0) {
          if ((c & 0xC0) == 0x80) {
            utf8_.push_back(ch);
            if (--utf8_need_ == 0) Put(std::exchange(utf8_, {}));
            continue;
          }
          Put("\xEF\xBF\xBD");  // a cut-off sequence shows as U+FFFD
          utf8_.clear();
          utf8_need_ = 0;
        }
        if (c == 0x1b) {
          state_ = State::kEscape;
          seq_.clear();
        } else if (c == '\r') {
          col_ = 0;
          pending_wrap_ = false;
        } else if (c == '\n' || c == 0x0b || c == 0x0c) {
          LineFeed();
        } else if (c == 0x08) {
          if (col_ > 0) --col_;
          pending_wrap_ = false;
        } else if (c == '\t') {
          col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
          pending_wrap_ = false;
        } else if (c < 0x20 || c == 0x7f) {
          // BEL and other controls: nothing to show.
        } else if (c < 0x80) {
          Put(std::string(1, ch));
        } else if (c >= 0xC2 && c <= 0xF4) {
          utf8_.assign(1, ch);
          utf8_need_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        } else {
          Put("\xEF\xBF\xBD");
        }
        break;
      case State::kEscape:
        if (c == '[') {
          state_ = State::kCsi;
        } else if (c == ']') {
          state_ = State::kOsc;
        } else if (c == '(' || c == ')') {
          state_ = State::kCharset;
        } else {
          state_ = State::kGround;
          if (c == '7') {
            saved_row_ = row_;
            saved_col_ = col_;
          } else if (c == '8') {
            row_ = saved_row_;
            col_ = saved_col_;
            pending_wrap_ = false;
          } else if (c == 'M') {  // reverse index
            if (row_ > 0) --row_;
          } else if (c == 'D') {
            LineFeed();
          } else if (c == 'E') {
            col_ = 0;
            LineFeed();
          }
        }
        break;
      case State::kCharset:
        state_ = State::kGround;
        break;
      case State::kCsi:
        if (c >= 0x40 && c <= 0x7E) {
          state_ = State::kGround;
          Csi(seq_, static_cast<char>(c));
          seq_.clear();
        } else {
          seq_.push_back(ch);
        }
        break;
      case State::kOsc:
        if (c == 0x07) {
          state_ = State::kGround;
        } else if (c == 0x1b) {
          state_ = State::kOscEscape;
        }
        break;
      case State::kOscEscape:
        state_ = c == '\\' ? State::kGround : State::kOsc;
        break;
    }
  }
}

void VtScreen::Put(std::string ch) {
  if (pending_wrap_) {
    col_ = 0;
    LineFeed();
    pending_wrap_ = false;
  }
  Cell& cell = grid()[row_][col_];
  cell.ch = std::move(ch);
  cell.sgr = sgr_;
  if (col_ == cols_ - 1) {
    pending_wrap_ = true;
  } else {
    ++col_;
  }
}

void VtScreen::LineFeed() {
  pending_wrap_ = false;
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  Grid& g = grid();
  if (!alt_active_) {
    std::vector<std::string> cells;
    for (const Cell& c : g.front()) cells.push_back(c.ch);
    scrollback_.push_back(Trimmed(cells));
  }
  g.erase(g.begin());
  g.push_back(std::vector<Cell>(cols_));
}

void VtScreen::ClearCells(int row, int from, int to) {
  if (row < 0 || row >= rows_) return;
  for (int c = std::max(0, from); c < std::min(cols_, to); ++c) grid()[row][c] = Cell{};
}

void VtScreen::Sgr(std::string_view params) {
  if (params.empty() || params == "0") {
    sgr_.clear();
    return;
  }
  if (params.substr(0, 2) == "0;") {
    sgr_ = std::string(params.substr(2));
    return;
  }
  sgr_ = sgr_.empty() ? std::string(params) : sgr_ + ";" + std::string(params);
}

void VtScreen::Csi(std::string_view params, char final) {
  const bool priv = !params.empty() && params[0] == '?';
  if (priv) params.remove_prefix(1);
  const std::vector<int> n = Numbers(params);
  if (priv) {
    if (final != 'h' && final != 'l') return;
    const bool on = final == 'h';
    for (int mode : n) {
      if (mode == 25) {
        cursor_visible_ = on;
      } else if (mode == 1049 || mode == 47 || mode == 1047) {
        if (on == alt_active_) continue;
        if (on) {
          alt_saved_row_ = row_;
          alt_saved_col_ = col_;
          alt_.assign(rows_, std::vector<Cell>(cols_));
          alt_active_ = true;
        } else {
          alt_active_ = false;
          row_ = alt_saved_row_;
          col_ = alt_saved_col_;
        }
        pending_wrap_ = false;
      } else if (mode >= 1000 && mode <= 1006 && mode != 1004 && mode != 1005) {
        if (mode != 1006) mouse_ = on;
      }
    }
    return;
  }
  switch (final) {
    case 'A':
      row_ = std::max(0, row_ - Arg(n, 0, 1));
      pending_wrap_ = false;
      break;
    case 'B':
      row_ = std::min(rows_ - 1, row_ + Arg(n, 0, 1));
      pending_wrap_ = false;
      break;
    case 'C':
      col_ = std::min(cols_ - 1, col_ + Arg(n, 0, 1));
      pending_wrap_ = false;
      break;
    case 'D':
      col_ = std::max(0, col_ - Arg(n, 0, 1));
      pending_wrap_ = false;
      break;
    case 'G':
      col_ = std::clamp(Arg(n, 0, 1) - 1, 0, cols_ - 1);
      pending_wrap_ = false;
      break;
    case 'H':
    case 'f':
      row_ = std::clamp(Arg(n, 0, 1) - 1, 0, rows_ - 1);
      col_ = std::clamp(Arg(n, 1, 1) - 1, 0, cols_ - 1);
      pending_wrap_ = false;
      break;
    case 'J': {
      const int mode = n.empty() ? 0 : n[0];
      if (mode == 0) {
        ClearCells(row_, col_, cols_);
        for (int r = row_ + 1; r < rows_; ++r) ClearCells(r, 0, cols_);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) ClearCells(r, 0, cols_);
        ClearCells(row_, 0, col_ + 1);
      } else {
        for (int r = 0; r < rows_; ++r) ClearCells(r, 0, cols_);
      }
      pending_wrap_ = false;
      break;
    }
    case 'K': {
      const int mode = n.empty() ? 0 : n[0];
      if (mode == 0) {
        ClearCells(row_, col_, cols_);
      } else if (mode == 1) {
        ClearCells(row_, 0, col_ + 1);
      } else {
        ClearCells(row_, 0, cols_);
      }
      pending_wrap_ = false;
      break;
    }
    case 'm':
      Sgr(params);
      break;
    case 's':
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    case 'u':
      row_ = saved_row_;
      col_ = saved_col_;
      pending_wrap_ = false;
      break;
    default:
      break;
  }
}

}  // namespace quorix::testing
