// quorix with the config, profile and IAM credential commands added to the tree (those the
// entry does not add itself), and a stop between the write and the rename of every file
// save when QUORIX_TEST_KILL_BEFORE_RENAME is set: the process then dies by SIGKILL, as a
// crash at that moment would end it.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "cli/commands/config/config_command.h"
#include "cli/commands/iam/iam_commands.h"
#include "cli/commands/profile/profile_command.h"
#include "cli/core/command.h"
#include "main/entry.h"
#include "vosdk/config/fileutil/file_io.h"

namespace {

using quorix::cli::Command;

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

Command& ChildOrNew(Command& parent, std::string_view name) {
  if (Command* c = Child(parent, name)) return *c;
  return parent.AddCommand(std::make_unique<Command>(std::string(name)));
}

void Extend(Command& root) {
  if (Child(root, "config") == nullptr) root.AddCommand(quorix::cli::custom::NewConfigCommand());
  if (Child(root, "profile") == nullptr) root.AddCommand(quorix::cli::custom::NewProfileCommand());
  Command& iam = ChildOrNew(root, "iam");
  if (Child(iam, "get-access-token") == nullptr) quorix::cli::iam::AddGetAccessTokenCommand(iam);
  // The generated auth-public-key group, until the engine builds it.
  Command& group = ChildOrNew(ChildOrNew(iam, "v1"), "auth-public-key");
  if (Child(group, "generate") == nullptr) quorix::cli::iam::AddAuthPublicKeyGenerateCommand(group);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QUORIX_TEST_KILL_BEFORE_RENAME") != nullptr) {
    vosdk::config::fileutil::SetBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); });
  }
  return quorix::entry::Run(argc, argv, Extend);
}
