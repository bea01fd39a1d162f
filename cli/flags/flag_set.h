// FlagSet: a set of flags, how they are defined, found, visited and parsed.
//
//   flags::FlagSet fs("get");
//   std::string name;
//   bool all = false;
//   fs.StringVar(&name, "name", "", "Resource name.");
//   fs.BoolVar(&all, {"all", 'a'}, false, "List everything.");
//   Status s = fs.Parse(args);           // fs.Args() are the positional arguments
//
// A set holds shared Flag objects: AddFlagSet adds the very flags of another set (those
// whose names it lacks), so the first definition of a name wins and a flag's changed
// state is seen through every set that holds it.
//
// Names are compared after the set's normaliser (none by default), both when flags are
// added and when a name is looked up or given on the command line; installing a
// normaliser re-keys the flags already there. Visits go in name order unless sorting
// is switched off, then in definition order.
//
// Command lines: "--name=value", "--name value", "--bool", "--bool=false", "-n value",
// "-nvalue", "-n=value", clusters of shorthands ("-abc", "-abn value"); "--" ends the
// flags; "-" alone is a positional argument; positionals may stand between flags unless
// interspersing is switched off. Errors:
//   unknown flag: --x                       unknown shorthand flag: 'x' in -xy
//   flag needs an argument: --name          flag needs an argument: 'n' in -n
//   bad flag syntax: ---x
//   invalid argument "v" for "-n, --name" flag: <the value's error>
//   invalid argument for "-n, --name" flag: the value is not valid UTF-8   (or holds a NUL
//     byte; any flag, before its value reads the text, which is not shown)
//   invalid positional argument 2: the value is not valid UTF-8
// An error shows a word of the command line or a value as Excerpt does (one short line,
// else the start of its first line), never the value of a secret flag, and never a word
// that the set's secret-positional rule names (`SetSecretPositional`), and names a flag
// by the name help shows for it (Flag::ShownName).
// "--help" or "-h" on a set that defines neither gives an error of kind HelpRequested.
#ifndef QUORIX_CLI_FLAGS_FLAG_SET_H_
#define QUORIX_CLI_FLAGS_FLAG_SET_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "cli/flags/builtin_values.h"
#include "cli/flags/flag.h"
#include "cli/flags/text.h"

namespace quorix::cli::flags {

/// The kind of the error that Parse returns for "--help" or "-h" when the set does not
/// define them: the caller shows help instead of failing.
struct HelpRequested : ErrorKind {};

/// A flag's long name and optional shorthand: "name" or {"name", 'n'}.
struct FlagName {
  template <size_t N>
  FlagName(const char (&n)[N]) : name(n) {}    // NOLINT: implicit
  FlagName(Text n) : name(std::move(n)) {}     // NOLINT: implicit
  FlagName(const std::string& n) : name(n) {}  // NOLINT: implicit
  FlagName(std::string_view n) : name(n) {}    // NOLINT: implicit
  FlagName(Text n, char s) : name(std::move(n)), shorthand(s) {}

  Text name;
  char shorthand = 0;
};

/// Maps a flag name to the name under which it is stored and looked up.
using NormalizeFunc = std::function<std::string(std::string_view name)>;

/// Names the positional argument that follows the positional arguments `before` when it
/// holds a secret ("the value of \"private-key\""), and gives "" for any other.
using SecretPositional = std::function<std::string(std::span<const std::string> before)>;

/// A set of flags; see the file comment.
class FlagSet {
 public:
  explicit FlagSet(Text name = {});
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;
  // Moved whole: a set built by a function (a command's view of its flags) is handed back.
  FlagSet(FlagSet&&) = default;
  FlagSet& operator=(FlagSet&&) = default;

  /// The set's name (for messages; often the command's name).
  std::string_view Name() const { return name_; }

  // ---- Defining flags. Each definer sets the variable to `value`, records the default
  // text and returns the new flag. Defining a name (or shorthand) twice in one set is a
  // programming error that stops the program with exit status 2.

  Flag& BoolVar(bool* p, FlagName name, bool value, Text usage);
  Flag& StringVar(std::string* p, FlagName name, std::string_view value, Text usage);
  Flag& IntVar(int* p, FlagName name, int value, Text usage);
  Flag& Int32Var(int32_t* p, FlagName name, int32_t value, Text usage);
  Flag& Int64Var(int64_t* p, FlagName name, int64_t value, Text usage);
  Flag& UintVar(unsigned* p, FlagName name, unsigned value, Text usage);
  Flag& Uint32Var(uint32_t* p, FlagName name, uint32_t value, Text usage);
  Flag& Uint64Var(uint64_t* p, FlagName name, uint64_t value, Text usage);
  Flag& Float32Var(float* p, FlagName name, float value, Text usage);
  Flag& Float64Var(double* p, FlagName name, double value, Text usage);
  Flag& DurationVar(std::chrono::nanoseconds* p, FlagName name, std::chrono::nanoseconds value,
                    Text usage);
  Flag& StringSliceVar(std::vector<std::string>* p, FlagName name, std::vector<std::string> value,
                       Text usage);
  Flag& StringArrayVar(std::vector<std::string>* p, FlagName name, std::vector<std::string> value,
                       Text usage);
  Flag& Int32SliceVar(std::vector<int32_t>* p, FlagName name, std::vector<int32_t> value,
                      Text usage);
  Flag& Int64SliceVar(std::vector<int64_t>* p, FlagName name, std::vector<int64_t> value,
                      Text usage);
  Flag& StringToStringVar(std::map<std::string, std::string>* p, FlagName name,
                          std::map<std::string, std::string> value, Text usage);
  Flag& BytesBase64Var(std::string* p, FlagName name, std::string_view value, Text usage);

  /// A flag over a value of the caller's own kind, owned by the flag.
  Flag& Var(std::unique_ptr<Value> value, FlagName name, Text usage);
  /// A flag over a value that the caller keeps alive as long as the flag.
  Flag& VarRef(Value& value, FlagName name, Text usage);

  /// Adds a flag made elsewhere; a name already present stops the program (see above).
  Flag& AddFlag(std::shared_ptr<Flag> flag);
  /// Adds `flag` unless the set holds its name already; returns whether it was added.
  bool AddFlagIfAbsent(std::shared_ptr<Flag> flag);
  /// Adds every flag of `other` whose name this set lacks, in `other`'s definition order;
  /// with `added`, appends each one added there.
  void AddFlagSet(const FlagSet& other, std::vector<std::shared_ptr<Flag>>* added = nullptr);
  /// Removes `flag` from the set (not from other sets that hold it); whether it was there.
  bool Remove(const Flag* flag);

  // ---- Finding flags.

  /// The flag of that (normalised) name, or null.
  Flag* Lookup(std::string_view name) const;
  /// The shared handle of the flag of that name, or null.
  std::shared_ptr<Flag> LookupShared(std::string_view name) const;
  /// The flag with that shorthand, or null.
  Flag* ShorthandLookup(char shorthand) const;
  /// Whether the flag of that name exists and was changed.
  bool Changed(std::string_view name) const;
  /// Number of flags.
  size_t Size() const { return flags_.size(); }
  /// Whether the set holds any flag; any flag that is not hidden.
  bool HasFlags() const { return !flags_.empty(); }
  bool HasAvailableFlags() const;

  /// The flags in definition order, as shared handles.
  std::span<const std::shared_ptr<Flag>> Shared() const { return flags_; }
  /// The flags in visiting order (by name, or in definition order when sorting is off).
  std::span<Flag* const> Ordered() const;
  /// Calls `fn` for every flag, in visiting order. `fn` must not add flags to this set.
  template <typename F>
  void VisitAll(F&& fn) const {
    for (Flag* f : Ordered()) fn(*f);
  }
  /// Calls `fn` for every changed flag, in visiting order.
  template <typename F>
  void Visit(F&& fn) const {
    for (Flag* f : Ordered()) {
      if (f->Changed()) fn(*f);
    }
  }

  // ---- Changing flags.

  /// Sets the flag's value from text and marks it changed, as the command line would.
  /// Errors: "no such flag -%s" and the invalid-argument error of parsing.
  Status Set(std::string_view name, std::string_view value);
  /// Sets annotation `key` of the named flag. Error: "no such flag -%s".
  Status SetAnnotation(std::string_view name, std::string_view key,
                       std::vector<std::string> values);
  /// Hides the named flag from help and completion.
  Status MarkHidden(std::string_view name);
  /// Marks the named flag deprecated (and hidden); using it prints
  /// "Flag --<name> has been deprecated, <message>". The message must not be empty.
  Status MarkDeprecated(std::string_view name, Text message);
  /// Marks the shorthand deprecated; using it prints
  /// "Flag shorthand -<s> has been deprecated, <message>".
  Status MarkShorthandDeprecated(std::string_view name, Text message);

  // ---- Settings.

  /// Name order (the default) or definition order for visits and help.
  void SetSortFlags(bool sort);
  bool SortFlags() const { return sort_flags_; }
  /// Whether positional arguments may stand between flags (the default) or end them.
  void SetInterspersed(bool interspersed) { interspersed_ = interspersed; }
  bool Interspersed() const { return interspersed_; }
  /// Installs a name normaliser and re-keys the flags already defined.
  void SetNormalizeFunc(NormalizeFunc normalize);
  const NormalizeFunc& GetNormalizeFunc() const { return normalize_; }
  /// With true, unknown flags are skipped instead of failing the parse.
  void SetAllowUnknownFlags(bool allow) { allow_unknown_flags_ = allow; }
  /// Which positional arguments hold secrets: a word in such a place that begins with "-"
  /// and cannot be read as flags fails with an error that names the place and shows
  /// nothing of the word. None by default.
  void SetSecretPositional(SecretPositional rule) { secret_positional_ = std::move(rule); }
  /// Where deprecation notes go while parsing (standard error when null).
  void SetOutput(std::ostream* out) { output_ = out; }
  std::ostream& Output() const;

  // ---- Parsing.

  /// Parses a command line (without the program or command name); see the file comment.
  Status Parse(std::span<const std::string> args);
  /// Whether Parse has run.
  bool Parsed() const { return parsed_; }
  /// The positional arguments of the last Parse.
  std::span<const std::string> Args() const { return args_; }
  /// Number of positional arguments before "--", or -1 when there was none.
  int ArgsLenAtDash() const { return args_len_at_dash_; }

  // ---- Typed reads by name. Errors: "flag accessed but not defined: %s" and
  // "trying to get %s value of flag of type %s".

  Result<bool> GetBool(std::string_view name) const;
  Result<std::string> GetString(std::string_view name) const;
  Result<int64_t> GetInt64(std::string_view name) const;
  Result<uint64_t> GetUint64(std::string_view name) const;
  Result<std::vector<std::string>> GetStringSlice(std::string_view name) const;
  Result<std::chrono::nanoseconds> GetDuration(std::string_view name) const;

  // ---- Help.

  /// The usage lines of the visible flags, aligned:
  /// "  -n, --name string   Resource name. (default "x")"; a usage text with a
  /// `backquoted` word names the value by that word.
  std::string FlagUsages() const;

  /// Whether a default text counts as the zero value of its type (help omits it).
  static bool IsZeroDefault(const Flag& flag);

  /// The name by which help shows a flag's value, and the usage with backquotes removed.
  static std::pair<std::string, std::string> UnquoteUsage(const Flag& flag);

 private:
  template <typename V, typename... A>
  Flag& Define(FlagName name, Text usage, A&&... args);
  std::string Normalize(std::string_view name) const;
  /// The key under which flag i is stored: its normalised name.
  std::string_view Key(size_t i) const {
    return keys_.empty() ? flags_[i]->Name() : std::string_view(keys_[i]);
  }
  /// The position of the flag stored under `key` (whose hash is `hash`), or -1.
  ptrdiff_t Find(std::string_view key) const;
  ptrdiff_t Find(std::string_view key, size_t hash) const;
  /// `name_hash`, when given, is the hash of the flag's name (a set's own key hash where it
  /// has no normaliser).
  bool Insert(std::shared_ptr<Flag> flag, bool fail_if_present, const size_t* name_hash = nullptr);
  Status SetFlag(Flag& flag, std::string_view value);
  /// Refuses a positional argument that cannot be passed on whole (base/text_fault.h).
  Status CheckArgs() const;
  Status ParseLong(std::string_view arg, std::span<const std::string>& rest);
  Status ParseShort(std::string_view arg, std::span<const std::string>& rest);
  // `e`, or the error that names the place of a secret when the word that failed is one.
  std::unexpected<Error> SecretPlaceError(Error e) const;

  Text name_;
  std::vector<std::shared_ptr<Flag>> flags_;  // definition order
  std::vector<std::string> keys_;  // normalised names, parallel to flags_, only with a normaliser
  std::vector<size_t> hashes_;     // hashes of the keys, parallel to flags_, to skip most compares
  // Key → position in flags_, built once a set grows beyond a few dozen flags.
  mutable std::unique_ptr<std::unordered_map<std::string, size_t>> index_;
  mutable std::vector<Flag*> ordered_;  // visiting order, rebuilt after changes
  mutable bool ordered_valid_ = false;
  NormalizeFunc normalize_;
  SecretPositional secret_positional_;
  std::ostream* output_ = nullptr;
  std::vector<std::string> args_;
  int args_len_at_dash_ = -1;
  bool sort_flags_ = true;
  bool interspersed_ = true;
  bool allow_unknown_flags_ = false;
  bool parsed_ = false;
};

/// Stops the program during start-up: prints `message` to standard error and exits with
/// status 2. For consistency checks of the built-in command tree only.
[[noreturn]] void FatalDefinitionError(std::string_view message);

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_FLAG_SET_H_
