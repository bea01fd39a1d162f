// The one rule for which word of a command line is a flag's value.
//
// A walk over the words (Resolve, walk.h) must know, before any flag is parsed, whether a
// flag word takes the next word as its value, so that a value is never taken for a command
// word. The rule is the flag parser's (cli/flags/flag_set.h): "--name" takes the next word
// unless its flag needs no value (a no-option default, as a boolean's); "-abc" reads its
// letters in turn, a letter whose flag needs a value taking the rest of the word, or the
// next word when it is the last; "=" gives the value in the word itself. The help flag is
// one of the flags read, the root's (flag_scope.h). A name no flag has takes the next word,
// as parsing with unknown flags allowed does. Nothing but this rule decides it
// (scripts/check-layers: the `flag-value` lines).
//
//   FlagWord w = ReadFlagWord(cmd.Flags(), "--format");   // w.takes_next
//   IsFlagWord("--");                                     // false: it ends the flags
#ifndef QUORIX_CLI_CORE_FLAG_WORD_H_
#define QUORIX_CLI_CORE_FLAG_WORD_H_

#include <string_view>

#include "cli/flags/flag_set.h"

namespace quorix::cli {

/// What a word is to the flags of a set.
struct FlagWord {
  /// The word is a flag (starts with "-" and is neither "-" nor "--").
  bool flag = false;
  /// The next word is this flag's value.
  bool takes_next = false;
  /// The first name ("--name") or letter ("-x") of the word that no flag of the set has,
  /// without its dashes; empty when all are known.
  std::string_view unknown;
  /// Whether `unknown` is a letter of a shorthand word.
  bool unknown_shorthand = false;
  /// The flag whose value the word gives or the next word is: the flag of "--name", or of
  /// the letter where the reading of "-abc" stops (the first that takes a value, else the
  /// last); null where that name or letter is unknown.
  const flags::Flag* last = nullptr;
};

/// What the rule asks of the flags it reads a word against: a set, or flags read as a set
/// would hold them (a command's flags before its inherited ones are merged in).
class FlagLookup {
 public:
  /// The flag `name` stands for, or null.
  virtual const flags::Flag* Lookup(std::string_view name) const = 0;
  /// The first flag whose shorthand is `letter`, or null.
  virtual const flags::Flag* ShorthandLookup(char letter) const = 0;

 protected:
  ~FlagLookup() = default;
};

/// Reads `word` against `flags`; see the file comment.
FlagWord ReadFlagWord(const FlagLookup& flags, std::string_view word);
FlagWord ReadFlagWord(const flags::FlagSet& flags, std::string_view word);

/// Whether `word` is a flag word whatever the flags (ReadFlagWord's `flag`): a reader that
/// needs no more than that makes no flag set.
bool IsFlagWord(std::string_view word);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_FLAG_WORD_H_
