// ResolvedLine: what the one walk from a command line to its command saw (Resolve, walk.h).
//
// The run, the completion, the check of the line before the run, the command path that
// calls report and the help through aliases all read this record instead of walking the
// words again, so they cannot disagree about which word named a command, which word is a
// flag's value (the one rule of flag_word.h) or where an alias led. The walk only reads the
// tree; what the line does to it (the name each command was called by, the flags parsed on
// the way) the run applies from this record (ExecuteLine, execute.h).
//
//   ResolvedLine line = Resolve(root, words);
//   line.command;                 // compute disk list, reached through "compute v1 disk"
//   line.roles[2];                // WordRole::kCommand
//   line.aliases[0].original;     // compute disk
//   line.WentOnFrom(2);           // compute disk: the walk read on there
#ifndef QUORIX_CLI_CORE_RESOLVED_LINE_H_
#define QUORIX_CLI_CORE_RESOLVED_LINE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/core/context.h"

namespace quorix::cli {

class Command;

/// What one word of a command line is to the walk.
enum class WordRole : uint8_t {
  kCommand,    // names the next command, by name or alias
  kFlag,       // "--name", "--name=value", "-x", "-xyz"
  kFlagValue,  // the value of the flag before it
  kArgument,   // a word left for the command reached, that no flag takes
  kEnd,        // "--": the words after it are the command's, unread
  kAfterEnd,   // a word after "--"
};

/// An alias the walk went through, the command it went on from, and the word that named it.
struct PassedAlias {
  const Command* alias = nullptr;
  const Command* original = nullptr;
  size_t word = SIZE_MAX;
};

/// Flags a command on the way parses before the run, under a root that traverses children:
/// the command, and the positions of its flag words and their values.
struct FlagsOnTheWay {
  const Command* command = nullptr;
  std::vector<size_t> at;
};

/// The record of one walk; see the file comment.
struct ResolvedLine {
  static constexpr size_t kNone = SIZE_MAX;

  /// The words as typed, and for each its role and, for a command word, the command it names
  /// (an alias itself, for the word that names one).
  std::vector<std::string> words;
  std::vector<WordRole> roles;
  std::vector<const Command*> named;
  /// The deepest command the words lead to: through an alias, a command under its original;
  /// at a broken alias, that alias.
  const Command* command = nullptr;
  /// The words left for it, in order: its flags, their values and its arguments.
  std::vector<std::string> args;
  /// The first word that may name a command and names none (the command's first argument,
  /// or an unknown command word); kNone when there is none.
  size_t first_unknown = kNone;
  /// The aliases passed, first passed first.
  std::vector<PassedAlias> aliases;
  /// Under a root that traverses children, the flags each command on the way parses, in
  /// the order of the words; the run parses them first. Empty under any other root.
  std::vector<FlagsOnTheWay> on_the_way;
  /// Whether a command on the way, or the one reached, is deprecated (its run warns).
  bool deprecated = false;
  /// Whether an alias on the way leads to no command: the walk stops at it.
  bool broken_alias = false;
  /// The command the walk started from (the root, for a run's line).
  const Command* from = nullptr;
  /// For a completion request (`__complete`, a child of the root while it runs): the request,
  /// the word that asked for it (`__complete` or `__completeNoDesc`) and the word being
  /// completed; the words are those the shell typed before it.
  const Command* request = nullptr;
  std::string request_word;
  std::optional<std::string> completing;
  /// The walk's error: words that name no command of the root. The walk parses no flags:
  /// those on the way that do not parse are the run's error (see `on_the_way`).
  Status status;

  /// Where the walk went on after the last alias passed (the start when none), and the words
  /// it went on with: from the root, that command's path and those words are the line
  /// without aliases that leads to the same command (the line an alias stands for).
  const Command* continued_from = nullptr;
  std::vector<std::string> continued_words;

  /// The command the walk read on from after the command word at `word`: the command the
  /// word names, or, for an alias passed, its original.
  const Command* WentOnFrom(size_t word) const;
};

/// The context a command runs with: `ctx` and the line that reached it (a completion
/// request's, the line it completes), in place of any line `ctx` had.
Context WithLine(const Context& ctx, ResolvedLine line);
/// The line of a context made by WithLine, or null.
const ResolvedLine* LineOf(const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RESOLVED_LINE_H_
