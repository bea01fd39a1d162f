#include "vosdk/proto/fieldmask/mask/lexer.h"

#include <fmt/format.h>

#include "base/text.h"
#include "vosdk/proto/fieldmask/mask/json_string.h"
#include "vosdk/proto/fieldmask/mask/unmarshal_error.h"

namespace vosdk::fieldmask::mask {
namespace {

bool IsPlainKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string TypeStr(TokenType type) {
  switch (type) {
    case TokenType::kComma:
      return "Comma";
    case TokenType::kDot:
      return "Dot";
    case TokenType::kLBrace:
      return "LBrace";
    case TokenType::kRBrace:
      return "RBrace";
    case TokenType::kWildCard:
      return "WildCard";
    case TokenType::kPlainKey:
      return "PlainKey";
    case TokenType::kQuotedKey:
      return "QuotedKey";
    case TokenType::kEOL:
      return "EOL";
  }
  return fmt::format("Undefined({})", static_cast<int>(type));
}

std::string Token::String() const {
  if (type == TokenType::kQuotedKey)
    return fmt::format("Token{}({} pos {})", TypeStr(type), value, pos);
  return fmt::format("Token{}({} pos {})", TypeStr(type), quorix::Quote(value), pos);
}

quorix::Result<Token> Lexer::NextToken() {
  while (pos_ < input_.size() && IsWhitespace(input_[pos_])) ++pos_;
  if (pos_ >= input_.size()) return Token{TokenType::kEOL, "", input_.size()};
  const size_t start = pos_;
  const char c = input_[pos_];
  const auto single = [&](TokenType t) {
    ++pos_;
    return Token{t, std::string(1, c), start};
  };
  switch (c) {
    case ',':
      return single(TokenType::kComma);
    case '.':
      return single(TokenType::kDot);
    case '(':
      return single(TokenType::kLBrace);
    case ')':
      return single(TokenType::kRBrace);
    case '*':
      return single(TokenType::kWildCard);
    case '"': {
      // A backslash takes the byte after it along, so an escaped quotation mark does not
      // close the key; the JSON decoding in Tokenize checks the rest.
      size_t i = start + 1;
      while (i < input_.size()) {
        if (input_[i] == '\\') {
          i += 2;
        } else if (input_[i] == '"') {
          pos_ = i + 1;
          return Token{TokenType::kQuotedKey, std::string(input_.substr(start, pos_ - start)),
                       start};
        } else {
          ++i;
        }
      }
      return std::unexpected(MakeUnmarshalError(input_, start, "unterminated quoted string"));
    }
    default:
      break;
  }
  if (IsPlainKeyChar(c)) {
    size_t i = start;
    while (i < input_.size() && IsPlainKeyChar(input_[i])) ++i;
    pos_ = i;
    return Token{TokenType::kPlainKey, std::string(input_.substr(start, i - start)), start};
  }
  return std::unexpected(MakeUnmarshalError(input_, start, "unexpected symbol"));
}

quorix::Result<std::vector<Token>> Tokenize(std::string_view input) {
  Lexer lexer(input);
  std::vector<Token> tokens;
  for (;;) {
    auto token = lexer.NextToken();
    if (!token) return std::unexpected(quorix::Error::Wrap("failed to tokenize", token.error()));
    if (token->type == TokenType::kEOL) return tokens;
    if (token->type == TokenType::kQuotedKey) {
      auto text = UnquoteJsonString(token->value);
      if (!text) {
        return std::unexpected(
            MakeUnmarshalError(input, token->pos, "failed to unquote token",
                               quorix::Error::Wrap("failed to parse quoted string", text.error())));
      }
      token->type = TokenType::kPlainKey;
      token->value = std::move(*text);
    }
    tokens.push_back(std::move(*token));
  }
}

}  // namespace vosdk::fieldmask::mask
