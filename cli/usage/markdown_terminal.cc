#include "cli/usage/markdown_terminal.h"

#include <cmark-gfm.h>

#include <memory>
#include <vector>

#include "base/error.h"
#include "cli/usage/text_wrap.h"

namespace quorix::cli::usage {
namespace {

constexpr std::string_view kBoldOn = "\x1b[1m";
constexpr std::string_view kBoldOff = "\x1b[22m";
constexpr std::string_view kItalicOn = "\x1b[3m";
constexpr std::string_view kItalicOff = "\x1b[23m";

void AppendBlock(std::string& out, std::string_view block, int wrap, std::string_view indent) {
  size_t start = 0;
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    std::string line(indent);
    line += block.substr(start, end - start);
    bool first = true;
    for (const std::string& piece : WrapAtSpaces(line, wrap)) {
      if (!first) out += '\n';
      out += piece;
      first = false;
    }
    out += '\n';
    if (end == block.size()) break;
    start = end + 1;
  }
}

struct Renderer {
  int wrap;
  std::string out;
  std::string inline_text;  // the inline content of the block being drawn
  int list_depth = 0;

  void Inline(cmark_node* node) {
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
          inline_text += cmark_node_get_literal(n);
          break;
        case CMARK_NODE_CODE:
          inline_text += "`" + std::string(cmark_node_get_literal(n)) + "`";
          break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
          inline_text += '\n';
          break;
        case CMARK_NODE_STRONG:
          inline_text += kBoldOn;
          Inline(n);
          inline_text += kBoldOff;
          break;
        case CMARK_NODE_EMPH:
          inline_text += kItalicOn;
          Inline(n);
          inline_text += kItalicOff;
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
          out += std::string(kBoldOn) + inline_text + std::string(kBoldOff) + "\n";
          break;
        case CMARK_NODE_PARAGRAPH:
          inline_text.clear();
          Inline(n);
          AppendBlock(out, inline_text, wrap, indent);
          if (list_depth == 0) out += '\n';
          break;
        case CMARK_NODE_CODE_BLOCK: {
          std::string code = cmark_node_get_literal(n);
          if (code.ends_with('\n')) code.pop_back();
          AppendBlock(out, code, 0, std::string(indent) + "  ");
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
                      wrap, indent);
          break;
        }
        default:
          Block(n, indent);
      }
    }
  }
};

}  // namespace

Result<std::string> RenderMarkdownForTerminal(std::string_view markdown, int wrap) {
  std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(
      cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT), cmark_node_free);
  if (doc == nullptr) return std::unexpected(Error("markdown: the page does not parse"));
  Renderer r{wrap, {}, {}, 0};
  r.Block(doc.get(), "");
  while (r.out.ends_with("\n\n")) r.out.pop_back();
  return std::move(r.out);
}

std::string PrepareMarkdownText(std::string_view text) {
  // Copied a run at a time between bullets, not a character at a time: the largest help
  // pages are tens of kilobytes.
  std::string bulleted;
  bulleted.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size();) {
    const size_t bullet = text.find(" * ", i);
    if (bullet == std::string_view::npos) {
      bulleted.append(text.substr(i));
      break;
    }
    bulleted.append(text.substr(i, bullet - i));
    bulleted += " \u2022 ";
    i = bullet + 3;
  }
  std::string out;
  out.reserve(bulleted.size() + bulleted.size() / 4);
  size_t start = 0;
  while (start <= bulleted.size()) {
    size_t end = bulleted.find('\n', start);
    if (end == std::string::npos) end = bulleted.size();
    std::string_view line = std::string_view(bulleted).substr(start, end - start);
    if (!line.empty()) {
      while (!line.empty() && line.front() == ' ') {
        out += "\u00a0";
        line.remove_prefix(1);
      }
      out += line;
      out += "  ";
    }
    if (end == bulleted.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace quorix::cli::usage
