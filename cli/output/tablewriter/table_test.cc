#include "cli/output/tablewriter/table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "base/display_width.h"

namespace quorix::cli::io::tablewriter {
namespace {

TEST(TableTest, LightStyleWithHeaderAndRows) {
  Table t(DefaultStyle());
  t.AppendHeader({"metadata.id", "name"});
  t.AppendRow({"disk-1", "data"});
  t.AppendRow({"d2", ""});
  EXPECT_EQ(t.Render(),
            "┌─────────────┬──────┐\n"
            "│ METADATA.ID │ NAME │\n"
            "├─────────────┼──────┤\n"
            "│ disk-1      │ data │\n"
            "│ d2          │      │\n"
            "└─────────────┴──────┘\n");
}

TEST(TableTest, AccentedTextIsNarrowAndCellsSpanLines) {
  Table t(DefaultStyle());
  t.AppendHeader({"a", "b"});
  t.AppendRow({"żółw", "{\n  \"k\": \"v\"\n}"});
  t.AppendRow({"€", "x"});
  EXPECT_EQ(t.Render(),
            "┌──────┬────────────┐\n"
            "│ A    │ B          │\n"
            "├──────┼────────────┤\n"
            "│ żółw │ {          │\n"
            "│      │   \"k\": \"v\" │\n"
            "│      │ }          │\n"
            "│ €    │ x          │\n"
            "└──────┴────────────┘\n");
}

// Wide characters take two columns and marks none, so the borders stay straight on a
// terminal even where a cell's code points and its columns differ.
TEST(TableTest, WidthsAreTerminalColumns) {
  Table t(DefaultStyle());
  t.AppendHeader({"name", "size"});
  t.AppendRow({"数据盘", "10"});
  t.AppendRow({"backup-\U0001F680", "20"});
  t.AppendRow({"cafe\u0301 \u2764\ufe0f", "30"});
  EXPECT_EQ(t.Render(),
            "┌───────────┬──────┐\n"
            "│ NAME      │ SIZE │\n"
            "├───────────┼──────┤\n"
            "│ 数据盘    │ 10   │\n"
            "│ backup-\U0001F680 │ 20   │\n"
            "│ cafe\u0301 \u2764\ufe0f   │ 30   │\n"
            "└───────────┴──────┘\n");
}

// A merged title of wide characters is centred by columns.
TEST(TableTest, WideTitleIsCentredByColumns) {
  Table t(DefaultStyle());
  t.AppendHeader({"磁盘", "磁盘"}, true);
  t.AppendHeader({"id", "name"});
  EXPECT_EQ(t.Render(),
            "┌───────────┐\n"
            "│   磁盘    │\n"
            "├────┬──────┤\n"
            "│ ID │ NAME │\n"
            "└────┴──────┘\n");
}

TEST(TableTest, MergedTitleAcrossColumns) {
  Table t(DefaultStyle());
  t.AppendHeader({"items", "items"}, true);
  t.AppendHeader({"id", "name"});
  t.AppendRow({"a", "b"});
  EXPECT_EQ(t.Render(),
            "┌───────────┐\n"
            "│   ITEMS   │\n"
            "├────┬──────┤\n"
            "│ ID │ NAME │\n"
            "├────┼──────┤\n"
            "│ a  │ b    │\n"
            "└────┴──────┘\n");
}

TEST(TableTest, TitleWiderThanColumnsWidensTheLastColumn) {
  Table t(Styles()[1]);  // bold
  t.AppendHeader({"operations", "operations"}, true);
  t.AppendHeader({"id", "x"});
  EXPECT_EQ(t.Render(),
            "┏━━━━━━━━━━━━┓\n"
            "┃ OPERATIONS ┃\n"
            "┣━━━━┳━━━━━━━┫\n"
            "┃ ID ┃ X     ┃\n"
            "┗━━━━┻━━━━━━━┛\n");
}

TEST(TableTest, DoubleAndRoundedCorners) {
  Table d(*FindStyle("double"));
  d.AppendHeader({"a"});
  d.AppendRow({"1"});
  EXPECT_EQ(d.Render(), "╔═══╗\n║ A ║\n╠═══╣\n║ 1 ║\n╚═══╝\n");
  Table r(*FindStyle("rounded"));
  r.AppendHeader({"a", "b"});
  EXPECT_EQ(r.Render(), "╭───┬───╮\n│ A │ B │\n╰───┴───╯\n");
}

TEST(TableTest, ColouredStylesDrawNoLines) {
  Table t(*FindStyle("colored-black-on-red-white"));
  t.AppendHeader({"id", "n"});
  t.AppendRow({"a", "1"});
  t.AppendRow({"bb", "2"});
  EXPECT_EQ(t.Render(),
            "\x1b[1;30;41m ID \x1b[0m\x1b[1;30;41m N \x1b[0m\n"
            "\x1b[30;107m a  \x1b[0m\x1b[30;107m 1 \x1b[0m\n"
            "\x1b[30;47m bb \x1b[0m\x1b[30;47m 2 \x1b[0m\n");
}

TEST(TableTest, EmptyAndRaggedTables) {
  EXPECT_EQ(Table(DefaultStyle()).Render(), "");
  Table t(DefaultStyle());
  t.AppendRow({"a", "b"});
  t.AppendRow({"c"});
  EXPECT_EQ(t.Render(),
            "┌───┬───┐\n"
            "│ a │ b │\n"
            "│ c │   │\n"
            "└───┴───┘\n");
}

size_t WithoutColours(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      i = text.find('m', i);
    } else {
      ++n;
    }
  }
  return n;
}

TEST(TableTest, BlankStyleWithTheCallersMeasureAndLinesTrimmed) {
  Table t(BlankStyle(), {.measure = &WithoutColours, .trim_right = true});
  t.AppendRow({"Type", "Message"});
  t.AppendRow({"\x1b[31mError\x1b[0m", "disk\nfull"});
  t.AppendRow({"Normal", ""});
  // Data rows keep their case; the trimmed blanks are those that end a line, not those
  // between its cells; a colour takes no column.
  EXPECT_EQ(t.Render(),
            " Type    Message\n"
            " \x1b[31mError\x1b[0m   disk\n"
            "         full\n"
            " Normal\n");
}

TEST(TableTest, RuledStyleDrawsNoFrame) {
  const TableOptions options = {.upper_header = false,
                                .align = {Align::kLeft, Align::kRight, Align::kCenter},
                                .min_widths = {0, 0, 6},
                                .line_style = {quorix::term::kFaint}};
  Table t(RuledStyle(), options);
  t.AppendHeader({"Name", "Size", "Zone"});
  t.AppendRow({"backups", "1200", "a"});
  t.AppendRow({"logs", "10"});
  // Lines between columns and under the header only, coloured each; the last column's
  // blanks stay unless trimmed.
  EXPECT_EQ(t.Render(),
            "Name    \x1b[2m│\x1b[0m Size \x1b[2m│\x1b[0m  Zone \n"
            "\x1b[2m────────┼──────┼───────\x1b[0m\n"
            "backups \x1b[2m│\x1b[0m 1200 \x1b[2m│\x1b[0m   a   \n"
            "logs    \x1b[2m│\x1b[0m   10 \x1b[2m│\x1b[0m       \n");
  // A table of header rows alone still has its rule under them.
  Table header_only(RuledStyle(), {.trim_right = true});
  header_only.AppendHeader({"a", "bb"});
  EXPECT_EQ(header_only.Render(), "A │ BB\n──┼───\n");
}

// The answers' tables: a table wider than the line wraps its widest column at spaces, no
// column narrower than its longest word; escape sequences take no columns.
TEST(TableTest, FitsTheLineByWrappingItsWidestColumns) {
  const auto draw = [](const std::vector<std::vector<std::string>>& rows, int fit,
                       const Style& style = RuledStyle()) {
    Table t(
        style,
        {.measure = &VisibleWidth, .trim_right = true, .upper_header = false, .fit_width = fit});
    t.AppendHeader(rows[0]);
    for (size_t r = 1; r < rows.size(); ++r) t.AppendRow(rows[r]);
    return t.Render();
  };
  // 2 + 3 + 27 columns at full width; 20 leave 15 for the description.
  EXPECT_EQ(draw({{"ID", "Description"}, {"d1", "boot disk of the web server"}}, 20),
            "ID │ Description\n"
            "───┼────────────────\n"
            "d1 │ boot disk of\n"
            "   │ the web server\n");
  EXPECT_EQ(draw({{"ID", "Description"}, {"d1", "boot disk of the web server"}}, 0),
            "ID │ Description\n"
            "───┼────────────────────────────\n"
            "d1 │ boot disk of the web server\n");
  EXPECT_EQ(draw({{"a", "unbreakable"}}, 6), "a │ unbreakable\n──┼────────────\n");
  // The widest column gives way first, then each in turn; a styled word keeps its style.
  EXPECT_EQ(draw({{"\x1b[1mName\x1b[22m", "Note"}, {"alpha beta gamma", "one two three"}}, 23),
            "\x1b[1mName\x1b[22m       │ Note\n"
            "───────────┼───────────\n"
            "alpha beta │ one two\n"
            "gamma      │ three\n");
  // A cell's own line breaks stay; each of its lines is wrapped alone.
  EXPECT_EQ(draw({{"k", "v"}, {"x", "aa bb cc\ndd"}}, 9),
            "k │ v\n"
            "──┼──────\n"
            "x │ aa bb\n"
            "  │ cc\n"
            "  │ dd\n");
  // A framed table counts its frame: 4 + 3 * 2 + 1 columns of lines and blanks.
  EXPECT_EQ(draw({{"k", "v"}, {"x", "aa bb cc"}}, 11, DefaultStyle()),
            "┌───┬─────┐\n"
            "│ k │ v   │\n"
            "├───┼─────┤\n"
            "│ x │ aa  │\n"
            "│   │ bb  │\n"
            "│   │ cc  │\n"
            "└───┴─────┘\n");
}

// A long table, its cells in many blocks and one cell longer than a block, written in
// pieces: the same text as the drawing in one string, every line as wide as the first.
TEST(TableTest, ALongTableWrittenInPiecesIsTheSameTable) {
  Table t(DefaultStyle());
  t.AppendHeader({"rows", "rows", "rows"}, true);
  t.AppendHeader({"n", "text", "note"});
  std::string tall;
  for (int i = 0; i < 50000; ++i) tall += "line " + std::to_string(i) + " of the tall cell\n";
  for (int i = 0; i < 30000; ++i) {
    std::string note = i == 4321 ? "two\nlines, the second one the widest of the notes" : "";
    if (i == 20000) note = tall;
    t.AppendRow({std::to_string(i), "row-" + std::to_string(i * 7919 % 30011), note});
  }
  std::ostringstream out;
  EXPECT_TRUE(t.WriteTo(out));
  const std::string drawn = t.Render();
  EXPECT_EQ(out.str(), drawn);
  EXPECT_GT(tall.size(), 1u << 20);
  EXPECT_GT(drawn.size(), 4u << 20);
  const std::string_view text(drawn);
  const size_t width = DisplayWidth(text.substr(0, text.find('\n')));
  // Four borders, a blank each side of a cell, "29999", "row-29980" and the widest note.
  EXPECT_EQ(width, 4 + 6 + 5 + 9 +
                       std::string_view("lines, the second one the widest of the notes").size());
  for (size_t at = 0, next; (next = text.find('\n', at)) != std::string_view::npos; at = next + 1) {
    ASSERT_EQ(DisplayWidth(text.substr(at, next - at)), width) << text.substr(at, next - at);
  }
}

TEST(StyleTest, EighteenNamedStyles) {
  std::set<std::string_view> names;
  for (const Style& s : Styles()) names.insert(s.name);
  EXPECT_EQ(names.size(), 18u);
  EXPECT_EQ(&DefaultStyle(), FindStyle("default"));
  EXPECT_EQ(FindStyle("Bold"), nullptr);
  EXPECT_EQ(FindStyle("light"), nullptr);
  EXPECT_EQ(FindStyle(""), nullptr);  // the blank style is not one to choose
  ASSERT_NE(FindStyle("bold"), nullptr);
  EXPECT_EQ(FindStyle("bold")->box.top_left, "┏");
  for (const Style& s : Styles()) {
    EXPECT_EQ(s.lines, !s.name.starts_with("colored-")) << s.name;
    EXPECT_EQ(s.header_color.empty(), s.lines) << s.name;
  }
}

}  // namespace
}  // namespace quorix::cli::io::tablewriter
