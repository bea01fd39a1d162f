#include "cli/usage/markdown_terminal.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "base/error.h"
#include "cli/usage/markdown_fence.h"
#include "cli/usage/markdown_pieces.h"
#include "cli/usage/text_wrap.h"

namespace quorix::cli::usage {
namespace {

constexpr std::string_view kBoldOn = "\x1b[1m";
constexpr std::string_view kBoldOff = "\x1b[22m";
constexpr std::string_view kItalicOn = "\x1b[3m";
constexpr std::string_view kItalicOff = "\x1b[23m";

// `block`'s lines after `indent`, each wrapped at `wrap` columns. `line` is room for
// an indented line, kept between calls.
void AppendBlock(std::string& out, std::string_view block, int wrap, std::string_view indent,
                 std::string& line) {
  size_t start = 0;
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    // An empty line stays empty: an indented one would end in blanks, which a shell takes
    // for an escaped blank after a pasted example's continuation.
    if (end != start) {
      std::string_view text = block.substr(start, end - start);
      if (!indent.empty()) {
        line.assign(indent);
        line.append(text);
        text = line;
      }
      AppendWrappedAtSpaces(out, text, wrap);
    }
    out += '\n';
    if (end == block.size()) break;
    start = end + 1;
  }
}

struct Renderer {
  int wrap;
  TerminalMarkdownStyle style;
  std::string out;
  std::string inline_text;  // the inline content of the block being drawn
  std::string line;         // room for an indented line
  int list_depth = 0;

  // `text` between an escape sequence and the one that ends it, when the style has them.
  void Styled(std::string& to, std::string_view on, std::string_view text, std::string_view off) {
    if (style.escapes) to += on;
    to += text;
    if (style.escapes) to += off;
  }

  void Inline(cmark_node* node) {
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
          inline_text += cmark_node_get_literal(n);
          break;
        case CMARK_NODE_CODE:
          if (style.bold_code && style.escapes) inline_text += kBoldOn;
          inline_text += '`';
          inline_text += cmark_node_get_literal(n);
          inline_text += '`';
          if (style.bold_code && style.escapes) inline_text += kBoldOff;
          break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
          inline_text += '\n';
          break;
        case CMARK_NODE_STRONG:
          if (style.escapes) inline_text += kBoldOn;
          Inline(n);
          if (style.escapes) inline_text += kBoldOff;
          break;
        case CMARK_NODE_EMPH:
          if (style.escapes) inline_text += kItalicOn;
          Inline(n);
          if (style.escapes) inline_text += kItalicOff;
          break;
        default:
          Inline(n);
      }
    }
  }

  void Block(cmark_node* node, std::string_view indent) {
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_HEADING:
          inline_text.clear();
          Inline(n);
          Styled(out, kBoldOn, inline_text, kBoldOff);
          out += '\n';
          break;
        case CMARK_NODE_PARAGRAPH:
          inline_text.clear();
          Inline(n);
          AppendBlock(out, inline_text, wrap, indent, line);
          if (list_depth == 0) out += '\n';
          break;
        case CMARK_NODE_CODE_BLOCK: {
          std::string_view code = cmark_node_get_literal(n);
          if (code.ends_with('\n')) code.remove_suffix(1);
          AppendBlock(out, code, 0, std::string(indent) + "  ", line);
          out += '\n';
          break;
        }
        case CMARK_NODE_HTML_BLOCK:
          out += cmark_node_get_literal(n);
          break;
        case CMARK_NODE_THEMATIC_BREAK:
          out += std::string(indent) + "--------\n\n";
          break;
        case CMARK_NODE_LIST:
          ++list_depth;
          Block(n, indent);
          --list_depth;
          if (list_depth == 0) out += '\n';
          break;
        case CMARK_NODE_ITEM: {
          std::string item_out;
          std::swap(out, item_out);
          Block(n, "");
          std::swap(out, item_out);
          AppendBlock(out,
                      "• " + (item_out.ends_with('\n') ? item_out.substr(0, item_out.size() - 1)
                                                       : item_out),
                      wrap, indent, line);
          break;
        }
        default:
          Block(n, indent);
      }
    }
  }
};

// A line of text outside code: " * " as a bullet, its leading spaces as no-break spaces
// (Markdown would drop them, or read four as code) and a hard break at its end.
void AppendPreparedLine(std::string& out, std::string_view line) {
  size_t lead = 0;
  while (lead < line.size() && line[lead] == ' ') ++lead;
  for (size_t j = 0; j < lead; ++j) out += "\u00a0";
  size_t i = lead;
  // A bullet right after the leading spaces has its space among them.
  if (lead > 0 && line.substr(lead - 1, 3) == " * ") {
    out += "\u2022 ";
    i = lead + 2;
  }
  while (i < line.size()) {
    const size_t bullet = line.find(" * ", i);
    if (bullet == std::string_view::npos) {
      out.append(line.substr(i));
      break;
    }
    out.append(line.substr(i, bullet - i));
    out += " \u2022 ";
    i = bullet + 3;
  }
  out += "  ";
}

}  // namespace

Result<std::string> RenderMarkdownForTerminal(std::string_view markdown, int wrap,
                                              const TerminalMarkdownStyle& style) {
  // One piece's tree at a time: the page's whole tree would be several times the page.
  std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(cmark_parser_new(CMARK_OPT_DEFAULT),
                                                                cmark_parser_free);
  if (parser == nullptr) return std::unexpected(Error("markdown: the page does not parse"));
  Renderer r{wrap, style, {}, {}, {}, 0};
  r.out.reserve(markdown.size());
  MarkdownPieces pieces(markdown);
  while (std::optional<std::string_view> piece = pieces.Next()) {
    cmark_parser_feed(parser.get(), piece->data(), piece->size());
    // Finishing hands over the tree and readies the parser for the next piece.
    std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(cmark_parser_finish(parser.get()),
                                                           cmark_node_free);
    if (doc == nullptr) return std::unexpected(Error("markdown: the page does not parse"));
    r.Block(doc.get(), "");
  }
  while (r.out.ends_with("\n\n")) r.out.pop_back();
  return std::move(r.out);
}

std::string PrepareMarkdownText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::optional<CodeFence> fence;  // open while the lines of a fenced code block are copied
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (fence) {
      out += line;
      if (ClosesFence(*fence, line)) fence.reset();
    } else if ((fence = OpeningFence(line))) {
      out += line;
    } else if (!line.empty()) {
      AppendPreparedLine(out, line);
    }
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace quorix::cli::usage
