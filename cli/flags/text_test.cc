#include "cli/flags/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/flags/interned.h"

namespace quorix::cli {
namespace {

TEST(TextTest, LiteralsAreBorrowedOtherTextsOwned) {
  static const char kLiteral[] = "get";
  const Text borrowed = kLiteral;
  EXPECT_EQ(borrowed.view().data(), kLiteral);
  std::string source = "computed";
  const Text owned = source;
  source[0] = 'X';  // the Text holds its own copy
  EXPECT_EQ(owned.view(), "computed");
  EXPECT_NE(owned.view().data(), source.data());
  const std::string_view table = "table entry";
  EXPECT_EQ(Text::Borrowed(table).view().data(), table.data());
  EXPECT_TRUE(Text().empty());
}

TEST(TextTest, CopiesAndMovesKeepTheirOwnStorage) {
  std::vector<Text> texts;
  for (int i = 0; i < 100; ++i)
    texts.emplace_back(std::string("owned text number ") + std::to_string(i));
  texts.emplace_back("literal");
  std::vector<Text> copies = texts;  // deep copies of owned texts
  texts.clear();
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(copies[i].view(), "owned text number " + std::to_string(i));
  EXPECT_EQ(copies.back().view(), "literal");
  Text moved = std::move(copies[0]);
  EXPECT_EQ(moved.view(), "owned text number 0");
  EXPECT_TRUE(copies[0].empty());  // NOLINT: a moved-from Text is empty
  moved = copies[1];
  EXPECT_EQ(moved.view(), "owned text number 1");
  const Text& same = moved;
  moved = same;  // self-assignment keeps the text
  EXPECT_EQ(moved.view(), "owned text number 1");
}

TEST(InternedTest, EqualTextsShareOneCopy) {
  std::string a = "generated_from_proto";
  std::string b = "generated_from_proto";
  const std::string_view ia = Intern(a);
  a = "changed";
  EXPECT_EQ(ia, "generated_from_proto");
  EXPECT_EQ(Intern(b).data(), ia.data());
  EXPECT_NE(Intern("field_mask").data(), ia.data());
}

}  // namespace
}  // namespace quorix::cli
