#include "base/string_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorix {
namespace {

// Against std::set over strings that share prefixes, differ only in length, hold NULs or
// are longer than a one-byte length or a block, through many growths of the table and
// over several blocks.
TEST(StringSetTest, AgreesWithStdSet) {
  StringSet set;
  std::set<std::string> want;
  auto insert = [&](const std::string& s) {
    EXPECT_EQ(set.Insert(s), want.insert(s).second) << s.size();
  };
  for (int round = 0; round < 2; ++round) {
    insert("");
    for (int i = 0; i < 30000; ++i) insert("token-" + std::to_string(i * 7 % 20011));
    for (size_t n : {1u, 127u, 128u, 129u, 300u, 16384u, 70000u}) {
      insert(std::string(n, 'x'));
      insert(std::string(n, 'x') + '\0');
    }
    insert(std::string("a\0b", 3));
    insert("a");
  }
  EXPECT_EQ(set.size(), want.size());
  for (const std::string& s : want) EXPECT_TRUE(set.Contains(s)) << s.size();
  const std::string absent[] = {"token-20011", "xx", std::string("a\0", 2), std::string(128, 'y')};
  for (const std::string& s : absent) EXPECT_FALSE(set.Contains(s)) << s;
  EXPECT_FALSE(StringSet().Contains(""));
}

}  // namespace
}  // namespace quorix
