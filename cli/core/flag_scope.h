// Which flag a word of a command's line names: the one rule that the walk of a line
// (Resolve, walk.h), the unknown-flag check before a run and completion read words with.
//
// A command's own flags come first; then the persistent flags of the command and of each
// ancestor, nearest first. The help flag is one of those: the program's root defines
// "-h, --help" among its persistent global flags (main/root_command.h), so every command's
// scope has it. A name means what the own set's normaliser makes of it, so that an
// inherited "--dry_run" is found where the command's normaliser reads "--dry-run". A
// shorthand counts where no nearer set has the name of its flag. It reads the tree as it
// stands and changes nothing, and AsSet lists the scope as one set, the set a run parses
// into and the one the readers that show flags list (flag_scope_test.cc holds them to it).
//
//   FlagWord w = ReadFlagWord(Command::FlagScope(cmd), "--format");
#ifndef QUORIX_CLI_CORE_FLAG_SCOPE_H_
#define QUORIX_CLI_CORE_FLAG_SCOPE_H_

#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/flag_word.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli {

/// See the file comment. It holds pointers into the command and its ancestors: a view for
/// the time the tree stands as it is.
class Command::FlagScope final : public FlagLookup {
 public:
  explicit FlagScope(const Command& cmd);

  const flags::Flag* Lookup(std::string_view name) const override;
  const flags::Flag* ShorthandLookup(char letter) const override;

  /// The flags the scope answers with, in one new set: the own ones in their order, then
  /// those of each persistent set that no nearer one names. A run parses into it; a reader
  /// lists it; neither changes the command.
  flags::FlagSet AsSet() const;

 private:
  const Command& cmd_;
  const flags::FlagSet& own_;
  std::vector<const flags::FlagSet*> persistent_;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_FLAG_SCOPE_H_
