#include "cli/commands/ai/common/command_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorix::cli::ai {
namespace {

TEST(CommandNameTest, IsTheProgramFileNameOrQuorix) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
  };
  const Case cases[] = {
      {{"/usr/local/bin/qx", "ai"}, "qx"},
      {{"./bin/quorix-dev"}, "quorix-dev"},
      {{"quorix"}, "quorix"},
      {{"dir/prog/"}, "prog"},
      {{""}, "quorix"},
      {{"/"}, "quorix"},
      {{}, "quorix"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandName(c.args), c.name) << (c.args.empty() ? "no arguments" : c.args[0]);
  }
}

}  // namespace
}  // namespace quorix::cli::ai
