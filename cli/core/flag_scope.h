// Which flag a word of a command's line names: the one rule that the walk of a line
// (Resolve, walk.h), the unknown-flag check before a run and completion read words with.
//
// A command's own flags come first; then the persistent flags of the command and of each
// ancestor, nearest first; then, while the command runs or is shown (line_run.h), the help
// flag a line of it can give where none of those is named "help": "-h, --help", a boolean,
// its letter kept where no flag of the scope has "h" (a walk that reads a command on the way
// reads the help word by the same rule, flag_word.h). A name means what the own set's
// normaliser makes of it, so that an inherited "--dry_run" is found where the command's
// normaliser reads "--dry-run". A shorthand counts where no nearer set has the name of its
// flag. It reads the tree as it stands and changes nothing: the help flag is no definition
// but the scope's own, and AsSet lists the scope as one set, the set a run parses into and
// the one the readers that show flags list (flag_scope_test.cc holds them to it).
//
//   FlagWord w = ReadFlagWord(Command::FlagScope(cmd), "--format");
#ifndef QUORIX_CLI_CORE_FLAG_SCOPE_H_
#define QUORIX_CLI_CORE_FLAG_SCOPE_H_

#include <memory>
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

  /// The flag `name` stands for among the flags the tree defines: Lookup without the help
  /// flag.
  const flags::Flag* Defined(std::string_view name) const;

  /// The flags the scope answers with, in one new set: the own ones in their order, the
  /// help flag when the scope has one, then those of each persistent set that no nearer one
  /// names. A run parses into it; a reader lists it; neither changes the command.
  flags::FlagSet AsSet() const;

 private:
  // The help flag the scope answers to, made when first asked for; null where the command
  // is neither running nor shown, or a defined flag is named "help".
  const std::shared_ptr<flags::Flag>& Help() const;

  const Command& cmd_;
  const flags::FlagSet& own_;
  std::vector<const flags::FlagSet*> persistent_;
  // The view's own: a scope is read many times on one walk and most never ask for help.
  mutable std::shared_ptr<flags::Flag> help_;
  mutable bool help_made_ = false;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_FLAG_SCOPE_H_
