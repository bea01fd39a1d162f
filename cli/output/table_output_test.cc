#include "cli/output/table_output.h"

#include <gmock/gmock.h>
#include <google/protobuf/struct.pb.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/testing/error_matchers.h"
#include "cli/output/testing/test_messages.h"
#include "quorix/common/v1/operation.pb.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::ListResourcesResponse;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

vosdk::fieldmask::mask::Mask MaskOf(std::string_view text) {
  return vosdk::fieldmask::mask::Parse(text).value();
}

// QUORIX_TABLE_STYLE for the duration of a test.
class TableStyleEnv {
 public:
  explicit TableStyleEnv(const char* value) {
    if (value) {
      setenv("QUORIX_TABLE_STYLE", value, 1);
    } else {
      unsetenv("QUORIX_TABLE_STYLE");
    }
  }
  ~TableStyleEnv() { unsetenv("QUORIX_TABLE_STYLE"); }
};

TEST(TableOutputTest, ListResponseWithDefaultColumns) {
  TableStyleEnv env(nullptr);
  ListResourcesResponse list;
  *list.add_items() = testmsg::SampleResource("disk-1", "data");
  *list.add_items() = testmsg::SampleResource("disk-22", "");
  list.mutable_items(1)->mutable_metadata()->clear_labels();
  list.set_next_page_token("tok");
  EXPECT_EQ(MarshalTable(list, nullptr).value(),
            "┌─────────────┬────────────────────┬───────────────┬──────────────────────┬───────────"
            "───────────┬─────────────────┐\n"
            "│ METADATA.ID │ METADATA.PARENT_ID │ METADATA.NAME │ METADATA.CREATED_AT  │ "
            "METADATA.UPDATED_AT  │ METADATA.LABELS │\n"
            "├─────────────┼────────────────────┼───────────────┼──────────────────────┼───────────"
            "───────────┼─────────────────┤\n"
            "│ disk-1      │ project-e00        │ data          │ 2024-05-01T10:00:00Z │ "
            "2024-05-01T11:00:00Z │ {               │\n"
            "│             │                    │               │                      │           "
            "           │   \"env\": \"prod\" │\n"
            "│             │                    │               │                      │           "
            "           │ }               │\n"
            "│ disk-22     │ project-e00        │               │ 2024-05-01T10:00:00Z │ "
            "2024-05-01T11:00:00Z │ {}              │\n"
            "└─────────────┴────────────────────┴───────────────┴──────────────────────┴───────────"
            "───────────┴─────────────────┘\n"
            "next_page_token: tok");
}

TEST(TableOutputTest, EmptyListPrintsNothing) {
  EXPECT_EQ(MarshalTable(ListResourcesResponse(), nullptr).value(), "");
  ListResourcesResponse only_token;
  only_token.set_next_page_token("x");
  EXPECT_EQ(MarshalTable(only_token, nullptr).value(), "");
}

TEST(TableOutputTest, ColumnMaskAndCellTexts) {
  TableStyleEnv env(nullptr);
  ListResourcesResponse list;
  *list.add_items() = testmsg::SampleResource("disk-1", "data");
  auto* spec = list.mutable_items(0)->mutable_spec();
  spec->add_zones("b");
  (*spec->mutable_parts())["p"].set_count(2);
  spec->mutable_inner()->set_name("in");
  const auto mask = MaskOf("metadata.id, spec.(size_bytes, color, zones, parts, inner.name)");
  EXPECT_EQ(
      MarshalTable(list, &mask).value(),
      R"(┌─────────────┬─────────────────┬────────────┬────────────┬─────────────────┬────────────────┐
│ METADATA.ID │ SPEC.SIZE_BYTES │ SPEC.COLOR │ SPEC.ZONES │ SPEC.INNER.NAME │ SPEC.PARTS     │
├─────────────┼─────────────────┼────────────┼────────────┼─────────────────┼────────────────┤
│ disk-1      │ 1073741824      │ RED        │ ["a","b"]  │ in              │ {              │
│             │                 │            │            │                 │   "p": {       │
│             │                 │            │            │                 │     "count": 2 │
│             │                 │            │            │                 │   }            │
│             │                 │            │            │                 │ }              │
└─────────────┴─────────────────┴────────────┴────────────┴─────────────────┴────────────────┘
)");
}

TEST(TableOutputTest, OperationColumnsAndEmptyStatus) {
  TableStyleEnv env(nullptr);
  quorix::common::v1::Operation op;
  op.set_id("op-1");
  op.set_description("Create disk");
  op.mutable_created_at()->set_seconds(1714557600);
  op.set_created_by("user");
  op.set_resource_id("disk-1");
  const std::string running = MarshalTable(op, nullptr).value();
  EXPECT_THAT(
      running,
      HasSubstr(
          "│ ID   │ DESCRIPTION │ CREATED_AT           │ CREATED_BY │ FINISHED_AT │ RESOURCE_ID │ "
          "STATUS.CODE │ STATUS.MESSAGE │ STATUS.DETAILS │"));
  EXPECT_THAT(
      running,
      HasSubstr(
          "│ op-1 │ Create disk │ 2024-05-01T10:00:00Z │ user       │             │ disk-1      │  "
          "           │                │                │"));
  op.mutable_status()->set_code(5);
  op.mutable_status()->set_message("gone");
  EXPECT_THAT(MarshalTable(op, nullptr).value(),
              HasSubstr("│ NotFound    │ gone           │ []             │"));
  op.mutable_status()->set_code(0);
  EXPECT_THAT(MarshalTable(op, nullptr).value(), HasSubstr("│ OK          │"));
  EXPECT_EQ(StatusCodeName(16), "Unauthenticated");
  EXPECT_EQ(StatusCodeName(99), "Code(99)");
}

TEST(TableOutputTest, SeveralListsGiveTitledTablesInFieldNumberOrder) {
  TableStyleEnv env(nullptr);
  quorix::cli::iotest::TwoLists two;
  two.set_note("n");
  two.add_second()->set_name("s");
  two.add_first()->set_name("f");
  const auto mask = MaskOf("name");
  EXPECT_EQ(MarshalTable(two, &mask).value(), R"(┌───────┐
│ FIRST │
├───────┤
│ NAME  │
├───────┤
│ f     │
└───────┘
┌────────┐
│ SECOND │
├────────┤
│ NAME   │
├────────┤
│ s      │
└────────┘
note: n)");
}

TEST(TableOutputTest, RecursiveMessageIsOneColumnReducedByTheMask) {
  TableStyleEnv env(nullptr);
  quorix::cli::iotest::Resource r = testmsg::SampleResource("disk-1", "data");
  r.mutable_spec()->mutable_tree()->set_value("root");
  r.mutable_spec()->mutable_tree()->mutable_child()->set_value("leaf");
  const auto mask = MaskOf("spec.tree.value");
  EXPECT_EQ(MarshalTable(r, &mask).value(), R"(┌───────────────────┐
│ SPEC.TREE         │
├───────────────────┤
│ {                 │
│   "value": "root" │
│ }                 │
└───────────────────┘
)");
}

TEST(TableOutputTest, SingleMessageTableAndStyles) {
  quorix::cli::iotest::Inner inner;
  inner.set_name("x");
  const auto mask = MaskOf("name");
  {
    TableStyleEnv env("Bold");
    EXPECT_EQ(MarshalTable(inner, &mask).value(),
              "┌──────┐\n│ NAME │\n├──────┤\n│ x    │\n└──────┘\n");
  }
  {
    TableStyleEnv env("bold");
    EXPECT_EQ(MarshalTable(inner, &mask).value(),
              "┏━━━━━━┓\n┃ NAME ┃\n┣━━━━━━┫\n┃ x    ┃\n┗━━━━━━┛\n");
  }
  {
    TableStyleEnv env("colored-dark");
    EXPECT_EQ(MarshalTable(inner, &mask).value(),
              "\x1b[1;97;46m NAME \x1b[0m\n\x1b[97;40m x    \x1b[0m\n");
  }
}

TEST(TableOutputTest, LinesBesideTables) {
  TableStyleEnv env(nullptr);
  quorix::cli::iotest::Everything m;
  m.add_inners()->set_name("a");
  m.set_color(quorix::cli::iotest::DARK_BLUE);
  m.set_raw("hi");
  m.set_text("t");
  m.add_tags("x");
  m.mutable_inner()->set_count(1);
  const auto mask = MaskOf("name");
  const std::string text = MarshalTable(m, &mask).value();
  EXPECT_THAT(text, ::testing::EndsWith(
                        "text: t\nraw: aGk=\ncolor: 2\ntags: [\"x\"]\ninner: {\"count\":1}"));
}

TEST(TableOutputTest, ColumnsAndRecursion) {
  const auto* everything = quorix::cli::iotest::Everything::descriptor();
  std::vector<std::string> paths;
  const auto mask = MaskOf("i64,text,i32,inner,tree,at,choice_inner.count");
  for (const ColumnInfo& c : ColumnsForMessage(*everything, &mask))
    paths.push_back(c.field_path.String());
  EXPECT_THAT(paths, ElementsAre("i32", "i64", "text", "inner.name", "inner.count",
                                 "choice_inner.count", "at", "tree"));
  EXPECT_TRUE(IsRecursive(*quorix::cli::iotest::Node::descriptor()));
  EXPECT_TRUE(IsRecursive(*google::protobuf::Struct::descriptor()));
  EXPECT_FALSE(IsRecursive(*quorix::cli::iotest::Inner::descriptor()));
  EXPECT_FALSE(IsRecursive(*quorix::cli::iotest::Resource::descriptor()));
  EXPECT_FALSE(IsRecursive(*quorix::common::v1::Operation::descriptor()));
}

}  // namespace
}  // namespace quorix::cli::io
