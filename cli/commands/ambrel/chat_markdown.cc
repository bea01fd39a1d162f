#include "cli/commands/ambrel/chat_markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/commands/ambrel/chat_table.h"
#include "cli/runtime/textsafe/strip.h"
#include "cli/terminal/interactive/term/utf8.h"
#include "cli/usage/text_wrap.h"

namespace quorix::cli::ambrel {
namespace {

using Lines = std::vector<std::string>;

// The parser turns character references such as "&#27;" into the characters they name, so
// a literal can hold controls that the Markdown source did not; only the renderer's own
// styles may reach the terminal.
std::string Safe(const char* literal) {
  return literal == nullptr ? std::string() : textsafe::StripControlSequences(literal);
}

constexpr std::string_view kBoldOn = "\x1b[1m";
constexpr std::string_view kBoldOff = "\x1b[22m";
constexpr std::string_view kItalicOn = "\x1b[3m";
constexpr std::string_view kItalicOff = "\x1b[23m";
// The colours that differ between the palettes: lighter tones on a dark background,
// deeper ones on a light background.
struct Colors {
  std::string_view heading;
  std::string_view code;
  std::string_view link;
  std::string_view border;
};
constexpr Colors kDarkColors = {"\x1b[1;38;5;39m", "\x1b[38;5;203m", "\x1b[4;38;5;30m",
                                "\x1b[38;5;240m"};
constexpr Colors kLightColors = {"\x1b[1;38;5;25m", "\x1b[38;5;124m", "\x1b[4;38;5;24m",
                                 "\x1b[38;5;249m"};

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kColorOff = "\x1b[39m";
constexpr std::string_view kUnderlineColorOff = "\x1b[24;39m";

class Renderer {
 public:
  explicit Renderer(const MarkdownStyle& style)
      : style_(style), colors_(style.palette == Palette::kLight ? kLightColors : kDarkColors) {}

  // The lines of the blocks under `node`, wrapped at `width`, blank lines between blocks
  // unless `tight`.
  Lines Blocks(cmark_node* node, int width, bool tight) {
    Lines out;
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      Lines block = Block(n, width);
      if (block.empty()) continue;
      if (!out.empty() && !tight) out.emplace_back();
      out.insert(out.end(), block.begin(), block.end());
    }
    return out;
  }

 private:
  Lines Block(cmark_node* n, int width) {
    Lines out;
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_HEADING: {
        std::string text(static_cast<size_t>(cmark_node_get_heading_level(n)), '#');
        text += ' ';
        text += Inline(n);
        Paragraph(style_.color ? Styled(colors_.heading, text, kReset) : text, width, out);
        break;
      }
      case CMARK_NODE_PARAGRAPH:
        Paragraph(Inline(n), width, out);
        break;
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
        for (std::string& line : Blocks(n, width - 2, false)) out.push_back("│ " + line);
        break;
      case CMARK_NODE_LIST:
        List(n, width, out);
        break;
      default:
        if (IsTable(n)) {
          Table(n, width, out);
        } else {
          out = Blocks(n, width, false);
        }
    }
    return out;
  }

  static bool IsTable(cmark_node* n) {
    return std::string_view(cmark_node_get_type_string(n)) == "table";
  }

  void Table(cmark_node* table, int width, Lines& out) {
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
    const uint8_t* marks = cmark_gfm_extensions_get_table_alignments(table);
    std::vector<CellAlign> align(columns, CellAlign::kLeft);
    for (uint16_t c = 0; c < columns && marks != nullptr; ++c) {
      if (marks[c] == 'c') align[c] = CellAlign::kCenter;
      if (marks[c] == 'r') align[c] = CellAlign::kRight;
    }
    std::vector<std::vector<std::string>> rows;
    for (cmark_node* row = cmark_node_first_child(table); row != nullptr;
         row = cmark_node_next(row)) {
      const bool header = cmark_gfm_extensions_get_table_row_is_header(row) != 0;
      std::vector<std::string>& cells = rows.emplace_back();
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr;
           cell = cmark_node_next(cell)) {
        std::string text = Inline(cell);
        std::replace(text.begin(), text.end(), '\n', ' ');
        cells.push_back(header && style_.color ? Styled(kBoldOn, text, kBoldOff) : text);
      }
    }
    TableStyle table_style{.width = width};
    if (style_.color) {
      table_style.border_on = colors_.border;
      table_style.border_off = kColorOff;
    }
    for (std::string& line : LayoutTable(rows, align, table_style)) out.push_back(std::move(line));
  }

  void List(cmark_node* list, int width, Lines& out) {
    const bool ordered = cmark_node_get_list_type(list) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(list) != 0;
    int number = cmark_node_get_list_start(list);
    for (cmark_node* item = cmark_node_first_child(list); item != nullptr;
         item = cmark_node_next(item)) {
      const std::string marker = ordered ? std::to_string(number++) + ". " : "• ";
      const std::string indent(term::VisibleLength(marker), ' ');
      Lines lines = Blocks(item, width - static_cast<int>(indent.size()), tight);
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

  void Paragraph(const std::string& text, int width, Lines& out) {
    for (std::string_view line : SplitLines(text))
      for (std::string& piece : usage::WrapAtSpaces(line, width)) out.push_back(std::move(piece));
  }

  std::string Inline(cmark_node* node) {
    std::string out;
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      switch (cmark_node_get_type(n)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
          out += Safe(cmark_node_get_literal(n));
          break;
        case CMARK_NODE_CODE:
          if (style_.color) {
            out += Styled(colors_.code, cmark_node_get_literal(n), kColorOff);
          } else {
            out += "`" + std::string(cmark_node_get_literal(n)) + "`";
          }
          break;
        case CMARK_NODE_SOFTBREAK:
          out += ' ';
          break;
        case CMARK_NODE_LINEBREAK:
          out += '\n';
          break;
        case CMARK_NODE_STRONG:
          out += style_.color ? Styled(kBoldOn, Inline(n), kBoldOff) : Inline(n);
          break;
        case CMARK_NODE_EMPH:
          out += style_.color ? Styled(kItalicOn, Inline(n), kItalicOff) : Inline(n);
          break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE: {
          const std::string text = Inline(n);
          const std::string url = Safe(cmark_node_get_url(n));
          const std::string shown =
              style_.color ? Styled(colors_.link, url, kUnderlineColorOff) : url;
          if (url.empty()) {
            out += text;
          } else if (text.empty() || text == url) {
            out += shown;
          } else {
            out += text + " (" + shown + ")";
          }
          break;
        }
        default:
          out += Inline(n);
      }
    }
    return out;
  }

  static std::string Styled(std::string_view on, std::string_view text, std::string_view off) {
    std::string s(on);
    s += text;
    s += off;
    return s;
  }

  static std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
      const size_t end = text.find('\n', start);
      if (end == std::string_view::npos) {
        lines.push_back(text.substr(start));
        return lines;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  const MarkdownStyle& style_;
  const Colors& colors_;
};

// A parser of CommonMark with the GFM table extension.
struct Parser {
  Parser() : parser(cmark_parser_new(CMARK_OPT_DEFAULT)) {
    cmark_gfm_core_extensions_ensure_registered();
    if (cmark_syntax_extension* table = cmark_find_syntax_extension("table"); table != nullptr) {
      cmark_parser_attach_syntax_extension(parser, table);
    }
  }
  ~Parser() { cmark_parser_free(parser); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  cmark_parser* parser;
};

}  // namespace

Result<std::string> RenderChatMarkdown(std::string_view markdown, const MarkdownStyle& style) {
  Parser p;
  cmark_parser_feed(p.parser, markdown.data(), markdown.size());
  std::unique_ptr<cmark_node, void (*)(cmark_node*)> doc(cmark_parser_finish(p.parser),
                                                         cmark_node_free);
  if (doc == nullptr) return Fail(Error("markdown: the text does not parse"));
  Renderer renderer(style);
  std::string out;
  for (const std::string& line : renderer.Blocks(doc.get(), style.wrap, false)) {
    out += line;
    out += '\n';
  }
  while (out.ends_with('\n')) out.pop_back();
  return out;
}

}  // namespace quorix::cli::ambrel
