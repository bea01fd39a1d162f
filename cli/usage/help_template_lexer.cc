#include "cli/usage/help_template_lexer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "base/error.h"

namespace quorix::cli::usage::template_syntax {
namespace {

bool IsTemplateSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class Lexer {
 public:
  Lexer(std::string_view name, std::string_view src) : name_(name), src_(src) {}

  Result<std::vector<Item>> Run() {
    while (pos_ < src_.size()) {
      const size_t open = src_.find("{{", pos_);
      const size_t end = open == std::string_view::npos ? src_.size() : open;
      std::string text(src_.substr(pos_, end - pos_));
      if (trim_next_) {
        text.erase(0, std::min(text.size(), LeadingSpace(text)));
        trim_next_ = false;
      }
      bool trim_left = false;
      if (open != std::string_view::npos && open + 3 < src_.size() && src_[open + 2] == '-' &&
          IsTemplateSpace(src_[open + 3])) {
        trim_left = true;
      }
      if (trim_left) {
        while (!text.empty() && IsTemplateSpace(text.back())) text.pop_back();
      }
      if (!text.empty()) items_.push_back(Item{Tok::kText, text, line_, false});
      line_ += static_cast<int>(std::count(src_.begin() + pos_, src_.begin() + end, '\n'));
      if (open == std::string_view::npos) break;
      pos_ = open + 2 + (trim_left ? 2 : 0);
      if (Status s = Action(); !s) return std::unexpected(s.error());
    }
    items_.push_back(Item{Tok::kEOF, "", line_, false});
    return std::move(items_);
  }

 private:
  static size_t LeadingSpace(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && IsTemplateSpace(s[n])) ++n;
    return n;
  }

  Error Fail(std::string_view what) const {
    return Error(fmt::format("template: {}:{}: {}", name_, line_, what));
  }

  // At a right delimiter: "}}" or a space followed by "-}}". Consumes it.
  bool AtRight() {
    if (src_.substr(pos_).starts_with("}}")) {
      pos_ += 2;
      return true;
    }
    if (pos_ < src_.size() && IsTemplateSpace(src_[pos_]) &&
        src_.substr(pos_ + 1).starts_with("-}}")) {
      if (src_[pos_] == '\n') ++line_;
      pos_ += 4;
      trim_next_ = true;
      return true;
    }
    return false;
  }

  Status Action() {
    if (src_.substr(pos_).starts_with("/*")) {
      const size_t close = src_.find("*/", pos_ + 2);
      if (close == std::string_view::npos) return std::unexpected(Fail("unclosed comment"));
      line_ += static_cast<int>(std::count(src_.begin() + pos_, src_.begin() + close, '\n'));
      pos_ = close + 2;
      if (!AtRight()) return std::unexpected(Fail("comment ends before closing delimiter"));
      return Ok();
    }
    items_.push_back(Item{Tok::kLeft, "{{", line_, false});
    bool space = false;
    while (true) {
      if (AtRight()) {
        items_.push_back(Item{Tok::kRight, "}}", line_, space});
        return Ok();
      }
      if (pos_ >= src_.size()) return std::unexpected(Fail("unclosed action"));
      const char c = src_[pos_];
      if (IsTemplateSpace(c)) {
        if (c == '\n') ++line_;
        ++pos_;
        space = true;
        continue;
      }
      Item item{Tok::kEOF, "", line_, space};
      space = false;
      if (c == '"') {
        std::string value;
        ++pos_;
        while (true) {
          if (pos_ >= src_.size() || src_[pos_] == '\n') {
            return std::unexpected(Fail("unterminated quoted string"));
          }
          char d = src_[pos_++];
          if (d == '"') break;
          if (d == '\\') {
            if (pos_ >= src_.size()) return std::unexpected(Fail("unterminated quoted string"));
            const char e = src_[pos_++];
            switch (e) {
              case 'n':
                d = '\n';
                break;
              case 't':
                d = '\t';
                break;
              case 'r':
                d = '\r';
                break;
              case '\\':
                d = '\\';
                break;
              case '"':
                d = '"';
                break;
              case '\'':
                d = '\'';
                break;
              case 'a':
                d = '\a';
                break;
              case 'b':
                d = '\b';
                break;
              case 'f':
                d = '\f';
                break;
              case 'v':
                d = '\v';
                break;
              default:
                return std::unexpected(Fail("invalid syntax in quoted string"));
            }
          }
          value += d;
        }
        item.kind = Tok::kString;
        item.text = std::move(value);
      } else if (c == '`') {
        const size_t close = src_.find('`', pos_ + 1);
        if (close == std::string_view::npos)
          return std::unexpected(Fail("unterminated raw quoted string"));
        item.kind = Tok::kString;
        item.text = std::string(src_.substr(pos_ + 1, close - pos_ - 1));
        line_ += static_cast<int>(std::count(item.text.begin(), item.text.end(), '\n'));
        pos_ = close + 1;
      } else if (c == '.' && pos_ + 1 < src_.size() && IsIdentChar(src_[pos_ + 1]) &&
                 !std::isdigit(static_cast<unsigned char>(src_[pos_ + 1]))) {
        size_t e = pos_ + 1;
        while (e < src_.size() && IsIdentChar(src_[e])) ++e;
        item.kind = Tok::kField;
        item.text = std::string(src_.substr(pos_ + 1, e - pos_ - 1));
        pos_ = e;
      } else if (c == '$') {
        size_t e = pos_ + 1;
        while (e < src_.size() && IsIdentChar(src_[e])) ++e;
        item.kind = Tok::kVariable;
        item.text = std::string(src_.substr(pos_, e - pos_));
        pos_ = e;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 ((c == '-' || c == '+' || c == '.') && pos_ + 1 < src_.size() &&
                  std::isdigit(static_cast<unsigned char>(src_[pos_ + 1])))) {
        size_t e = pos_ + 1;
        while (e < src_.size() && (IsIdentChar(src_[e]) || src_[e] == '.')) ++e;
        item.kind = Tok::kNumber;
        item.text = std::string(src_.substr(pos_, e - pos_));
        pos_ = e;
      } else if (c == '.') {
        item.kind = Tok::kDot;
        ++pos_;
      } else if (IsIdentChar(c)) {
        size_t e = pos_;
        while (e < src_.size() && IsIdentChar(src_[e])) ++e;
        item.kind = Tok::kIdent;
        item.text = std::string(src_.substr(pos_, e - pos_));
        pos_ = e;
      } else if (c == '|') {
        item.kind = Tok::kPipe;
        ++pos_;
      } else if (c == '(') {
        item.kind = Tok::kLParen;
        ++pos_;
      } else if (c == ')') {
        item.kind = Tok::kRParen;
        ++pos_;
      } else if (c == ',') {
        item.kind = Tok::kComma;
        ++pos_;
      } else if (c == ':' && src_.substr(pos_).starts_with(":=")) {
        item.kind = Tok::kDeclare;
        pos_ += 2;
      } else if (c == '=') {
        item.kind = Tok::kAssign;
        ++pos_;
      } else {
        return std::unexpected(Fail(fmt::format("unexpected \"{}\" in command", c)));
      }
      items_.push_back(std::move(item));
    }
  }

  std::string_view name_;
  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
  bool trim_next_ = false;
  std::vector<Item> items_;
};

}  // namespace

Result<std::vector<Item>> Lex(std::string_view name, std::string_view text) {
  return Lexer(name, text).Run();
}

}  // namespace quorix::cli::usage::template_syntax
