// The HTML of the reference pages: element texts built from strings, the fixed
// re-indentation of a block, and the preparation of texts shown inside it.
//
//   std::string p = Element("p", {{"style", PaddingLeft(4)}}, Paragraph("a < b"));
//   FormatElement(Element("div", {}, Element("h2", {}, "Name") + p));
//   // <div>
//   //     <h2>Name</h2>
//   //     <p style="padding-left:4ch">
//   // a &lt; b
//   // </p>
//   // </div>
#ifndef QUORIX_CLI_COMMANDS_DOCS_HTML_LAYOUT_H_
#define QUORIX_CLI_COMMANDS_DOCS_HTML_LAYOUT_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::docs {

/// One token of an HTML fragment, with its text exactly as it stood.
struct HtmlToken {
  enum class Kind { kText, kStartTag, kEndTag, kSelfClosingTag, kComment };
  Kind kind = Kind::kText;
  std::string raw;
};

/// Splits an HTML fragment into tokens by the HTML5 tokenization rules that the pages
/// need: tags (with quoted attributes), self-closing tags, comments and bogus comments,
/// and the raw text of script, style, textarea, title and their kind. A "<" that starts
/// no tag is text; a tag cut off by the end of the text is kept as text.
std::vector<HtmlToken> TokenizeHtml(std::string_view html);

/// `<tag a="v" b>` + children + `</tag>`; attributes in name order, an empty value as the
/// name alone. Children are written unchanged.
std::string Element(std::string_view tag, const std::map<std::string, std::string>& attributes,
                    std::string_view children);

/// "padding-left:<n>ch".
std::string PaddingLeft(int ch);

/// A `p` element with a left padding of `ch` characters.
std::string P(int ch, std::string_view children);

/// "\n" + PrepareText(text) + "\n": the content of a paragraph of text.
std::string Paragraph(std::string_view text);

/// The block's layout: tokens on lines of their own, four spaces per nesting level,
/// text kept next to its neighbours; leading and trailing line breaks stripped.
std::string FormatElement(std::string_view element_text);

/// HTML escaping outside backtick code spans (the spans and everything after an
/// unmatched backtick stay unchanged); invalid UTF-8 becomes U+FFFD.
std::string EscapeHTMLExceptBackticks(std::string_view text);

/// EscapeHTMLExceptBackticks, then every line break as "<br />" and a line break.
std::string PrepareText(std::string_view text);

/// Every `"padding-left:<n>ch"` attribute value becomes the JSX style object
/// `{{ paddingLeft: "<n>ch" }}`.
std::string FixStyle(std::string_view page);

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_HTML_LAYOUT_H_
