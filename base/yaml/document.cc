#include "base/yaml/document.h"

#include <fmt/format.h>
#include <libfyaml.h>

#include <algorithm>
#include <map>
#include <optional>

#include "base/text_position.h"
#include "base/utf8.h"
#include "base/yaml/characters.h"
#include "base/yaml/problem.h"

namespace quorix::yaml {
namespace {

// Frees libfyaml's objects on every way out.
struct DiagDeleter {
  void operator()(fy_diag* diag) const { fy_diag_destroy(diag); }
};
struct ParserDeleter {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};
struct EventGuard {
  fy_parser* parser;
  fy_event* event;
  ~EventGuard() { fy_parser_event_free(parser, event); }
};

// A place of the text, counted from 1; line 0 for none.
struct Place {
  int line = 0;
  int column = 0;
  size_t offset = 0;
  bool Known() const { return line > 0; }
  bool Before(const Place& other) const {
    return !other.Known() || (Known() && offset < other.offset);
  }
};

Place PlaceOf(const fy_mark* mark) {
  if (mark == nullptr || mark->line < 0) return {};
  return {.line = mark->line + 1, .column = mark->column + 1, .offset = mark->input_pos};
}

Place StartOf(fy_token* token) {
  return token != nullptr ? PlaceOf(fy_token_start_mark(token)) : Place{};
}

std::string TextOf(fy_token* token) {
  if (token == nullptr) return {};
  size_t size = 0;
  const char* text = fy_token_get_text(token, &size);
  return text != nullptr ? std::string(text, size) : std::string();
}

// The text of a single-quoted scalar whose source between the quotes is `raw`: each "''"
// one quote, lines folded (a break between two lines a space, each empty line between
// them a line feed; the spaces and tabs around a break dropped).
std::string SingleQuotedText(std::string_view raw) {
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = raw.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(raw.substr(start));
      break;
    }
    lines.push_back(raw.substr(start, end - start));
    start = end + (raw.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  const auto trim_left = [](std::string_view s) {
    const size_t i = s.find_first_not_of(" \t");
    return i == std::string_view::npos ? std::string_view() : s.substr(i);
  };
  const auto trim_right = [](std::string_view s) {
    const size_t i = s.find_last_not_of(" \t");
    return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
  };
  const auto append_unquoted = [](std::string& out, std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
      out.push_back(s[i]);
      if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
    }
  };
  std::string out;
  if (lines.size() == 1) {
    append_unquoted(out, lines[0]);
    return out;
  }
  append_unquoted(out, trim_right(lines[0]));
  size_t empty_lines = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const bool last = i + 1 == lines.size();
    const std::string_view content = last ? trim_left(lines[i]) : trim_left(trim_right(lines[i]));
    if (content.empty() && !last) {
      ++empty_lines;
      continue;
    }
    if (empty_lines == 0) {
      out.push_back(' ');
    } else {
      out.append(empty_lines, '\n');
    }
    empty_lines = 0;
    append_unquoted(out, content);
  }
  return out;
}

// The longest key that YAML reads on its value's line, in characters.
constexpr size_t kMaxKeyOnValueLine = 1024;

// Whether the key that starts at `offset` follows a "?" on its line.
bool IsExplicitKey(std::string_view text, size_t offset) {
  while (offset > 0 && (text[offset - 1] == ' ' || text[offset - 1] == '\t')) --offset;
  return offset > 0 && text[offset - 1] == '?';
}

std::string CharacterProblem(std::string_view text, const CharacterFault& fault) {
  const TextPosition at = TextPositionAt(text, fault.offset);
  return ProblemAt(at.line, at.column, fault.problem);
}

// Where the "?" or ":" of an empty key stands, the first thing after `offset` past blanks,
// line breaks and comments; none when something else comes first.
std::optional<size_t> NextIndicator(std::string_view text, size_t offset) {
  for (size_t i = offset; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '{') continue;
    if (c == '#') {
      while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') ++i;
      continue;
    }
    if (c == ':' || c == '?') return i;
    return std::nullopt;
  }
  return std::nullopt;
}

// The first error the parser told, with its place (the parser's diagnostics count lines
// and columns from 1).
Error TooDeep(int line, int column, int max_depth) {
  return Error::Of(TooDeepError{},
                   ProblemAt(line, column, fmt::format("nested deeper than {} levels", max_depth)));
}

struct ParserError {
  int line = 1;
  int column = 1;
  std::string problem;
};

ParserError FirstError(fy_diag* diag, const Place& last) {
  void* iterator = nullptr;
  if (const fy_diag_error* error = fy_diag_errors_iterate(diag, &iterator)) {
    return {.line = std::max(error->line, 1),
            .column = std::max(error->column, 1),
            .problem = error->msg != nullptr ? error->msg : "invalid YAML"};
  }
  return {.line = std::max(last.line, 1),
          .column = std::max(last.column, 1),
          .problem = "invalid YAML"};
}

// The lines of a text: where each starts and where its line break (or the text) ends it.
struct LineSpan {
  size_t start = 0;
  size_t end = 0;
};

std::vector<LineSpan> LinesOf(std::string_view text) {
  std::vector<LineSpan> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back({start, i});
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back({start, text.size()});
  return lines;
}

// The offset of a line and column (counted from 1, a column a character), or none past
// the text.
std::optional<size_t> OffsetAt(std::string_view text, const std::vector<LineSpan>& lines, int line,
                               int column) {
  if (line < 1 || static_cast<size_t>(line) > lines.size()) return std::nullopt;
  size_t at = lines[line - 1].start;
  for (int c = 1; c < column && at < lines[line - 1].end; ++c) at += DecodeUtf8(text, at).size;
  return at;
}

size_t IndentOf(std::string_view text, const LineSpan& line) {
  size_t i = line.start;
  while (i < line.end && text[i] == ' ') ++i;
  return i - line.start;
}

bool IsBlankLine(std::string_view text, const LineSpan& line) {
  return text.substr(line.start, line.end - line.start).find_first_not_of(" \t") ==
         std::string_view::npos;
}

// Where the indicator ("|" or ">") of a block scalar's header stands on the line from
// `start` to `end`: the first one that starts a word and is followed only by the
// indentation and chomping indicators, then by a comment or nothing (a quoted scalar before
// it, a key, is passed over). None when there is none.
std::optional<size_t> BlockIndicatorAt(std::string_view text, size_t start, size_t end) {
  for (size_t i = start; i < end; ++i) {
    const char c = text[i];
    if (i > start && text[i - 1] != ' ' && text[i - 1] != '\t') continue;
    if (c == '#') return std::nullopt;
    if (c == '"' || c == '\'') {
      for (++i; i < end && text[i] != c; ++i) {
        if (c == '"' && text[i] == '\\') ++i;
      }
      continue;
    }
    if (c != '|' && c != '>') continue;
    size_t after = i + 1;
    while (
        after < end && after < i + 3 &&
        ((text[after] >= '1' && text[after] <= '9') || text[after] == '+' || text[after] == '-')) {
      ++after;
    }
    size_t next = after;
    while (next < end && (text[next] == ' ' || text[next] == '\t')) ++next;
    if (next == end || (next > after && text[next] == '#')) return i;
  }
  return std::nullopt;
}

// Where the block scalar of `token` starts, at its header's indicator: the parser places
// it at the line after its header (or at the end of the text after a header there). Out of
// the reading loop, which every scalar goes through.
[[gnu::noinline]] std::optional<Place> BlockScalarPlace(std::string_view text, fy_token* token) {
  const Place body = PlaceOf(fy_token_start_mark(token));
  if (!body.Known() || body.offset > text.size()) return std::nullopt;
  size_t end = body.offset;
  int line = body.line;
  if (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
    --end;
    if (end > 0 && text[end] == '\n' && text[end - 1] == '\r') --end;
    --line;
  }
  size_t begin = end;
  while (begin > 0 && text[begin - 1] != '\n' && text[begin - 1] != '\r') --begin;
  const std::optional<size_t> indicator = BlockIndicatorAt(text, begin, end);
  if (!indicator) return std::nullopt;
  return Place{.line = line,
               .column = static_cast<int>(Utf8Count(text.substr(begin, *indicator - begin))) + 1,
               .offset = *indicator};
}

std::string Spaces(size_t n) { return fmt::format("{} space{}", n, n == 1 ? "" : "s"); }

// The indentation indicator of the header whose indicator stands at `at`; 0 when none.
int IndentationIndicator(std::string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size() && i < at + 3; ++i) {
    if (text[i] >= '1' && text[i] <= '9') return text[i] - '0';
  }
  return 0;
}

// Whether the parser's problem is a tab where indentation stands; it has several words for
// it, placed at the tab or past it.
bool IsTabIndentation(std::string_view problem) {
  return problem.find("tab") != std::string_view::npos &&
         (problem.find("indent") != std::string_view::npos ||
          problem.find("Indent") != std::string_view::npos ||
          problem.find("indend") != std::string_view::npos);
}

constexpr std::string_view kTabIndentation = "tab character may not be used as indentation";

// The column, counted from 1, of the first tab among the blanks that start `line`; none
// when a tab stands nowhere in them.
std::optional<int> LeadingTabColumn(std::string_view text, const LineSpan& line) {
  for (size_t i = line.start; i < line.end && (text[i] == ' ' || text[i] == '\t'); ++i) {
    if (text[i] == '\t') return static_cast<int>(i - line.start) + 1;
  }
  return std::nullopt;
}

// The column, less one, of what the block collection of `line` holds there: the first
// character past its indentation and any "- " and "? " of entries.
size_t EntryIndent(std::string_view text, const LineSpan& line) {
  size_t key = line.start + IndentOf(text, line);
  while (key + 1 < line.end && (text[key] == '-' || text[key] == '?') && text[key + 1] == ' ') {
    key += 2;
    while (key < line.end && text[key] == ' ') ++key;
  }
  return key - line.start;
}

// A plain scalar the parser took as a key over several lines because a line below it
// stands indented by a tab (no deeper than the line the scalar starts on but for it): that
// tab, at the first such line among the scalar's lines; none when the scalar's lines are
// indented by spaces, and the key over several lines is the fault.
std::optional<ParserError> TabUnderMultilineKey(std::string_view text,
                                                const std::vector<LineSpan>& lines, int line) {
  if (line < 1 || static_cast<size_t>(line) > lines.size()) return std::nullopt;
  const size_t indent = EntryIndent(text, lines[line - 1]);
  for (size_t n = line; n < lines.size(); ++n) {
    const LineSpan& next = lines[n];
    if (IsBlankLine(text, next)) continue;
    const size_t spaces = IndentOf(text, next);
    if (next.start + spaces < next.end && text[next.start + spaces] == '\t' && spaces <= indent) {
      return ParserError{.line = static_cast<int>(n) + 1,
                         .column = static_cast<int>(spaces) + 1,
                         .problem = std::string(kTabIndentation)};
    }
    // A line the scalar does not go on with, or the one its key ends on.
    const std::string_view rest = text.substr(next.start, next.end - next.start);
    if (spaces <= indent || rest.find(": ") != std::string_view::npos ||
        rest.find(":\t") != std::string_view::npos || rest.back() == ':') {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The parser's error told as what is wrong where the user would look: a tab as
// indentation at the tab (the parser names the character after it, or the key a tab made
// go on over the next line); an unclosed quote at
// the quote (the parser says a scalar it takes to go on over the next lines is wrongly
// indented, and places the end of the text after the quote); a block scalar's first line of
// text indented less than its indentation indicator asks, at that line, and its line of
// spaces only indented deeper than its first line of text, at the first space too many.
// `parent_indent`: the indentation of the block collection being read (the column of its
// key, less one), 0 at the top.
ParserError Explained(std::string_view text, ParserError error, int parent_indent) {
  const std::vector<LineSpan> lines = LinesOf(text);
  if (IsTabIndentation(error.problem)) {
    if (error.line >= 1 && static_cast<size_t>(error.line) <= lines.size()) {
      if (const std::optional<int> tab = LeadingTabColumn(text, lines[error.line - 1])) {
        return {.line = error.line, .column = *tab, .problem = std::string(kTabIndentation)};
      }
    }
    return error;
  }
  if (error.problem == "invalid multiline plain key") {
    if (std::optional<ParserError> tab = TabUnderMultilineKey(text, lines, error.line)) {
      return *tab;
    }
    return error;
  }
  for (const std::string_view style : {"double", "single"}) {
    const std::string quoted = fmt::format("{}-quoted scalar", style);
    const bool indented = error.problem == "wrongly indented " + quoted;
    if (!indented && error.problem != quoted + " without closing quote") continue;
    const char quote = style == "double" ? '"' : '\'';
    std::optional<size_t> at = OffsetAt(text, lines, error.line, error.column);
    if (!at) return error;
    if (*at >= text.size() || text[*at] != quote) {
      if (*at == 0 || text[*at - 1] != quote) return error;
      --*at;
    }
    const TextPosition opened = TextPositionAt(text, *at);
    std::string problem = quoted + " without closing quote";
    if (indented) {
      // Its key's column: the line's first character past any "- " and "? ".
      const size_t key = EntryIndent(text, lines[opened.line - 1]);
      for (size_t n = opened.line; n < lines.size(); ++n) {
        if (!IsBlankLine(text, lines[n]) && IndentOf(text, lines[n]) <= key) {
          problem += fmt::format(" before line {}, which is not indented under its key", n + 1);
          break;
        }
      }
    }
    return {.line = opened.line, .column = opened.column, .problem = std::move(problem)};
  }
  if (error.problem == "block scalar with wrongly indented line after spaces only") {
    // The parser names the first line after the header, whatever is wrong below it.
    const size_t body = static_cast<size_t>(error.line) - 1;
    if (body == 0 || body >= lines.size()) return error;
    const LineSpan& head = lines[body - 1];
    const std::optional<size_t> indicator = BlockIndicatorAt(text, head.start, head.end);
    if (!indicator) return error;
    size_t content = body;
    while (content < lines.size() && IsBlankLine(text, lines[content])) ++content;
    if (content >= lines.size()) return error;
    const size_t indent = IndentOf(text, lines[content]);
    if (const int m = IndentationIndicator(text, *indicator); m > 0) {
      // The text must stand the indicator's count of spaces deeper than the collection
      // the scalar is in (a sequence's entry at its "-").
      size_t before = *indicator;
      while (before > head.start && (text[before - 1] == ' ' || text[before - 1] == '\t')) {
        --before;
      }
      const bool entry =
          before > head.start && text[before - 1] == '-' &&
          (before - 1 == head.start || text[before - 2] == ' ' || text[before - 2] == '\t');
      const size_t base = entry ? Utf8Count(text.substr(head.start, before - 1 - head.start))
                                : static_cast<size_t>(std::max(parent_indent, 0));
      const size_t wanted = base + static_cast<size_t>(m);
      if (indent >= wanted) return error;
      return {.line = static_cast<int>(content) + 1,
              .column = static_cast<int>(indent) + 1,
              .problem = fmt::format("block scalar's first line of text indented {}, less than "
                                     "the {} that the indentation indicator of line {} asks for",
                                     Spaces(indent), wanted, body)};
    }
    // Without an indicator the first line of text sets the indentation: no line of spaces
    // only before it may be deeper.
    for (size_t n = body; n < content; ++n) {
      if (IndentOf(text, lines[n]) > indent) {
        return {.line = static_cast<int>(n) + 1,
                .column = static_cast<int>(indent) + 1,
                .problem = fmt::format("block scalar's line of spaces only indented {}, deeper "
                                       "than the {} of its first line of text (line {})",
                                       Spaces(IndentOf(text, lines[n])), indent, content + 1)};
      }
    }
  }
  return error;
}

// Where a flow collection opens nested deeper than `max_depth` flow collections,
// as far as a look at the brackets tells (quoted scalars, block scalars, the lines that go
// on with a plain scalar and comments skipped); none when none does. The parser reads a
// flow collection to its end before it tells of its start, so a fault after a collection
// too deep to read would be told first: this finds the depth of a text the parser refused.
std::optional<size_t> FlowTooDeepAt(std::string_view text, int max_depth) {
  int depth = 0;
  char before = '\n';  // the last character that is not a blank
  int indent = 0;      // of the line
  // Outside flow collections: the indentation of the line whose scalar the lines indented
  // deeper go on with (a block scalar, a plain one); -1 when none does.
  int scalar_indent = -1;
  const auto blank_or_end = [&](size_t i) {
    return i >= text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
           text[i] == '\r';
  };
  const auto line_end = [&](size_t i) {
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    return i;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 0 || text[i - 1] == '\n' || (text[i - 1] == '\r' && text[i] != '\n')) {
      size_t first = i;
      while (first < text.size() && text[first] == ' ') ++first;
      const bool empty = first >= text.size() || text[first] == '\n' || text[first] == '\r' ||
                         text[first] == '\t' || text[first] == '#';
      indent = static_cast<int>(first - i);
      if (depth == 0 && scalar_indent >= 0) {
        if (empty || indent > scalar_indent) {
          // To the line break, which counts as such.
          if (const size_t end = line_end(i); end > i) {
            i = end - 1;
            continue;
          }
        } else {
          scalar_indent = -1;
        }
      }
      // A document marker is no scalar: what follows it is a node.
      if (depth == 0 && indent == 0 && (text.substr(i, 3) == "---" || text.substr(i, 3) == "...") &&
          blank_or_end(i + 3)) {
        scalar_indent = -1;
        before = '-';
        i += 2;
        continue;
      }
    }
    const char c = text[i];
    const bool node_place =
        depth > 0 || before == ':' || before == '-' || before == '?' || before == '\n';
    if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' ||
                     text[i - 1] == '\r')) {
      i = line_end(i) - 1;
      continue;
    }
    if ((c == '"' || c == '\'') && (node_place || before == ',')) {
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (c == '"' && text[i] == '\\') ++i;
        if (c == '\'' && text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
      }
      before = c;
      continue;
    }
    if ((c == '[' || c == '{') && node_place) {
      if (++depth > max_depth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (depth == 0 && node_place && (c == '|' || c == '>')) {
      // A block scalar: its header is the rest of the line.
      scalar_indent = indent;
      i = line_end(i) - 1;
      before = c;
      continue;
    } else if (depth == 0 && c == ':' && blank_or_end(i + 1)) {
      scalar_indent = -1;  // the plain scalar before it is a key
    } else if (depth == 0 && node_place && c != ' ' && c != '\t' && c != '\n' && c != '\r' &&
               std::string_view("]},&*!%@`").find(c) == std::string_view::npos &&
               !((c == '-' || c == '?' || c == ':') && blank_or_end(i + 1))) {
      scalar_indent = indent;  // a plain scalar, which the lines indented deeper go on with
    }
    if (c != ' ' && c != '\t') before = c == '\r' ? '\n' : c;
  }
  return std::nullopt;
}

// Where the bracket of a flow collection that starts at `offset` (at its first property,
// if any) stands; none when there is none: a flow pair's mapping ("[k: v]") has none.
std::optional<size_t> FlowOpener(std::string_view text, size_t offset) {
  size_t i = offset;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '&' || c == '!') {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' &&
             text[i] != '\r') {
        ++i;
      }
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else {
      break;
    }
  }
  if (i < text.size() && (text[i] == '[' || text[i] == '{')) return i;
  return std::nullopt;
}

// Whether the flow collection whose bracket stands at `open` is closed before the text
// ends: brackets counted, quoted scalars and comments passed over (inside a flow
// collection no plain scalar holds a bracket). A document marker ends it unclosed: the
// next document's brackets are not its own.
bool FlowCloses(std::string_view text, size_t open) {
  const auto blank = [&](size_t i) {
    return text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r';
  };
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '-' || c == '.') && (text[i - 1] == '\n' || text[i - 1] == '\r') &&
        (text.substr(i, 3) == "---" || text.substr(i, 3) == "...") &&
        (i + 3 == text.size() || blank(i + 3))) {
      return false;
    }
    if (c == '#' && blank(i - 1)) {
      while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') ++i;
    } else if ((c == '"' || c == '\'') &&
               (blank(i - 1) ||
                std::string_view("[{,:?").find(text[i - 1]) != std::string_view::npos)) {
      // To the closing quote: past escapes, and past a doubled single quote, which is one.
      for (++i; i < text.size(); ++i) {
        if (c == '"' && text[i] == '\\') {
          ++i;
        } else if (text[i] == c) {
          if (c != '\'' || i + 1 >= text.size() || text[i + 1] != '\'') break;
          ++i;
        }
      }
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && --depth == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool Node::IsNull() const {
  // Asked of every key a reader or a check looks at: compared as views, by size first.
  if (kind != Kind::kScalar) return false;
  if (const std::string_view t = tag; !t.empty())
    return t == "tag:yaml.org,2002:null" || t == "!!null";
  if (!plain) return false;
  const std::string_view v = value;
  switch (v.size()) {
    case 0:
      return true;
    case 1:
      return v[0] == '~';
    case 4:
      return v == "null" || v == "Null" || v == "NULL";
    default:
      return false;
  }
}

const Node* Node::Find(std::string_view key) const {
  if (kind != Kind::kMapping) return nullptr;
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const Node& k = *items[i];
    if (k.kind == Kind::kScalar && k.value == key && !k.IsNull()) return items[i + 1];
  }
  return nullptr;
}

Result<Document> Document::Parse(std::string_view text, const ParseOptions& options) {
  // The parser reads bytes that a stream may not hold (a control character, invalid
  // UTF-8) into scalars, and loops for good on some of them in a directive: none reaches
  // it. When only the first document is read, one after that document is no fault of it:
  // the parser is given the text before the fault, and the fault is told unless the first
  // document ended before it, by "..." or by the "---" of the next one.
  const std::optional<CharacterFault> fault = FindCharacterFault(text);
  if (fault && !options.first_only) return Fail(CharacterProblem(text, *fault));
  const std::string_view readable = fault ? text.substr(0, fault->offset) : text;

  fy_diag_cfg diag_cfg;
  fy_diag_cfg_default(&diag_cfg);
  diag_cfg.fp = nullptr;
  diag_cfg.output_fn = [](fy_diag*, void*, const char*, size_t) {};
  diag_cfg.colorize = false;
  const std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diag_cfg));
  if (diag == nullptr) return Fail("cannot start the YAML reader");
  fy_diag_set_collect_errors(diag.get(), true);
  // Nesting is limited below, by the caller's limit.
  const fy_parse_cfg cfg = {
      .search_path = nullptr,
      .flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DISABLE_DEPTH_LIMIT),
      .userdata = nullptr,
      .diag = diag.get(),
  };
  const std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&cfg));
  if (parser == nullptr ||
      fy_parser_set_string(parser.get(), readable.data(), readable.size()) != 0) {
    return Fail("cannot start the YAML reader");
  }

  Document doc;
  std::vector<Node*> open;  // collections being read, innermost last
  std::vector<std::string> open_anchors;
  int open_blocks = 0;  // of `open`, the block collections
  std::vector<bool> open_block;
  std::map<std::string, const Node*, std::less<>> anchors;  // complete nodes by anchor
  int documents = 0;
  Place last;  // where the last event ended: the place of an empty scalar

  const auto attach = [&](const Node* node) {
    if (open.empty()) {
      doc.root_ = node;
    } else {
      open.back()->items.push_back(node);
    }
  };
  const auto add = [&](Node::Kind kind, const Place& at) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->line = at.line;
    node->column = at.column;
    Node* raw = node.get();
    doc.nodes_.push_back(std::move(node));
    return raw;
  };
  // Whether the first document ended before the end of what the parser was given.
  bool ended = false;
  // A read of only the first document ends here; the bytes it read must all be good.
  const auto finish = [&]() -> Result<Document> {
    if (fault && !ended) return Fail(CharacterProblem(text, *fault));
    return std::move(doc);
  };

  while (true) {
    fy_event* event = fy_parser_parse(parser.get());
    if (event == nullptr) {
      if (fault) return Fail(CharacterProblem(text, *fault));
      if (fy_parser_get_stream_error(parser.get())) {
        const ParserError error = FirstError(diag.get(), last);
        // The flow collections stand in the block ones still open.
        const int flow_depth = options.max_depth - open_blocks;
        if (const std::optional<size_t> deep = FlowTooDeepAt(text, std::max(flow_depth, 0))) {
          const TextPosition deep_at = TextPositionAt(text, *deep);
          if (std::pair(deep_at.line, deep_at.column) < std::pair(error.line, error.column)) {
            return Fail(TooDeep(deep_at.line, deep_at.column, options.max_depth));
          }
        }
        // The collection a block scalar being read belongs to: a mapping's at the key
        // being read, a sequence's where it starts.
        int parent_indent = 0;
        if (!open.empty()) {
          const Node& inner = *open.back();
          const bool at_key = inner.kind == Node::Kind::kMapping && inner.items.size() % 2 == 1;
          parent_indent = (at_key ? inner.items.back()->column : inner.column) - 1;
        }
        // A flow collection the text never closes is told where it opens, not where the
        // text ends; a quote left open inside it is told at the quote.
        if (error.problem.find("quoted scalar") == std::string::npos) {
          const std::vector<LineSpan> lines = LinesOf(text);
          for (size_t i = open.size(); i-- > 0;) {
            if (open_block[i]) break;
            const Node& flow = *open[i];
            const std::optional<size_t> start = OffsetAt(text, lines, flow.line, flow.column);
            const std::optional<size_t> bracket = start ? FlowOpener(text, *start) : std::nullopt;
            if (!bracket) continue;
            if (FlowCloses(text, *bracket)) break;
            const TextPosition opens = TextPositionAt(text, *bracket);
            return Fail(ProblemAt(opens.line, opens.column,
                                  flow.kind == Node::Kind::kSequence
                                      ? "flow sequence without a closing bracket"
                                      : "flow mapping without a closing brace"));
          }
        }
        const ParserError told = Explained(text, error, parent_indent);
        return Fail(ProblemAt(told.line, told.column, told.problem));
      }
      return finish();
    }
    EventGuard event_guard{parser.get(), event};
    // A node starts at its properties (anchor and tag), whichever comes first.
    Place at = PlaceOf(fy_event_start_mark(event));
    fy_token* anchor_token = fy_event_get_anchor_token(event);
    fy_token* tag_token = fy_event_get_tag_token(event);
    // The parser places an anchor after its "&".
    Place anchor_at = StartOf(anchor_token);
    if (anchor_at.Known() && anchor_at.offset > 0) {
      --anchor_at.column;
      --anchor_at.offset;
    }
    for (const Place& property : {anchor_at, StartOf(tag_token)}) {
      if (property.Known() && property.Before(at)) at = property;
    }
    if (!at.Known()) at = last;
    if (const Place end = PlaceOf(fy_event_end_mark(event)); end.Known()) last = end;
    switch (event->type) {
      case FYET_STREAM_END:
        return finish();
      case FYET_DOCUMENT_START:
        if (++documents > 1) {
          // Read only to see what ended the first document.
          if (options.first_only) {
            ended = true;
            return finish();
          }
          return Fail(ProblemAt(at.line, at.column, "more than one document"));
        }
        break;
      case FYET_DOCUMENT_END:
        // An implicit end may be the end of the text given: what comes next tells.
        if (options.first_only && (!fault || !event->document_end.implicit)) {
          ended = true;
          return finish();
        }
        break;
      case FYET_SCALAR: {
        fy_token* token = fy_event_get_token(event);
        const fy_scalar_style style = token != nullptr ? fy_token_scalar_style(token) : FYSS_PLAIN;
        // The parser places a quoted scalar after its opening quote.
        const bool quoted = style == FYSS_SINGLE_QUOTED || style == FYSS_DOUBLE_QUOTED;
        if (quoted && at.offset > 0 && anchor_token == nullptr && tag_token == nullptr) {
          --at.column;
          --at.offset;
        }
        // The parser places a block scalar at the line after its header: it starts at its
        // indicator.
        if ((style == FYSS_LITERAL || style == FYSS_FOLDED) && anchor_token == nullptr &&
            tag_token == nullptr) {
          if (const std::optional<Place> indicator = BlockScalarPlace(text, token)) at = *indicator;
        }
        // YAML reads a key on its value's line up to 1,024 characters, as other readers of
        // these files do; the parser takes longer ones.
        const bool key = !open.empty() && open.back()->kind == Node::Kind::kMapping &&
                         open.back()->items.size() % 2 == 0;
        // An empty key has no place of its own: it stands at the indicator after it.
        if (key && !PlaceOf(fy_event_start_mark(event)).Known() && anchor_token == nullptr &&
            tag_token == nullptr && at.offset <= text.size()) {
          if (const std::optional<size_t> next = NextIndicator(text, at.offset)) {
            const TextPosition p = TextPositionAt(text, *next);
            at = {.line = p.line, .column = p.column, .offset = *next};
          }
        }
        if (key && at.Known() && token != nullptr) {
          const Place end = PlaceOf(fy_token_end_mark(token));
          const size_t stop = std::min(text.size(), end.offset + (quoted ? 1 : 0));
          if (end.Known() && stop > at.offset + kMaxKeyOnValueLine &&
              !IsExplicitKey(text, at.offset) &&
              Utf8Count(text.substr(at.offset, stop - at.offset)) > kMaxKeyOnValueLine) {
            return Fail(ProblemAt(at.line, at.column,
                                  fmt::format("a key on its value's line longer than {} "
                                              "characters",
                                              kMaxKeyOnValueLine)));
          }
        }
        Node* node = add(Node::Kind::kScalar, at);
        // A single-quoted scalar's text is read from its source here: the parser's own
        // reading miscounts doubled quotes, and on some of them keeps memory it never frees.
        bool read_here = false;
        if (style == FYSS_SINGLE_QUOTED) {
          const Place start = StartOf(token);
          const Place end = PlaceOf(fy_token_end_mark(token));
          if (start.Known() && end.Known() && start.offset <= end.offset &&
              end.offset <= text.size()) {
            node->value = SingleQuotedText(text.substr(start.offset, end.offset - start.offset));
            read_here = true;
          }
        }
        if (!read_here) node->value = TextOf(token);
        node->plain = style == FYSS_PLAIN;
        node->tag = TextOf(tag_token);
        if (anchor_token != nullptr) anchors[TextOf(anchor_token)] = node;
        attach(node);
        break;
      }
      case FYET_SEQUENCE_START:
      case FYET_MAPPING_START: {
        // Refused as soon as it is met, before the parser reads deeper.
        if (open.size() >= static_cast<size_t>(options.max_depth)) {
          return Fail(TooDeep(at.line, at.column, options.max_depth));
        }
        const bool mapping = event->type == FYET_MAPPING_START;
        Node* node = add(mapping ? Node::Kind::kMapping : Node::Kind::kSequence, at);
        node->tag = TextOf(tag_token);
        attach(node);
        open.push_back(node);
        open_anchors.push_back(TextOf(anchor_token));
        open_block.push_back(fy_event_get_node_style(event) == FYNS_BLOCK);
        open_blocks += open_block.back() ? 1 : 0;
        break;
      }
      case FYET_SEQUENCE_END:
      case FYET_MAPPING_END: {
        // The parser starts a flow pair's mapping ("[k: v]") at its colon: it starts at
        // its key.
        Node* closed = open.back();
        if (!closed->items.empty()) {
          const Node& first = *closed->items[0];
          if (first.line > 0 &&
              std::pair(first.line, first.column) < std::pair(closed->line, closed->column)) {
            closed->line = first.line;
            closed->column = first.column;
          }
        }
        if (!open_anchors.back().empty()) anchors[open_anchors.back()] = closed;
        open.pop_back();
        open_anchors.pop_back();
        open_blocks -= open_block.back() ? 1 : 0;
        open_block.pop_back();
        break;
      }
      case FYET_ALIAS: {
        // The parser places an alias after its "*".
        if (at.offset > 0) {
          --at.column;
          --at.offset;
        }
        const std::string name = TextOf(fy_event_get_token(event));
        if (options.keep_aliases) {
          Node* node = add(Node::Kind::kAlias, at);
          node->value = name;
          attach(node);
          break;
        }
        auto it = anchors.find(name);
        if (it == anchors.end()) {
          return Fail(ProblemAt(at.line, at.column, fmt::format("unknown anchor \"{}\"", name)));
        }
        attach(it->second);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace quorix::yaml
