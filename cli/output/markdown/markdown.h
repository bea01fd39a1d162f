// Markdown drawn for a terminal: the one renderer of help pages, the AI commands' closing
// blocks and the assistant's answers, over cmark-gfm. Bold and italic, a theme's colours
// for headings, inline code, links and table lines, paragraphs wrapped at a width; with
// `escapes` off the text carries no escape sequence of the renderer's own.
//
//   Render("## NAME\n**quorix**", {.wrap = 80})             // "\x1b[1mNAME\x1b[22m\n..."
//   Render(answer, {.wrap = 100, .layout = Layout::kAnswer, .tables = true, .links = true})
//
// Two layouts, for what the text is read as. A page (help) keeps its writer's lines: soft
// line breaks stay breaks, a line that wraps keeps its leading blanks on every piece,
// headings are bold without their marks, a blank line follows each paragraph, list and
// example, examples are indented two columns, every list item takes a "•". An answer flows: soft
// breaks join, headings keep their "#" marks, a blank line separates blocks (none in a tight list),
// lists are numbered or bulleted with their lines indented under the marker, quotes are ruled "│ ",
// code is indented four columns. A page is parsed a piece at a time (markdown_pieces.h): help's
// long pages hold the tree of one piece instead of the page's.
#ifndef QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_H_
#define QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "base/term/sgr.h"

namespace quorix::cli::markdown {

/// How blocks are laid out (see the file comment).
enum class Layout { kPage, kAnswer };

/// The styles of the pieces, each with the end that fits it. Bold and italic are the
/// terminal's own; a plain style leaves its piece as plain text, inline code then between
/// its backticks.
struct Theme {
  quorix::term::Style heading = {quorix::term::Params{quorix::term::kBold},
                                 quorix::term::Params{quorix::term::kNormalIntensity}};
  quorix::term::Style code = {};
  quorix::term::Style link = {};
  quorix::term::Style border = {};
};

struct Options {
  /// Columns to wrap paragraphs at; 0 or less: no wrapping.
  int wrap = 0;
  Layout layout = Layout::kPage;
  /// Styles at all; without them the text is plain.
  bool escapes = true;
  Theme theme = {};
  /// Inline code between backticks bold as well (when the theme gives it no colour).
  bool bold_code = false;
  /// GFM tables laid out in columns (tablewriter's ruled style, fitted to `wrap`).
  bool tables = false;
  /// A link's address after its text, "text (address)"; without, the text alone.
  bool links = false;
  /// Control characters dropped from the text and addresses: the parser turns character
  /// references such as "&#27;" into the characters they name, so text from elsewhere
  /// could hold controls its Markdown did not show.
  bool strip_controls = false;
};

/// `markdown` drawn for the terminal: a page ends with one line break, an answer with
/// none; an error when it does not parse.
Result<std::string> Render(std::string_view markdown, const Options& options);

}  // namespace quorix::cli::markdown

#endif  // QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_H_
