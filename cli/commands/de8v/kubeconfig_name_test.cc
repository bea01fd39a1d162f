#include "cli/commands/de8v/kubeconfig_name.h"

#include <gtest/gtest.h>

namespace quorix::cli::de8v {
namespace {

using namespace std::literals;

// Each text as the platform might send it, the name made from it, and what a user who
// typed it is told. A name made once is made again the same, and is one a user may give.
TEST(KubeconfigNameTest, LeavesOutWhatKubectlCannotKeep) {
  struct Case {
    std::string text, name, fault;
  };
  const std::vector<Case> cases = {
      {"k8s-1", "k8s-1", ""},
      {"", "", ""},
      {"a\xef\xbf\xbe"
       "b",
       "ab", "holds U+FFFE"},
      {"a\xef\xbf\xbf"
       "b",
       "ab", "holds U+FFFF"},
      {"a\x7f"
       "b",
       "ab", "holds U+007F"},
      {"a\xc2\x80"
       "b",
       "ab", "holds U+0080"},
      {"a\xc2\x9b"
       "b",
       "ab", "holds U+009B"},
      {"a\xc2\x9f"
       "b",
       "ab", "holds U+009F"},
      {"a\xc2\x85"
       "b",
       "ab", "holds U+0085"},  // NEL, which kubectl writes back as a line break
      {"a\xe2\x80\xa8"
       "b",
       "ab", "holds U+2028"},  // line separator
      {"a\xe2\x80\xa9"
       "b",
       "ab", "holds U+2029"},
      {"a\0b"s, "ab", "holds U+0000"},
      {"a\x1b[31mb", "a[31mb", "holds U+001B"},
      {"a\tb\nc\rd", "abcd", "holds U+0009"},
      {"a\x1f"
       "b",
       "ab", "holds U+001F"},
      // Only the first is told.
      {"\x01\xef\xbf\xbf", "", "holds U+0001"},
      // Bytes that are not UTF-8, a surrogate and an overlong form among them.
      {"a\xff"
       "b",
       "ab", "holds a byte that is not UTF-8"},
      {"a\xed\xa0\x80"
       "b",
       "ab", "holds a byte that is not UTF-8"},
      {"a\xc0\xaf"
       "b",
       "ab", "holds a byte that is not UTF-8"},
      {"a\xc2", "a", "holds a byte that is not UTF-8"},
      // What kubectl keeps, unlike its neighbours.
      {"a b", "a b", ""},
      {"\xc2\xa0\xc2\xa1", "\xc2\xa0\xc2\xa1", ""},
      {"\xe2\x80\xa7\xe2\x80\xaa", "\xe2\x80\xa7\xe2\x80\xaa", ""},
      {"\xef\xbb\xbf"
       "bom",
       "\xef\xbb\xbf"
       "bom",
       ""},
      {"\xef\xbf\xbd\xef\xbf\xbc", "\xef\xbf\xbd\xef\xbf\xbc", ""},  // U+FFFD, U+FFFC
      {"\xef\xb7\x90", "\xef\xb7\x90", ""},                          // U+FDD0
      {"\xf0\x9f\xbf\xbe\xf4\x8f\xbf\xbf", "\xf0\x9f\xbf\xbe\xf4\x8f\xbf\xbf", ""},
      {"h\xc3\xa9llo \xe5\xb7\xa5", "h\xc3\xa9llo \xe5\xb7\xa5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::string name = KubeconfigName(c.text);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(KubeconfigName(name), name);
    EXPECT_EQ(KubeconfigNameFault(name), "");
    EXPECT_EQ(KubeconfigNameFault(c.text), c.fault);
  }
}

}  // namespace
}  // namespace quorix::cli::de8v
