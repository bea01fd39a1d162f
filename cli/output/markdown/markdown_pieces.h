// A Markdown page cut into pieces that, each parsed alone, give the blocks the whole page
// gives, so that a renderer holds the tree of one piece at a time instead of the page's.
//
//   MarkdownPieces pieces(page);
//   while (std::optional<std::string_view> piece = pieces.Next()) Draw(Parse(*piece));
//
// The page is cut wherever it may be (one small tree at a time; a parse costs little). A
// cut falls before a line that follows a blank line, starts in the first column, opens
// no list item and lies outside fenced code: whatever block is open before it (paragraph,
// list, block quote, indented code) ends there. What can reach over such a line keeps the
// rest of the page in one piece: an HTML block or a fence that starts below the first
// column (either may begin inside another block or hold lines that look like fences),
// and in a page with a link reference definition (which links anywhere in the page) or
// a lone carriage return (a line break this cutter does not see) there is no cut at all.
#ifndef QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_PIECES_H_
#define QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_PIECES_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorix::cli::markdown {

class MarkdownPieces {
 public:
  explicit MarkdownPieces(std::string_view page);

  /// The next piece, in order; none after the last. An empty page is one empty piece.
  std::optional<std::string_view> Next();

 private:
  std::string_view page_;
  size_t at_ = 0;
  bool done_ = false;
  bool whole_;  // no more cuts
};

}  // namespace quorix::cli::markdown

#endif  // QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_PIECES_H_
