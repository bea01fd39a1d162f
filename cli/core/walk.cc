// The walk of a command line: from a command through the words to the command they name.
#include "cli/core/walk.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "base/excerpt.h"
#include "cli/core/alias_link.h"
#include "cli/core/annotations.h"
#include "cli/core/flag_scope.h"
#include "cli/core/flag_word.h"
#include "cli/core/suggestions.h"

namespace quorix::cli {
namespace {

// The positional-argument rule of a command without a check of its own: anything goes
// on a command without children; a root with children accepts only its subcommands.
// `word` is the first word left that may name a command (null when none is left).
Status LegacyArgs(const Command& cmd, const std::string* word) {
  if (cmd.Commands().empty()) return Ok();
  if (!cmd.HasParent() && word != nullptr) {
    return Fail(fmt::format("unknown command {} for {}{}", QuotedExcerpt(*word),
                            Quote(cmd.CommandPath()), SuggestionText(cmd, *word)));
  }
  return Ok();
}

// Whether a word may name a command: not empty and no flag ("-" is an argument).
bool MayNameCommand(const std::string& word) { return !word.empty() && word[0] != '-'; }

// Whether a flag word is among the words at `at`: else no flag set need be made to read them.
bool AnyFlagWord(Args words, std::span<const size_t> at) {
  return std::any_of(at.begin(), at.end(), [&](size_t p) { return IsFlagWord(words[p]); });
}

// The index in `at` of the first word from `begin` on, leaving out those marked in
// `taken`, that may name a child of the command whose flags are `fs`: not a flag, not the
// value of a flag before it (the rule of flag_word.h), and before "--". at.size() when
// there is none.
size_t FirstCommandWord(const FlagLookup* fs, Args words, std::span<const size_t> at, size_t begin,
                        const std::vector<bool>& taken) {
  bool value = false;  // the word is the value of the flag before it
  for (size_t k = begin; k < at.size(); ++k) {
    if (taken[k]) continue;
    const std::string& s = words[at[k]];
    if (value) {
      value = false;
      continue;
    }
    if (MayNameCommand(s)) return k;
    if (s == "--") break;
    value = fs != nullptr && ReadFlagWord(*fs, s).takes_next;
  }
  return at.size();
}

// Marks the roles of the words at `at` as the command whose flags are `fs` reads them.
void MarkRoles(const FlagLookup* fs, ResolvedLine& line, std::span<const size_t> at) {
  bool value = false, ended = false;
  for (size_t p : at) {
    const std::string& s = line.words[p];
    WordRole& role = line.roles[p];
    if (ended) {
      role = WordRole::kAfterEnd;
    } else if (value) {
      role = WordRole::kFlagValue;
      value = false;
    } else if (s == "--") {
      role = WordRole::kEnd;
      ended = true;
    } else if (IsFlagWord(s)) {
      role = WordRole::kFlag;
      value = fs != nullptr && ReadFlagWord(*fs, s).takes_next;
    } else {
      role = WordRole::kArgument;
    }
  }
}

bool IsAlias(const Command& cmd) { return cmd.Annotation(kAliasOf).has_value(); }

// A command's FlagScope for the walk, made only when a word may be a flag, so that a line
// of command words builds no flag set.
class WalkFlags {
 public:
  WalkFlags(const Command& cmd, bool flag_like) {
    if (flag_like) scope_.emplace(cmd);
  }
  // The view, or null when no word may be a flag.
  const FlagLookup* get() const { return scope_ ? &*scope_ : nullptr; }

 private:
  std::optional<Command::FlagScope> scope_;
};

// One pass of the walk from a command over the words at some positions of a line: the
// command reached (an alias ends a pass, and the word that named it is kept), the positions
// left for it and the first word that named no child.
struct Pass {
  const Command* command = nullptr;
  std::vector<size_t> left;
  size_t first_unknown = ResolvedLine::kNone;
  size_t alias_word = ResolvedLine::kNone;
};

Pass Find(const Command& from, ResolvedLine& line, std::span<const size_t> at);
Pass Traverse(const Command& from, ResolvedLine& line, std::span<const size_t> at);

// The walk over line.words: passes that skip flags (Find), or that leave the flags on the
// way for the commands they follow to parse (Traverse).
void WalkLine(const Command& from, ResolvedLine& line) {
  line.roles.resize(line.words.size(), WordRole::kArgument);
  line.named.resize(line.words.size(), nullptr);
  line.from = &from;
  line.continued_from = &from;
  // The positions of the words each pass reads: the line, then, from an alias reached, the
  // words it left, which its original reads on. Every alias takes a word, so passes end.
  std::vector<size_t> at(line.words.size());
  for (size_t k = 0; k < at.size(); ++k) at[k] = k;
  const bool traverse = from.Root().TraverseChildren();
  const Command* start = &from;
  while (true) {
    Pass pass = traverse ? Traverse(*start, line, at) : Find(*start, line, at);
    line.command = pass.command;
    for (const Command* c = pass.command; c != nullptr; c = c->Parent()) {
      line.deprecated = line.deprecated || !c->Deprecated().empty();
      if (c == start) break;
    }
    line.first_unknown = pass.first_unknown;
    if (pass.command == start || !IsAlias(*pass.command)) {
      at = std::move(pass.left);
      break;
    }
    const Command* original = ResolveOriginal(*pass.command);
    if (original == nullptr) {
      line.broken_alias = true;
      at = std::move(pass.left);
      break;
    }
    line.aliases.push_back({pass.command, original, pass.alias_word});
    start = original;
    line.continued_from = original;
    at = std::move(pass.left);
    line.continued_words.clear();
    for (size_t p : at) line.continued_words.push_back(line.words[p]);
  }
  const Command& reached = *line.command;
  MarkRoles(WalkFlags(reached, AnyFlagWord(line.words, at)).get(), line, at);
  line.args.reserve(at.size());
  for (size_t p : at) line.args.push_back(line.words[p]);
  if (line.status && !reached.ArgsValidator()) {
    line.status = LegacyArgs(reached, line.first_unknown != ResolvedLine::kNone
                                          ? &line.words[line.first_unknown]
                                          : nullptr);
  }
}

Pass Find(const Command& from, ResolvedLine& line, std::span<const size_t> at) {
  // Each command on the way takes the first word that may name a command, as its own flags
  // read the line left, and walks to the child it names; an alias ends the pass. The words
  // taken are marked, so the words left are gathered once, at the end. A word taken never
  // looks like a flag, so neither does the line left at any step when the whole line does
  // not.
  const bool flag_like = AnyFlagWord(line.words, at);
  std::vector<bool> taken(at.size());
  size_t front = 0;
  const Command* c = &from;
  size_t k = FirstCommandWord(WalkFlags(*c, flag_like).get(), line.words, at, front, taken);
  Pass pass;
  while (k < at.size()) {
    const Command* next = c->ChildNamed(line.words[at[k]]);
    if (next == nullptr) {
      pass.first_unknown = at[k];
      break;
    }
    taken[k] = true;
    line.roles[at[k]] = WordRole::kCommand;
    line.named[at[k]] = next;
    while (front < at.size() && taken[front]) ++front;
    c = next;
    if (IsAlias(*c)) {
      pass.alias_word = at[k];
      break;
    }
    k = FirstCommandWord(WalkFlags(*c, flag_like).get(), line.words, at, front, taken);
  }
  pass.command = c;
  for (size_t i = front; i < at.size(); ++i) {
    if (!taken[i]) pass.left.push_back(at[i]);
  }
  return pass;
}

Pass Traverse(const Command& from, ResolvedLine& line, std::span<const size_t> at) {
  // Each command is to parse the flags before the word that names its child (the run parses
  // them, line.on_the_way); the command reached is left the words from its own name on.
  Pass pass;
  const Command* c = &from;
  FlagsOnTheWay flags{.command = c, .at = {}};
  size_t segment = 0;
  bool in_flag = false;
  for (size_t k = 0; k < at.size(); ++k) {
    const std::string& word = line.words[at[k]];
    if (in_flag) {
      in_flag = false;
      flags.at.push_back(at[k]);
      continue;
    }
    if (const FlagWord read = ReadFlagWord(Command::FlagScope(*c), word); read.flag) {
      in_flag = read.takes_next;
      flags.at.push_back(at[k]);
      continue;
    }
    const Command* next = c->ChildNamed(word);
    if (next == nullptr) {
      if (MayNameCommand(word)) pass.first_unknown = at[k];
      break;
    }
    line.on_the_way.push_back(std::move(flags));
    line.roles[at[k]] = WordRole::kCommand;
    line.named[at[k]] = next;
    segment = k + 1;
    c = next;
    flags = {.command = c, .at = {}};
    if (IsAlias(*c)) {
      pass.alias_word = at[k];
      break;
    }
  }
  pass.command = c;
  pass.left.assign(at.begin() + static_cast<std::ptrdiff_t>(segment), at.end());
  return pass;
}

}  // namespace

namespace {

// The one search behind both ChildNamed: the first child in listing order that `word` names.
template <typename C>
C* FirstNamed(ChildList<C> children, std::string_view word) {
  for (C* child : children) {
    if (child->Name() == word || child->HasAlias(word)) return child;
  }
  return nullptr;
}

}  // namespace

const Command* Command::ChildNamed(std::string_view word) const {
  return FirstNamed(Commands(), word);
}

Command* Command::ChildNamed(std::string_view word) { return FirstNamed(Commands(), word); }

ResolvedLine Resolve(const Command& from, Args args) {
  ResolvedLine line;
  line.words.assign(args.begin(), args.end());
  WalkLine(from, line);
  return line;
}

std::optional<ResolvedLine> ResolveHelpTopic(const ResolvedLine& line) {
  if (line.request != nullptr || line.command == nullptr) return std::nullopt;
  const Command& root = line.command->Root();
  if (root.HelpCommand() == nullptr || line.command != root.HelpCommand()) return std::nullopt;
  // The topic is the help command's arguments, as its run is given them: its flags and
  // their values parsed out. A word after "--" is an argument there, a flag's form or not:
  // from the first such word that looks like a flag on, the topic's words follow a "--" of
  // their own, so that its walk reads them as arguments too (`help compute disk get -- --x`
  // asks about `compute disk get`), while command words after "--" still name the topic.
  std::vector<std::string> topic;
  bool ended = false;
  for (size_t i = 0; i < line.words.size(); ++i) {
    const WordRole role = line.roles[i];
    if (role != WordRole::kArgument && role != WordRole::kAfterEnd) continue;
    if (role == WordRole::kAfterEnd && !ended && IsFlagWord(line.words[i])) {
      topic.emplace_back("--");
      ended = true;
    }
    topic.push_back(line.words[i]);
  }
  return Resolve(root, topic);
}

}  // namespace quorix::cli
