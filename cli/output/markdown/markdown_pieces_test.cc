#include "cli/output/markdown/markdown_pieces.h"

#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/output/markdown/markdown.h"

namespace quorix::cli::markdown {
namespace {

std::vector<std::string> Pieces(std::string_view page) {
  std::vector<std::string> out;
  MarkdownPieces pieces(page);
  while (std::optional<std::string_view> piece = pieces.Next()) out.emplace_back(*piece);
  return out;
}

// The blocks of a page as HTML, which shows every block, its kind and nesting, and
// whether a list is tight.
std::string Html(std::string_view markdown) {
  cmark_node* doc = cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT);
  char* html = cmark_render_html(doc, CMARK_OPT_DEFAULT, nullptr);
  std::string out(html);
  std::free(html);
  cmark_node_free(doc);
  return out;
}

// The pieces of each case, and the page's blocks against the pieces' blocks parsed one
// by one.
TEST(MarkdownPiecesTest, CutsOnlyWhereTheBlocksEnd) {
  const struct {
    std::string_view name;
    std::string_view page;
    std::vector<std::string> want;
  } cases[] = {
      {"paragraphs and headings",
       "## A\ntext  \nmore\n\n## B\n\nlast\n",
       {"## A\ntext  \nmore\n\n", "## B\n\n", "last\n"}},
      {"no blank line, no cut", "## A\ntext\n## B\n", {"## A\ntext\n## B\n"}},
      {"blank lines of blanks", "a\n \t\nb", {"a\n \t\n", "b"}},
      {"a list goes on after a blank line",
       "- a\n\n- b\n\n1. c\n\n2) d\n\n+ e\n\n*\n\nf",
       {"- a\n\n- b\n\n1. c\n\n2) d\n\n+ e\n\n*\n\n", "f"}},
      {"not list items",
       "a\n\n-b\n\n1.x\n\n1234567890. y\n\n*c*",
       {"a\n\n", "-b\n\n", "1.x\n\n", "1234567890. y\n\n", "*c*"}},
      {"indented lines belong to the block before",
       "- a\n\n  b\n\n    code\n\n\tcode\n\nc",
       {"- a\n\n  b\n\n    code\n\n\tcode\n\n", "c"}},
      {"fenced code keeps its blank lines",
       "```\nx\n\ny\n```\n\n~~~~\n\n~~~\nz\n~~~~\n\nw",
       {"```\nx\n\ny\n```\n\n", "~~~~\n\n~~~\nz\n~~~~\n\n", "w"}},
      {"a fence left open runs to the end", "a\n\n```\n\nb", {"a\n\n", "```\n\nb"}},
      {"a fence below the first column ends the cutting",
       "a\n\nb\n   ```\n\nc\n\nd",
       {"a\n\n", "b\n   ```\n\nc\n\nd"}},
      // A fence inside an HTML block opens no code: the cutter cannot tell.
      {"an HTML block ends the cutting",
       "a\n\n<div>\n```\n\n```\nx\n\ny\n```\n\nz",
       {"a\n\n", "<div>\n```\n\n```\nx\n\ny\n```\n\nz"}},
      {"HTML a little indented",
       "a\n\nb\n  <!--\n\nc\n-->\n\nd",
       {"a\n\n", "b\n  <!--\n\nc\n-->\n\nd"}},
      {"block quotes end at a blank line", "> a\n\n> b\n\nc", {"> a\n\n", "> b\n\n", "c"}},
      {"a link definition anywhere", "[x]\n\nb\n\n[x]: /u", {"[x]\n\nb\n\n[x]: /u"}},
      {"lone carriage returns", "a\r\rb\n\nc", {"a\r\rb\n\nc"}},
      {"no-break spaces are text", "a\n\n\u00a0\u00a0b", {"a\n\n", "\u00a0\u00a0b"}},
      {"empty page", "", {""}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> pieces = Pieces(c.page);
    EXPECT_EQ(pieces, c.want) << c.name;
    std::string html;
    for (const std::string& piece : pieces) html += Html(piece);
    EXPECT_EQ(html, Html(c.page)) << c.name;
  }
}

// The terminal drawing of a page of many pieces is the drawing of the page in one piece
// (a link definition, which draws nothing, keeps a page whole).
TEST(MarkdownPiecesTest, TerminalDrawingOfPiecesIsThatOfThePage) {
  std::string page;
  for (int i = 0; i < 400; ++i) {
    page += "## SECTION " + std::to_string(i) + "\n\u00a0\u00a0**--flag-" + std::to_string(i) +
            "** *string*  \n\u00a0\u00a0\u00a0\u00a0Usage of `flag` with words enough to be "
            "wrapped at the column of the terminal  \n\n- item\n\n- item `two`\n\n```\ncode\n\n"
            "more code\n```\n\n";
  }
  ASSERT_GT(Pieces(page).size(), 400u);
  Result<std::string> pieces = Render(page, {.wrap = 40});
  Result<std::string> whole = Render(page + "[unused]: /u\n", {.wrap = 40});
  ASSERT_TRUE(pieces.has_value() && whole.has_value());
  EXPECT_EQ(*pieces, *whole);
}

}  // namespace
}  // namespace quorix::cli::markdown
