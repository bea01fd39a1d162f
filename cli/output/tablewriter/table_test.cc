#include "cli/output/tablewriter/table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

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

TEST(TableTest, WidthsCountCodePointsAndCellsSpanLines) {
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

TEST(StyleTest, EighteenNamedStyles) {
  std::set<std::string_view> names;
  for (const Style& s : Styles()) names.insert(s.name);
  EXPECT_EQ(names.size(), 18u);
  EXPECT_EQ(&DefaultStyle(), FindStyle("default"));
  EXPECT_EQ(FindStyle("Bold"), nullptr);
  EXPECT_EQ(FindStyle("light"), nullptr);
  ASSERT_NE(FindStyle("bold"), nullptr);
  EXPECT_EQ(FindStyle("bold")->box.top_left, "┏");
  for (const Style& s : Styles()) {
    EXPECT_EQ(s.lines, !s.name.starts_with("colored-")) << s.name;
    EXPECT_EQ(s.header_color.empty(), s.lines) << s.name;
  }
}

}  // namespace
}  // namespace quorix::cli::io::tablewriter
