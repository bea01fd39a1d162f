#include "cli/commands/docs/html_layout.h"

#include <cctype>

#include "base/utf8.h"

namespace quorix::cli::docs {
namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsRawTextTag(std::string_view name) {
  static constexpr std::string_view kRaw[] = {"iframe",    "noembed", "noframes", "noscript",
                                              "plaintext", "script",  "style",    "textarea",
                                              "title",     "xmp"};
  for (std::string_view r : kRaw) {
    if (r == name) return true;
  }
  return false;
}

// The end of a tag starting at `pos` ("<" or "</"), honouring quoted attribute values;
// npos when the text ends first.
size_t TagEnd(std::string_view s, size_t pos) {
  char quote = 0;
  bool in_attr_value_start = false;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '>') return i;
    if (c == '=') {
      in_attr_value_start = true;
      continue;
    }
    if (in_attr_value_start && IsSpace(c)) continue;
    if (in_attr_value_start && (c == '"' || c == '\'')) quote = c;
    in_attr_value_start = false;
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<HtmlToken> TokenizeHtml(std::string_view s) {
  std::vector<HtmlToken> out;
  std::string text;
  const auto flush_text = [&] {
    if (!text.empty()) out.push_back({HtmlToken::Kind::kText, std::move(text)});
    text.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<' || i + 1 >= s.size()) {
      text += s[i++];
      continue;
    }
    const char next = s[i + 1];
    if (s.substr(i, 4) == "<!--") {
      const size_t end = s.find("-->", i + 4);
      const size_t stop = end == std::string_view::npos ? s.size() : end + 3;
      flush_text();
      out.push_back({HtmlToken::Kind::kComment, std::string(s.substr(i, stop - i))});
      i = stop;
      continue;
    }
    const bool end_tag = next == '/';
    const bool bogus = next == '!' || next == '?' ||
                       (end_tag && i + 2 < s.size() && !IsAsciiAlpha(s[i + 2]) && s[i + 2] != '>');
    if (bogus) {
      const size_t end = s.find('>', i + 1);
      const size_t stop = end == std::string_view::npos ? s.size() : end + 1;
      flush_text();
      out.push_back({HtmlToken::Kind::kComment, std::string(s.substr(i, stop - i))});
      i = stop;
      continue;
    }
    const bool starts_tag =
        IsAsciiAlpha(next) || (end_tag && i + 2 < s.size() && IsAsciiAlpha(s[i + 2]));
    if (!starts_tag) {
      text += s[i++];
      continue;
    }
    const size_t end = TagEnd(s, i);
    if (end == std::string_view::npos) {
      text += s.substr(i);
      break;
    }
    flush_text();
    const std::string_view raw = s.substr(i, end + 1 - i);
    HtmlToken token;
    token.raw = std::string(raw);
    if (end_tag) {
      token.kind = HtmlToken::Kind::kEndTag;
    } else {
      token.kind = raw.size() >= 3 && raw[raw.size() - 2] == '/' ? HtmlToken::Kind::kSelfClosingTag
                                                                 : HtmlToken::Kind::kStartTag;
    }
    out.push_back(std::move(token));
    i = end + 1;
    if (out.back().kind == HtmlToken::Kind::kStartTag) {
      size_t name_end = 1;
      while (name_end < raw.size() && !IsSpace(raw[name_end]) && raw[name_end] != '/' &&
             raw[name_end] != '>') {
        ++name_end;
      }
      const std::string name = Lower(raw.substr(1, name_end - 1));
      if (IsRawTextTag(name)) {
        // Everything up to the matching end tag is text.
        const std::string lower_rest = Lower(s.substr(i));
        const size_t close = lower_rest.find("</" + name);
        const size_t stop = close == std::string::npos ? s.size() : i + close;
        text += s.substr(i, stop - i);
        i = stop;
        flush_text();
      }
    }
  }
  flush_text();
  return out;
}

std::string Element(std::string_view tag, const std::map<std::string, std::string>& attributes,
                    std::string_view children) {
  std::string out = "<" + std::string(tag);
  for (const auto& [name, value] : attributes) {
    out += " " + name;
    if (!value.empty()) out += "=\"" + value + "\"";
  }
  out += ">";
  out += children;
  out += "</" + std::string(tag) + ">";
  return out;
}

std::string PaddingLeft(int ch) { return "padding-left:" + std::to_string(ch) + "ch"; }

std::string P(int ch, std::string_view children) {
  return Element("p", {{"style", PaddingLeft(ch)}}, children);
}

std::string Paragraph(std::string_view text) { return "\n" + PrepareText(text) + "\n"; }

std::string FormatElement(std::string_view element_text) {
  std::string out;
  int depth = 0;
  bool previous_text = false;
  for (const HtmlToken& token : TokenizeHtml(element_text)) {
    const bool is_text = token.kind == HtmlToken::Kind::kText;
    if (is_text && token.raw.find_first_not_of('\n') == std::string::npos) continue;
    // A stray end tag never takes the depth below the block's own level.
    if (token.kind == HtmlToken::Kind::kEndTag && depth > 0) --depth;
    if (!is_text && !previous_text) out += "\n" + std::string(static_cast<size_t>(depth) * 4, ' ');
    out += token.raw;
    if (token.kind == HtmlToken::Kind::kStartTag) ++depth;
    previous_text = is_text;
  }
  const size_t first = out.find_first_not_of('\n');
  if (first == std::string::npos) return "";
  const size_t last = out.find_last_not_of('\n');
  return out.substr(first, last + 1 - first);
}

std::string EscapeHTMLExceptBackticks(std::string_view text) {
  std::string out;
  bool in_code = false;
  size_t i = 0;
  while (i < text.size()) {
    const Utf8Char u = DecodeUtf8(text, i);
    const size_t n = u.size;
    if (!u.valid) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (n > 1) {
      out += text.substr(i, n);
      i += n;
      continue;
    }
    const char c = text[i++];
    if (c == '`') {
      in_code = !in_code;
      out += c;
      continue;
    }
    if (in_code) {
      out += c;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string PrepareText(std::string_view text) {
  const std::string escaped = EscapeHTMLExceptBackticks(text);
  std::string out;
  for (char c : escaped) {
    if (c == '\n') {
      out += "<br />\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string FixStyle(std::string_view page) {
  static constexpr std::string_view kOpen = "\"padding-left:";
  std::string out;
  size_t i = 0;
  while (i < page.size()) {
    const size_t at = page.find(kOpen, i);
    if (at == std::string_view::npos) break;
    size_t j = at + kOpen.size();
    while (j < page.size() && (page[j] == ' ' || page[j] == '\t' || page[j] == '\n' ||
                               page[j] == '\f' || page[j] == '\r')) {
      ++j;
    }
    const size_t digits = j;
    while (j < page.size() && page[j] >= '0' && page[j] <= '9') ++j;
    const bool ok = j > digits && page.substr(j, 2) == "ch";
    size_t k = j + 2;
    if (ok && k < page.size() && page[k] == ';') ++k;
    if (!ok || k >= page.size() || page[k] != '"') {
      out += page.substr(i, at + 1 - i);
      i = at + 1;
      continue;
    }
    out += page.substr(i, at - i);
    out += "{{ paddingLeft: \"" + std::string(page.substr(digits, j + 2 - digits)) + "\" }}";
    i = k + 1;
  }
  out += page.substr(i);
  return out;
}

}  // namespace quorix::cli::docs
