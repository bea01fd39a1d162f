#include "cli/usage/markdown_terminal.h"

#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <optional>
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
    // An empty line stays empty: an indented one would end in blanks, which a shell takes
    // for an escaped blank after a pasted example's continuation.
    if (end == start) {
      out += '\n';
      if (end == block.size()) break;
      start = end + 1;
      continue;
    }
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
  TerminalMarkdownStyle style;
  std::string out;
  std::string inline_text;  // the inline content of the block being drawn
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
        case CMARK_NODE_CODE: {
          const std::string code = "`" + std::string(cmark_node_get_literal(n)) + "`";
          if (style.bold_code) {
            Styled(inline_text, kBoldOn, code, kBoldOff);
          } else {
            inline_text += code;
          }
          break;
        }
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

// The fence that opens a fenced code block: up to three spaces, then three or more
// backticks (with no backtick after them) or tildes.
struct CodeFence {
  char mark;
  size_t length;
};

std::optional<CodeFence> OpeningFence(std::string_view line) {
  size_t i = 0;
  while (i < 3 && i < line.size() && line[i] == ' ') ++i;
  if (i == line.size() || (line[i] != '`' && line[i] != '~')) return std::nullopt;
  const char mark = line[i];
  const size_t length = std::min(line.find_first_not_of(mark, i), line.size()) - i;
  if (length < 3) return std::nullopt;
  if (mark == '`' && line.find('`', i + length) != std::string_view::npos) return std::nullopt;
  return CodeFence{mark, length};
}

// Whether `line` closes the block that `open` began: the same mark, at least as long, and
// nothing but spaces after it.
bool Closes(const CodeFence& open, std::string_view line) {
  const std::optional<CodeFence> fence = OpeningFence(line);
  if (!fence || fence->mark != open.mark || fence->length < open.length) return false;
  const size_t after = line.find(open.mark) + fence->length;
  return line.find_first_not_of(" \t", after) == std::string_view::npos;
}

// A line of text outside code: " * " as a bullet, its leading spaces as no-break spaces
// (Markdown would drop them, or read four as code) and a hard break at its end.
void AppendPreparedLine(std::string& out, std::string_view line) {
  std::string bulleted;
  for (size_t i = 0; i < line.size();) {
    const size_t bullet = line.find(" * ", i);
    if (bullet == std::string_view::npos) {
      bulleted.append(line.substr(i));
      break;
    }
    bulleted.append(line.substr(i, bullet - i));
    bulleted += " \u2022 ";
    i = bullet + 3;
  }
  std::string_view rest = bulleted;
  while (!rest.empty() && rest.front() == ' ') {
    out += "\u00a0";
    rest.remove_prefix(1);
  }
  out += rest;
  out += "  ";
}

}  // namespace

Result<std::string> RenderMarkdownForTerminal(std::string_view markdown, int wrap,
                                              const TerminalMarkdownStyle& style) {
  std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(
      cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT), cmark_node_free);
  if (doc == nullptr) return std::unexpected(Error("markdown: the page does not parse"));
  Renderer r{wrap, style, {}, {}, 0};
  r.Block(doc.get(), "");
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
      if (Closes(*fence, line)) fence.reset();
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
