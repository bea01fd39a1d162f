#include "cli/commands/docs/html_layout.h"

#include <gtest/gtest.h>

namespace quorix::cli::docs {
namespace {

using Kind = HtmlToken::Kind;

TEST(FormatElementTest, LaysOutTheNameBlockOfAPage) {
  const std::string block =
      Element("div", {},
              Element("h2", {}, "Name") + P(4, Element("code", {}, "quorix compute disk get")) +
                  P(7, Paragraph("Returns the specified disk.")));
  EXPECT_EQ(FormatElement(block),
            "<div>\n"
            "    <h2>Name</h2>\n"
            "    <p style=\"padding-left:4ch\">\n"
            "        <code>quorix compute disk get</code>\n"
            "    </p>\n"
            "    <p style=\"padding-left:7ch\">\n"
            "Returns the specified disk.\n"
            "</p>\n"
            "</div>");
}

TEST(FormatElementTest, TextOfOnlyLineBreaksIsDroppedAndDoesNotCountAsText) {
  // The "\n" after </em> is dropped, so </p> goes on a line of its own.
  EXPECT_EQ(FormatElement("<p>\n`--id` (string)<em> [required]</em>\n</p>"),
            "<p>\n`--id` (string)<em> [required]</em>\n</p>");
  EXPECT_EQ(FormatElement("<div><p>x<em>y</em>\n</p></div>"),
            "<div>\n    <p>x<em>y</em>\n    </p>\n</div>");
}

TEST(FormatElementTest, StrayEndTagsNeverIndentBelowTheBlock) {
  EXPECT_EQ(FormatElement("</p></p><div></div>"), "</p>\n</p>\n<div>\n</div>");
}

TEST(TokenizeHtmlTest, SplitsTagsTextAndComments) {
  const std::vector<HtmlToken> tokens =
      TokenizeHtml("a<br />b<p title=\"x > y\">c</p><!-- n --><? x ><3 </>");
  ASSERT_EQ(tokens.size(), 9u);
  EXPECT_EQ(tokens[0].kind, Kind::kText);
  EXPECT_EQ(tokens[1].kind, Kind::kSelfClosingTag);
  EXPECT_EQ(tokens[1].raw, "<br />");
  EXPECT_EQ(tokens[3].kind, Kind::kStartTag);
  EXPECT_EQ(tokens[3].raw, "<p title=\"x > y\">");
  EXPECT_EQ(tokens[5].kind, Kind::kEndTag);
  EXPECT_EQ(tokens[6].kind, Kind::kComment);
  EXPECT_EQ(tokens[7].kind, Kind::kComment);
  EXPECT_EQ(tokens[7].raw, "<? x >");
  // "<3" starts no tag; "</>" is a bogus end tag kept as text here.
  EXPECT_EQ(tokens[8].kind, Kind::kText);
  EXPECT_EQ(tokens[8].raw, "<3 </>");
}

TEST(TokenizeHtmlTest, RawTextElementsAndCutOffTags) {
  const std::vector<HtmlToken> tokens = TokenizeHtml("<title>a <b> c</title><p unterminated");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[1].raw, "a <b> c");
  EXPECT_EQ(tokens[1].kind, Kind::kText);
  EXPECT_EQ(tokens[2].kind, Kind::kEndTag);
  EXPECT_EQ(tokens[3].raw, "<p unterminated");
  EXPECT_EQ(tokens[3].kind, Kind::kText);
}

TEST(PrepareTextTest, EscapesOutsideCodeSpansAndBreaksLines) {
  struct Case {
    std::string in, want;
  };
  const Case cases[] = {
      {"a < b & 'c' \"d\" >", "a &lt; b &amp; &#39;c&#39; &#34;d&#34; &gt;"},
      {"use `<dir>` < x", "use `<dir>` &lt; x"},
      {"open `<a & b", "open `<a & b"},
      {"line 1\nline 2\n", "line 1<br />\nline 2<br />\n"},
      {"cr\r", "cr&#13;"},
      {"bad \xFF byte, good \xC3\xA9", "bad \xEF\xBF\xBD byte, good \xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareText(c.in), c.want) << c.in;
}

TEST(FixStyleTest, RewritesPaddingAttributesOnly) {
  EXPECT_EQ(FixStyle("<p style=\"padding-left:4ch\"><div style=\"padding-left: 12ch;\">"),
            "<p style={{ paddingLeft: \"4ch\" }}><div style={{ paddingLeft: \"12ch\" }}>");
  EXPECT_EQ(FixStyle("\"padding-left:4px\" \"padding-left:ch\" padding-left:4ch"),
            "\"padding-left:4px\" \"padding-left:ch\" padding-left:4ch");
}

}  // namespace
}  // namespace quorix::cli::docs
