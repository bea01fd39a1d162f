#include "base/yaml/document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/error_matchers.h"

namespace quorix::yaml {
namespace {

TEST(DocumentTest, KeepsEachScalarAsWrittenWithItsPlaceAndStyle) {
  auto doc = Document::Parse("a: ~\nb: \"123\"\nc: !!str yes\n");
  ASSERT_THAT(doc, IsOk());
  const Node& root = *doc->root();
  ASSERT_EQ(root.kind, Node::Kind::kMapping);
  ASSERT_EQ(root.items.size(), 6u);
  EXPECT_EQ(root.items[1]->value, "~");
  EXPECT_TRUE(root.items[1]->plain);
  EXPECT_TRUE(root.items[1]->IsNull());
  EXPECT_EQ(root.items[3]->value, "123");
  EXPECT_FALSE(root.items[3]->plain);
  EXPECT_EQ(root.items[5]->tag, "tag:yaml.org,2002:str");
  EXPECT_FALSE(root.items[5]->IsNull());
  EXPECT_EQ(root.items[4]->line, 3);
  EXPECT_EQ(root.items[5]->column, 4);
}

TEST(DocumentTest, FindsTheFirstKeyOfAText) {
  auto doc = Document::Parse("~: a\n'k': 1\nk: 2\n[k]: 3\nnull: 4\n");
  ASSERT_THAT(doc, IsOk());
  const Node& root = *doc->root();
  ASSERT_NE(root.Find("k"), nullptr);
  EXPECT_EQ(root.Find("k")->value, "1");
  // A null key is no text: neither "~" nor "null" finds it.
  EXPECT_EQ(root.Find("~"), nullptr);
  EXPECT_EQ(root.Find("null"), nullptr);
  EXPECT_EQ(root.Find("x"), nullptr);
  EXPECT_EQ(root.items[1]->Find("k"), nullptr);
}

TEST(DocumentTest, AliasesReferToTheirAnchorOrStayAliases) {
  const std::string text = "a: &x [1]\nb: *x\n";
  auto resolved = Document::Parse(text);
  ASSERT_THAT(resolved, IsOk());
  EXPECT_EQ(resolved->root()->items[3], resolved->root()->items[1]);
  EXPECT_THAT(Document::Parse("b: *nowhere\n"), IsErrorWithMessage("line 1, column 4: unknown anchor \"nowhere\""));

  auto kept = Document::Parse(text, {.keep_aliases = true});
  ASSERT_THAT(kept, IsOk());
  const Node& alias = *kept->root()->items[3];
  EXPECT_EQ(alias.kind, Node::Kind::kAlias);
  EXPECT_EQ(alias.value, "x");
  EXPECT_EQ(alias.line, 2);
  // No anchor is looked up: an unknown one is no error.
  EXPECT_THAT(Document::Parse("b: *nowhere\n", {.keep_aliases = true}), IsOk());
}

TEST(DocumentTest, OnlyTheFirstDocumentIsReadWhenAsked) {
  EXPECT_THAT(Document::Parse("a: 1\n---\nb: 2\n"), IsErrorWithMessage("line 2, column 1: more than one document"));
  // The reading stops at the first document's end: nothing after it is read, not even a
  // second document that cannot be read.
  for (const char* text : {"a: 1\n---\nb: [\n", "a: 1\n...\n]\n", "a: 1\n...\n\t@\n"}) {
    auto doc = Document::Parse(text, {.first_only = true});
    ASSERT_THAT(doc, IsOk()) << text;
    EXPECT_EQ(doc->root()->items[0]->value, "a") << text;
  }
  EXPECT_THAT(Document::Parse("a: [1\n", {.first_only = true}), IsErrorWithMessage(::testing::StartsWith("line 2, column 1: ")));
  auto empty = Document::Parse("# only a comment\n", {.first_only = true});
  ASSERT_THAT(empty, IsOk());
  EXPECT_EQ(empty->root(), nullptr);
}

TEST(DocumentTest, RefusesCollectionsDeeperThanTheLimit) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_THAT(Document::Parse(nested(3), {.max_depth = 3}), IsOk());
  auto deep = Document::Parse(nested(4), {.max_depth = 3});
  EXPECT_THAT(deep, IsErrorWithMessage("line 1, column 4: nested deeper than 3 levels"));
  EXPECT_TRUE(deep.error().Is<TooDeepError>());
  EXPECT_THAT(Document::Parse(nested(kMaxDepth)), IsOk());
  EXPECT_THAT(Document::Parse(nested(kMaxDepth + 1)), IsErrorWithMessage(::testing::HasSubstr("nested deeper than 100 levels")));
}

}  // namespace
}  // namespace quorix::yaml
