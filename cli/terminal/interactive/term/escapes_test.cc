#include "cli/terminal/interactive/term/escapes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/environment.h"

namespace quorix::cli::term {
namespace {

// The one rule of QUORIX_NO_ALTERNATE_SCREEN, read from the run's environment: the views
// and the help's pager take it alike.
TEST(AlternateScreenTest, OnlyOneOrTrueInAnyCaseForbidsIt) {
  struct Case {
    std::optional<std::string> value;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {std::nullopt, true}, {"", true},   {"0", true},     {"false", true}, {"yes", true},
      {" 1", true},         {"1", false}, {"true", false}, {"True", false}, {"TRUE", false},
  };
  for (const Case& c : cases) {
    const Environment env = c.value ? Environment::Of({{"QUORIX_NO_ALTERNATE_SCREEN", *c.value}})
                                    : Environment::Of({{"TERM", "xterm"}});
    EXPECT_EQ(AlternateScreenAllowed(env), c.allowed) << (c.value ? *c.value : "(unset)");
  }
}

}  // namespace
}  // namespace quorix::cli::term
