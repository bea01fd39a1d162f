#include "cli/commands/ambrel/chat_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorix::cli::ambrel {
namespace {

using ::testing::ElementsAre;

using Rows = std::vector<std::vector<std::string>>;
constexpr CellAlign L = CellAlign::kLeft;
constexpr CellAlign C = CellAlign::kCenter;
constexpr CellAlign R = CellAlign::kRight;

TEST(ChatTableLayoutTest, ColumnsAsWideAsTheirWidestCellAlignedAsAsked) {
  const Rows rows = {{"Name", "Size", "Zone"}, {"logs", "10", "a"}, {"backups", "1200", "east"}};
  EXPECT_THAT(LayoutTable(rows, {L, R, C}, {}),
              ElementsAre("Name    │ Size │ Zone",  //
                          "────────┼──────┼─────",  //
                          "logs    │   10 │  a",    //
                          "backups │ 1200 │ east"));
}

TEST(ChatTableLayoutTest, MissingCellsAreEmptyAndTextCountsByTerminalColumn) {
  const Rows rows = {{"Ключ", "B"}, {"ü"}, {"", "x"}};
  EXPECT_THAT(LayoutTable(rows, {L, L}, {}),
              ElementsAre("Ключ │ B", "─────┼──", "ü    │", "     │ x"));
  // Wide characters take two columns, so the borders stay in line under them.
  EXPECT_THAT(LayoutTable({{"名前", "v"}, {"ab", "1"}}, {L, L}, {}),
              ElementsAre("名前 │ v", "─────┼──", "ab   │ 1"));
}

TEST(ChatTableLayoutTest, ATableWiderThanTheLineWrapsItsWidestColumn) {
  const Rows rows = {{"ID", "Description"}, {"d1", "boot disk of the web server"}};
  // 2 + 3 + 27 columns at full width; 20 leave 15 for the description.
  EXPECT_THAT(LayoutTable(rows, {L, L}, {.width = 20}),
              ElementsAre("ID │ Description", "───┼────────────────", "d1 │ boot disk of",
                          "   │ the web server"));
  // No column gets narrower than its longest word.
  EXPECT_THAT(LayoutTable({{"a", "unbreakable"}}, {L, L}, {.width = 6}),
              ElementsAre("a │ unbreakable", "──┼────────────"));
}

TEST(ChatTableLayoutTest, StylesTakeNoColumnsAndBordersCarryTheirOwn) {
  const Rows rows = {{"\x1b[1mN\x1b[22m", "V"}, {"long", "1"}};
  EXPECT_THAT(LayoutTable(rows, {L, L}, {.border_on = "<", .border_off = ">"}),
              ElementsAre("\x1b[1mN\x1b[22m    <│> V", "<─────┼──>", "long <│> 1"));
}

TEST(ChatCellWidthTest, CountsTerminalColumnsWithoutEscapes) {
  EXPECT_EQ(CellWidth("abc"), 3u);
  EXPECT_EQ(CellWidth("Ключ"), 4u);
  EXPECT_EQ(CellWidth("\x1b[1;38;5;39mab\x1b[0m"), 2u);
  EXPECT_EQ(CellWidth("数据"), 4u);
  EXPECT_EQ(CellWidth("e\u0301"), 1u);  // a combining accent takes no column
}

}  // namespace
}  // namespace quorix::cli::ambrel
