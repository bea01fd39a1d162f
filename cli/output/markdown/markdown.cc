#include "cli/output/markdown/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/display_width.h"
#include "base/error.h"
#include "base/lines.h"
#include "base/term/paint.h"
#include "base/text_wrap.h"
#include "cli/output/markdown/markdown_pieces.h"
#include "cli/output/tablewriter/table.h"
#include "cli/runtime/textsafe/strip.h"

namespace quorix::cli::markdown {
namespace {

namespace tw = io::tablewriter;
namespace sgr = quorix::term;

using Lines = std::vector<std::string>;

constexpr sgr::Style kStrong = {sgr::Params{sgr::kBold}, sgr::Params{sgr::kNormalIntensity}};
constexpr sgr::Style kEmphasis = {sgr::Params{sgr::kItalic}, sgr::Params{sgr::kNotItalic}};

// `block`'s lines after `indent`, each wrapped at `wrap` columns; a line's own leading
// blanks (help's no-break spaces) lead each of its pieces, so a wrapped paragraph keeps
// its indentation on every line. `line` is room for an indented line, kept between calls.
void AppendBlock(std::string& out, std::string_view block, int wrap, std::string_view indent,
                 std::string& line) {
  for (std::string_view text : SplitLines(block)) {
    // An empty line stays empty: an indented one would end in blanks, which a shell takes
    // for an escaped blank after a pasted example's continuation.
    if (!text.empty()) {
      if (!indent.empty()) {
        line.assign(indent);
        line.append(text);
        text = line;
      }
      AppendIndentedWrappedAtSpaces(out, text, wrap);
    }
    out += '\n';
  }
}

class Renderer {
 public:
  explicit Renderer(const Options& options) : o_(options) {}

  // The page layout: the blocks under `node` appended to `out`.
  void PageBlocks(cmark_node* node, std::string& out) {
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_HEADING:
          inline_text_.clear();
          Inline(n, inline_text_);
          sgr::AppendPainted(out, o_.escapes, inline_text_, o_.theme.heading);
          out += '\n';
          break;
        case CMARK_NODE_PARAGRAPH:
          inline_text_.clear();
          Inline(n, inline_text_);
          AppendBlock(out, inline_text_, o_.wrap, "", line_);
          if (list_depth_ == 0) out += '\n';
          break;
        case CMARK_NODE_CODE_BLOCK: {
          std::string_view code = cmark_node_get_literal(n);
          if (code.ends_with('\n')) code.remove_suffix(1);
          AppendBlock(out, code, 0, "  ", line_);
          out += '\n';
          break;
        }
        case CMARK_NODE_HTML_BLOCK:
          out += cmark_node_get_literal(n);
          break;
        case CMARK_NODE_THEMATIC_BREAK:
          out += "--------\n\n";
          break;
        case CMARK_NODE_LIST:
          ++list_depth_;
          PageBlocks(n, out);
          --list_depth_;
          if (list_depth_ == 0) out += '\n';
          break;
        case CMARK_NODE_ITEM: {
          // The item's blocks drawn alone, then wrapped again after the bullet.
          std::string item;
          PageBlocks(n, item);
          if (item.ends_with('\n')) item.pop_back();
          AppendBlock(out, "• " + item, o_.wrap, "", line_);
          break;
        }
        default:
          if (o_.tables && IsTable(n)) {
            for (const std::string& row : Table(n, o_.wrap)) AppendBlock(out, row, 0, "", line_);
            out += '\n';
          } else {
            PageBlocks(n, out);
          }
      }
    }
  }

  // The answer layout: the lines of the blocks under `node`, wrapped at `width`, blank
  // lines between blocks unless `tight`.
  Lines AnswerBlocks(cmark_node* node, int width, bool tight) {
    Lines out;
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      Lines block = AnswerBlock(n, width);
      if (block.empty()) continue;
      if (!out.empty() && !tight) out.emplace_back();
      out.insert(out.end(), std::make_move_iterator(block.begin()),
                 std::make_move_iterator(block.end()));
    }
    return out;
  }

 private:
  Lines AnswerBlock(cmark_node* n, int width) {
    Lines out;
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_HEADING: {
        std::string text(static_cast<size_t>(cmark_node_get_heading_level(n)), '#');
        text += ' ';
        Inline(n, text);
        std::string styled;
        sgr::AppendPainted(styled, o_.escapes, text, o_.theme.heading);
        Paragraph(styled, width, out);
        break;
      }
      case CMARK_NODE_PARAGRAPH: {
        std::string text;
        Inline(n, text);
        Paragraph(text, width, out);
        break;
      }
      case CMARK_NODE_CODE_BLOCK: {
        std::string_view code = cmark_node_get_literal(n);
        if (code.ends_with('\n')) code.remove_suffix(1);
        for (std::string_view line : SplitLines(code)) out.push_back("    " + std::string(line));
        break;
      }
      case CMARK_NODE_HTML_BLOCK: {
        std::string_view html = cmark_node_get_literal(n);
        if (html.ends_with('\n')) html.remove_suffix(1);
        for (std::string_view line : SplitLines(html)) out.emplace_back(line);
        break;
      }
      case CMARK_NODE_THEMATIC_BREAK:
        out.emplace_back("--------");
        break;
      case CMARK_NODE_BLOCK_QUOTE:
        for (std::string& line : AnswerBlocks(n, width - 2, false)) out.push_back("│ " + line);
        break;
      case CMARK_NODE_LIST:
        List(n, width, out);
        break;
      default:
        out = o_.tables && IsTable(n) ? Table(n, width) : AnswerBlocks(n, width, false);
    }
    return out;
  }

  void List(cmark_node* list, int width, Lines& out) {
    const bool ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(list) != 0;
    int number = cmark_node_get_list_start(list);
    for (cmark_node* item = cmark_node_first_child(list); item != nullptr;
         item = cmark_node_next(item)) {
      const std::string marker = ordered ? std::to_string(number++) + ". " : "• ";
      const std::string indent(VisibleWidth(marker), ' ');
      Lines lines = AnswerBlocks(item, width - static_cast<int>(indent.size()), tight);
      if (!tight && !out.empty()) out.emplace_back();
      if (lines.empty()) lines.emplace_back();
      for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
          out.emplace_back();
        } else {
          out.push_back((i == 0 ? marker : indent) + lines[i]);
        }
      }
    }
  }

  static void Paragraph(std::string_view text, int width, Lines& out) {
    for (std::string_view line : SplitLines(text))
      for (std::string& piece : WrapAtSpaces(line, width)) out.push_back(std::move(piece));
  }

  static bool IsTable(cmark_node* n) {
    return std::string_view(cmark_node_get_type_string(n)) == "table";
  }

  // A GFM table's lines: the header row bold, cells on one line each, fitted to `width`.
  Lines Table(cmark_node* table, int width) {
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
    Lines out;
    if (columns == 0) return out;
    const uint8_t* marks = cmark_gfm_extensions_get_table_alignments(table);
    std::vector<tw::Align> align(columns, tw::Align::kLeft);
    for (uint16_t c = 0; c < columns && marks != nullptr; ++c) {
      if (marks[c] == 'c') align[c] = tw::Align::kCenter;
      if (marks[c] == 'r') align[c] = tw::Align::kRight;
    }
    tw::Table grid(tw::RuledStyle(), {.measure = &VisibleWidth,
                                      .trim_right = true,
                                      .upper_header = false,
                                      .align = std::move(align),
                                      .fit_width = width,
                                      .line_style = o_.escapes ? o_.theme.border : sgr::Style{}});
    bool first = true;
    for (cmark_node* row = cmark_node_first_child(table); row != nullptr;
         row = cmark_node_next(row)) {
      const bool header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
      std::vector<std::string> cells(columns);
      size_t c = 0;
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr && c < columns;
           cell = cmark_node_next(cell), ++c) {
        std::string text;
        Inline(cell, text);
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (header) {
          sgr::AppendPainted(cells[c], o_.escapes, text, kStrong);
        } else {
          cells[c] = std::move(text);
        }
      }
      // The first row is the header, as the table draws it.
      if (first) {
        grid.AppendHeader(std::move(cells));
      } else {
        grid.AppendRow(cells);
      }
      first = false;
    }
    const std::string text = grid.Render();
    for (std::string_view line : quorix::Lines(text)) out.emplace_back(line);
    return out;
  }

  // The inline content under `node` appended to `out`.
  void Inline(cmark_node* node, std::string& out) {
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
          Text(cmark_node_get_literal(n), out);
          break;
        case CMARK_NODE_CODE: {
          const char* code = cmark_node_get_literal(n);
          if (o_.escapes && !o_.theme.code.empty()) {
            sgr::AppendPainted(out, true, code, o_.theme.code);
            break;
          }
          const bool bold = o_.bold_code && o_.escapes;
          sgr::AppendStyleStart(out, bold, kStrong);
          out += '`';
          out += code;
          out += '`';
          sgr::AppendStyleEnd(out, bold, kStrong);
          break;
        }
        case CMARK_NODE_SOFTBREAK:
          out += o_.layout == Layout::kPage ? '\n' : ' ';
          break;
        case CMARK_NODE_LINEBREAK:
          out += '\n';
          break;
        case CMARK_NODE_STRONG:
          sgr::AppendStyleStart(out, o_.escapes, kStrong);
          Inline(n, out);
          sgr::AppendStyleEnd(out, o_.escapes, kStrong);
          break;
        case CMARK_NODE_EMPH:
          sgr::AppendStyleStart(out, o_.escapes, kEmphasis);
          Inline(n, out);
          sgr::AppendStyleEnd(out, o_.escapes, kEmphasis);
          break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
          if (o_.links) {
            Link(n, out);
          } else {
            Inline(n, out);
          }
          break;
        default:
          Inline(n, out);
      }
    }
  }

  // "text (address)", the address alone when it is the text or there is none, the text
  // alone without an address.
  void Link(cmark_node* n, std::string& out) {
    std::string text;
    Inline(n, text);
    std::string url;
    Text(cmark_node_get_url(n), url);
    if (url.empty()) {
      out += text;
      return;
    }
    if (!text.empty() && text != url) {
      out += text;
      out += " (";
    }
    sgr::AppendPainted(out, o_.escapes, url, o_.theme.link);
    if (!text.empty() && text != url) out += ')';
  }

  void Text(const char* literal, std::string& out) const {
    if (literal == nullptr) return;
    if (o_.strip_controls) {
      out += textsafe::StripControlSequences(literal);
    } else {
      out += literal;
    }
  }

  const Options& o_;
  std::string inline_text_;  // the inline content of the page's block being drawn
  std::string line_;         // room for an indented line
  int list_depth_ = 0;
};

using ParserPtr = std::unique_ptr<cmark_parser, void (*)(cmark_parser*)>;
using NodePtr = std::unique_ptr<cmark_node, void (*)(cmark_node*)>;

// A CommonMark parser, with the GFM table extension when asked.
ParserPtr NewParser(bool tables) {
  ParserPtr parser(cmark_parser_new(CMARK_OPT_DEFAULT), cmark_parser_free);
  if (parser != nullptr && tables) {
    cmark_gfm_core_extensions_ensure_registered();
    if (cmark_syntax_extension* table = cmark_find_syntax_extension("table"); table != nullptr) {
      cmark_parser_attach_syntax_extension(parser.get(), table);
    }
  }
  return parser;
}

Error ParseError() { return Error("markdown: the text does not parse"); }

}  // namespace

Result<std::string> Render(std::string_view markdown, const Options& options) {
  ParserPtr parser = NewParser(options.tables);
  if (parser == nullptr) return Fail(ParseError());
  Renderer renderer(options);
  std::string out;
  if (options.layout == Layout::kAnswer) {
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    NodePtr doc(cmark_parser_finish(parser.get()), cmark_node_free);
    if (doc == nullptr) return Fail(ParseError());
    for (const std::string& line : renderer.AnswerBlocks(doc.get(), options.wrap, false)) {
      out += line;
      out += '\n';
    }
    while (out.ends_with('\n')) out.pop_back();
    return out;
  }
  out.reserve(markdown.size());
  // One piece's tree at a time: a long page's whole tree would be several times the page.
  MarkdownPieces pieces(markdown);
  while (std::optional<std::string_view> piece = pieces.Next()) {
    cmark_parser_feed(parser.get(), piece->data(), piece->size());
    // Finishing hands over the tree and readies the parser for the next piece.
    NodePtr doc(cmark_parser_finish(parser.get()), cmark_node_free);
    if (doc == nullptr) return Fail(ParseError());
    renderer.PageBlocks(doc.get(), out);
  }
  while (out.ends_with("\n\n")) out.pop_back();
  return out;
}

}  // namespace quorix::cli::markdown
