// Command: one node of the command tree, as the tree defines it: names, texts, flags,
// children, the steps a run of it takes and the hooks of its help. The types of those steps
// and hooks are command_hooks.h; the list of a command's children, command_tree.h. How a
// line reaches a command is the walk (walk.h); how a run goes, the execution (execute.h).
//
//   auto get = std::make_unique<Command>("get [id]");
//   get->SetShort("Get a disk.");
//   get->SetArgsValidator(MaximumNArgs(1));
//   get->Flags().StringVar(&opts.name, "name", "", "Disk name.");
//   get->SetRun([&](CommandRun& run, Args args) { return RunGet(run, args, opts); });
//   disk.AddCommand(std::move(get));
//   root.AddDefaultCommands();            // the tree is whole
//   ExecuteResult r = ExecuteLine(root, ResolveRun(root));   // execute.h: what ran, and its status
//
// A tree held as const is const: through a const command a reader reaches only const
// commands (its parent, its children, the child a word names, its root), and the walk's
// record names the commands it read as const; who holds a command of the tree as one that may
// change gets one it named back as such (Owned). Only the builders change a tree.
//
// Names. A command's name is the first word of its use line; it is also found by its
// aliases. Children stand sorted by name from the moment they are added (unless sorting is
// switched off for the process while they are added). Commands are owned by their parent;
// they can be added, removed and moved between parents while the tree is assembled, which
// ends with AddDefaultCommands (help, completion and the completion request); no run adds
// or removes one.
//
// Flags. Each command has its own flags (Flags()) and persistent flags (PersistentFlags())
// that its descendants inherit; the help flag is one of them, the root's (flag_scope.h). A
// run parses into a set of its own, the flags in scope (FlagsInScope: the nearest definition
// of a name winning), which its steps read as their run's (CommandRun::RunFlags,
// command_run.h; a step is handed its run, not its command): a new list of the very Flag
// objects the command's sets hold, none added. The parse writes the values into the
// variables bound at definition and the Changed marks on those Flag objects, so the
// command's sets show after a run what the run parsed; hence a tree runs one line
// (execute.h). A command may postpone
// defining its flags: AddFlagsBuilder callbacks run the first time the command's flags are
// needed (to run it, complete it or show its help), so a large tree is cheap to build.
// Likewise a command's children may be made when they are first asked for
// (SetChildrenBuilder), so a help or completion of one command of a large stored tree makes
// only the commands on its way and the lists it shows. These two are the parts a reader may
// make: what they make is what the reader would have found had they been made at once.
//
// Context and streams. A tree has the context it was made with (SetContext, TreeContext: a
// command's own, else its nearest ancestor's); a command that runs or is shown reads its run's
// (GetContext, line_run.h), which the run starts from the root's (or the command's own, when
// it was made with one), and asked with no run of it in progress stops the program. Input,
// output and error streams come from the nearest ancestor that sets them, else the
// process's standard streams.
#ifndef QUORIX_CLI_CORE_COMMAND_H_
#define QUORIX_CLI_CORE_COMMAND_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command_hooks.h"
#include "cli/core/command_tree.h"
#include "cli/core/context.h"
#include "cli/core/resolved_line.h"
#include "cli/flags/flag_set.h"
#include "cli/flags/text.h"

namespace quorix::cli {

class Command;
class LineRun;

/// Command annotations: key → one text, in the order the keys were first set. Keys are
/// interned; values are borrowed when they are literals (see Text).
class CommandAnnotations {
 public:
  struct Entry {
    std::string_view key;
    Text value;
  };
  /// The value of `key`, or nothing when absent.
  std::optional<std::string_view> Get(std::string_view key) const;
  /// Sets `key` to `value`.
  void Set(std::string_view key, Text value);
  /// Removes `key`; whether it was there.
  bool Remove(std::string_view key);
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

/// The shell-completion settings of a root command.
struct CompletionOptions {
  /// No `completion` command is added.
  bool disable_default_cmd = false;
  /// The `completion` subcommands get no --no-descriptions flag.
  bool disable_no_desc_flag = false;
  /// The generated scripts ask for completions without descriptions.
  bool disable_descriptions = false;
  /// The `completion` command is added but hidden.
  bool hidden_default_cmd = false;
};

/// A titled group of commands in help.
struct CommandGroup {
  std::string id;
  std::string title;
};

/// Annotation of a flag that MarkFlagRequired set: ["true"].
inline constexpr std::string_view kRequiredFlagAnnotation = "cli_required_flag";
/// Annotations of flags in groups: the group's flag names joined by " ", one value a group.
inline constexpr std::string_view kMutuallyExclusiveAnnotation = "cli_mutually_exclusive";
inline constexpr std::string_view kRequiredTogetherAnnotation = "cli_required_together";
inline constexpr std::string_view kOneRequiredAnnotation = "cli_one_required";
/// Command annotation: the name that CommandPath shows for a root instead of its name.
inline constexpr std::string_view kDisplayNameAnnotation = "cli_display_name";

/// One node of the command tree; see the file comment.
class Command {
 public:
  /// A command with the given use line ("get [id]"; the first word is the name).
  explicit Command(Text use);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  // ---- Texts.

  /// The use line, as the command was made with it; its first word is the command's name.
  std::string_view Use() const { return use_; }
  /// The first word of the use line.
  std::string_view Name() const;
  /// The root's display name when set (kDisplayNameAnnotation), else the name.
  std::string_view DisplayName() const;
  /// Other names that find the command.
  const std::vector<std::string>& Aliases() const { return aliases_; }
  void SetAliases(std::vector<std::string> aliases) { aliases_ = std::move(aliases); }
  bool HasAlias(std::string_view name) const;
  /// "name, alias1, alias2".
  std::string NameAndAliases() const;
  /// Words for which an unknown-command error suggests this command.
  const std::vector<std::string>& SuggestFor() const { return suggest_for_; }
  void SetSuggestFor(std::vector<std::string> words) { suggest_for_ = std::move(words); }
  std::string_view Short() const { return short_; }
  void SetShort(Text text) { short_ = std::move(text); }
  std::string_view Long() const { return long_; }
  void SetLong(Text text) { long_ = std::move(text); }
  std::string_view Example() const { return example_; }
  void SetExample(Text text) { example_ = std::move(text); }
  /// The help group of the command among its siblings (one of the parent's Groups()).
  std::string_view GroupID() const { return group_id_; }
  void SetGroupID(Text id) { group_id_ = std::move(id); }
  /// The groups under which help lists this command's children.
  const std::vector<CommandGroup>& Groups() const { return groups_; }
  void AddGroup(CommandGroup group) { groups_.push_back(std::move(group)); }
  bool ContainsGroup(std::string_view id) const;
  /// Non-empty for a deprecated command: running it prints
  /// `Command "<name>" is deprecated, <text>`.
  std::string_view Deprecated() const { return deprecated_; }
  void SetDeprecated(Text text) { deprecated_ = std::move(text); }
  /// A version text (data for documentation; no flag shows it).
  std::string_view Version() const { return version_; }
  void SetVersion(Text text) { version_ = std::move(text); }
  /// Extra shell code that a bash completion script may carry for this command.
  std::string_view BashCompletionFunction() const { return bash_completion_function_; }
  void SetBashCompletionFunction(Text text) { bash_completion_function_ = std::move(text); }
  /// Hidden commands run but are not listed in help or completion.
  bool Hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // ---- Annotations.

  /// The value of annotation `key`, or nothing when absent (an empty value is present).
  std::optional<std::string_view> Annotation(std::string_view key) const;
  /// Sets annotation `key`, creating the map when the command has none.
  void SetAnnotation(std::string_view key, Text value);
  /// Removes annotation `key`.
  void RemoveAnnotation(std::string_view key);
  /// Whether the command has an annotation map at all.
  bool HasAnnotations() const { return annotations_ != nullptr; }
  /// All annotations (empty when none).
  const CommandAnnotations& Annotations() const;
  /// Replaces all annotations.
  void SetAnnotations(CommandAnnotations annotations);

  // ---- Positional arguments.

  /// The positional-argument check; null accepts anything on a command without
  /// children and only known subcommands on a root with children.
  const PositionalArgs& ArgsValidator() const { return args_validator_; }
  void SetArgsValidator(PositionalArgs validator) { args_validator_ = std::move(validator); }
  /// Runs the check on `args`.
  Status ValidateArgs(Args args) const;
  /// Whether the check takes one positional word: help names an ID argument only then.
  /// Asked of the check, unless set: the command table records the answer, its checks
  /// being stand-ins that ask for the live tree.
  bool TakesAWord() const;
  void SetTakesAWord(bool takes) { takes_a_word_ = takes; }
  /// Completions for the first positional argument.
  const std::vector<std::string>& ValidArgs() const { return valid_args_; }
  void SetValidArgs(std::vector<std::string> args) { valid_args_ = std::move(args); }
  /// Completion of positional arguments by a function.
  const CompletionFunc& ValidArgsFunction() const { return valid_args_function_; }
  void SetValidArgsFunction(CompletionFunc fn) { valid_args_function_ = std::move(fn); }

  // ---- Run steps.

  const RunFunc& PersistentPreRun() const { return persistent_pre_run_; }
  void SetPersistentPreRun(RunFunc fn) { persistent_pre_run_ = std::move(fn); }
  const RunFunc& PreRun() const { return pre_run_; }
  void SetPreRun(RunFunc fn) { pre_run_ = std::move(fn); }
  const RunFunc& Run() const { return run_; }
  void SetRun(RunFunc fn) { run_ = std::move(fn); }
  const RunFunc& PostRun() const { return post_run_; }
  void SetPostRun(RunFunc fn) { post_run_ = std::move(fn); }
  const RunFunc& PersistentPostRun() const { return persistent_post_run_; }
  void SetPersistentPostRun(RunFunc fn) { persistent_post_run_ = std::move(fn); }
  /// Whether the command has a run function (else running it shows its help).
  bool Runnable() const { return static_cast<bool>(run_); }
  /// Called with the command to run and its run's context once its flags are parsed
  /// (whether they parsed or not), before help, checks and run steps: what the flags decide
  /// for the whole run is decided there, and returned as the run's context, which the steps
  /// read and the caller gets back when the run ends; the tree's own context stays as it was
  /// made. The root's is called, for every command of its tree.
  using FlagsParsedFunc = std::function<Context(const Command& cmd, const Context& run)>;
  void SetFlagsParsed(FlagsParsedFunc fn) { flags_parsed_ = std::move(fn); }

  // ---- Switches.

  /// The framework prints no "Error: ..." line for this command (or, on the root, for any).
  bool SilenceErrors() const { return silence_errors_; }
  void SetSilenceErrors(bool on) { silence_errors_ = on; }
  /// The framework prints no usage after an error.
  bool SilenceUsage() const { return silence_usage_; }
  void SetSilenceUsage(bool on) { silence_usage_ = on; }
  /// Every word after the command, flags included, reaches the run function unparsed.
  bool DisableFlagParsing() const { return disable_flag_parsing_; }
  void SetDisableFlagParsing(bool on) { disable_flag_parsing_ = on; }
  /// On the root: parse the flags of each command on the way to the one that runs.
  bool TraverseChildren() const { return traverse_children_; }
  void SetTraverseChildren(bool on) { traverse_children_ = on; }
  /// The use line shows no "[flags]".
  bool DisableFlagsInUseLine() const { return disable_flags_in_use_line_; }
  void SetDisableFlagsInUseLine(bool on) { disable_flags_in_use_line_ = on; }
  /// Unknown-command errors carry no suggestions.
  bool DisableSuggestions() const { return disable_suggestions_; }
  void SetDisableSuggestions(bool on) { disable_suggestions_ = on; }
  /// The largest edit distance at which a command is suggested (2 when not set).
  int SuggestionsMinimumDistance() const { return suggestions_minimum_distance_; }
  void SetSuggestionsMinimumDistance(int d) { suggestions_minimum_distance_ = d; }
  /// Generated documentation gets no "auto generated" line.
  bool DisableAutoGenTag() const { return disable_auto_gen_tag_; }
  void SetDisableAutoGenTag(bool on) { disable_auto_gen_tag_ = on; }
  /// Unknown flags are skipped instead of failing the parse.
  bool AllowUnknownFlags() const { return allow_unknown_flags_; }
  void SetAllowUnknownFlags(bool on) { allow_unknown_flags_ = on; }
  /// Which positional arguments hold secrets, so that a flag error never shows one
  /// (flags::FlagSet::SetSecretPositional); none when not set.
  void SetSecretPositional(flags::SecretPositional rule) { secret_positional_ = std::move(rule); }
  /// The shell-completion settings (read on the root).
  const CompletionOptions& GetCompletionOptions() const { return completion_options_; }
  void SetCompletionOptions(CompletionOptions options) { completion_options_ = options; }

  // ---- The tree.

  /// Adds `child` (detached from any parent it has) and returns it.
  Command& AddCommand(std::unique_ptr<Command> child);
  /// Adds several children in one step.
  void AddCommands(std::vector<std::unique_ptr<Command>> children);
  /// Detaches `child` and hands it back; null when it is not a child of this command.
  std::unique_ptr<Command> RemoveCommand(Command* child);
  /// Detaches and hands back all children, in listing order.
  std::vector<std::unique_ptr<Command>> TakeCommands();
  /// The children, sorted by name unless sorting is off (made first when still to be made);
  /// const ones through a const command.
  ChildList<Command> Commands();
  ChildList<const Command> Commands() const;
  /// The child that `word` names, by name or alias, as a command line's search finds it:
  /// the first in listing order; null for none.
  Command* ChildNamed(std::string_view word);
  const Command* ChildNamed(std::string_view word) const;
  Command* Parent() { return parent_; }
  const Command* Parent() const { return parent_; }
  bool HasParent() const { return parent_ != nullptr; }
  /// The top of this command's tree.
  Command& Root();
  const Command& Root() const;
  /// `node`, a command of this tree that a reader named as const (the walk's record), as the
  /// tree holds it: who holds a command of a tree as one that may change holds the whole tree
  /// so. Null for null; a command of another tree stops the program.
  Command* Owned(const Command* node);
  bool HasSubCommands() const {
    return !made_.children.empty() || made_.children_builder != nullptr;
  }
  /// Sets the callback that adds the children the first time any of them is asked for
  /// (the children, a child added or removed); `builder` must add at least one.
  void SetChildrenBuilder(ChildrenBuilder builder) { made_.children_builder = std::move(builder); }
  /// Whether the children builder is still to run.
  bool ChildrenPending() const { return made_.children_builder != nullptr; }
  /// Not hidden, not deprecated, not the help command, and runnable or with available
  /// children.
  bool IsAvailableCommand() const;
  bool HasAvailableSubCommands() const;
  /// Names from the root down, separated by blanks ("quorix compute disk get").
  std::string CommandPath() const;
  /// The use line after the parent's path, with " [flags]" when the command has flags
  /// (unless DisableFlagsInUseLine).
  std::string UseLine() const;
  /// The use line after the parent's path as it is written.
  std::string UseLineWithoutFlags() const;

  // ---- Flags.

  /// The command's own flag set: the flags it defines that are not persistent.
  flags::FlagSet& Flags();
  const flags::FlagSet& Flags() const;
  /// The persistent flags this command defines.
  flags::FlagSet& PersistentFlags();
  const flags::FlagSet& PersistentFlags() const;
  // The sets that readers show: new sets of the very flags, made from the definitions as
  // FlagScope reads them, so that no reader changes a definition.
  /// All the flags a line of this command can name: its own, its persistent ones and those
  /// it inherits (the set a run parses into, in its order).
  flags::FlagSet FlagsInScope() const;
  /// The flags that are not inherited: own flags and own persistent flags.
  flags::FlagSet LocalFlags() const;
  /// The persistent flags of the ancestors, sorted by name (whatever Flags() says).
  flags::FlagSet InheritedFlags() const;
  /// Own flags that are not persistent.
  flags::FlagSet LocalNonPersistentFlags() const;
  /// Which flag a word of this command's line names, read without merging (flag_scope.h):
  /// the one rule that the walk, the unknown-flag check, completion and help ask.
  class FlagScope;
  bool HasAvailableFlags() const;
  bool HasAvailableLocalFlags() const;
  bool HasAvailableInheritedFlags() const;
  bool HasAvailablePersistentFlags() const;

  /// Adds a callback that defines flags when the command's flags are first needed (at
  /// once when they already were).
  void AddFlagsBuilder(FlagsBuilder builder);
  /// Whether the flags builders have run.
  bool FlagsBuilt() const { return made_.flags_built; }

  /// Marks a flag of Flags() (or PersistentFlags()) that a run must set. The run fails
  /// with `required flag(s) "a", "b" not set` after the pre-run steps.
  Status MarkFlagRequired(std::string_view name);
  Status MarkPersistentFlagRequired(std::string_view name);
  /// Flag groups, checked after the pre-run steps:
  /// "if any flags in the group [a b] are set none of the others can be; [a b] were all set",
  /// "if any flags in the group [a b] are set they must all be set; missing [b]",
  /// "at least one of the flags in the group [a b] is required".
  /// A name that is not a flag stops the program (a fault of the built-in tree).
  void MarkFlagsMutuallyExclusive(std::initializer_list<std::string_view> names);
  void MarkFlagsRequiredTogether(std::initializer_list<std::string_view> names);
  void MarkFlagsOneRequired(std::initializer_list<std::string_view> names);
  /// Checks the required flags, the flag groups, in RunFlags().
  Status ValidateRequiredFlags();
  Status ValidateFlagGroups();

  /// Registers the completion of a flag's values. Errors: "flag '<name>' does not exist",
  /// "RegisterFlagCompletionFunc: flag '<name>' already registered".
  Status RegisterFlagCompletionFunc(std::string_view name, CompletionFunc fn);
  /// The completion function of the named flag of Flags(), or null.
  const CompletionFunc* GetFlagCompletionFunc(std::string_view name);

  /// The flag-error function of the nearest command that has one (else the identity).
  FlagErrorFunc GetFlagErrorFunc() const;
  void SetFlagErrorFunc(FlagErrorFunc fn) { flag_error_func_ = std::move(fn); }
  /// Parses `args` into `set`, a set of FlagsInScope() (nothing when flag parsing is off);
  /// deprecation notes go to OutOrStderr().
  Status ParseFlags(Args args, flags::FlagSet& set) const;

  // ---- Help.

  /// The help function of the nearest command that has one, else the default.
  HelpFunc GetHelpFunc() const;
  void SetHelpFunc(HelpFunc fn) { help_func_ = std::move(fn); }
  /// Shows this command's help on OutOrStdout(), or on `out`.
  Status Help();
  Status Help(std::ostream& out);
  /// The usage function of the nearest command that has one, else the default.
  UsageFunc GetUsageFunc() const;
  void SetUsageFunc(UsageFunc fn) { usage_func_ = std::move(fn); }
  /// Prints the usage to OutOrStderr(); the usage as text.
  Status Usage() const;
  std::string UsageString() const;
  /// Templates for the help layer: the nearest command's, empty when none sets one.
  std::string_view HelpTemplate() const;
  void SetHelpTemplate(Text text) { help_template_ = std::move(text); }
  std::string_view UsageTemplate() const;
  void SetUsageTemplate(Text text) { usage_template_ = std::move(text); }
  /// Replaces the `help` command added to a root with children.
  void SetHelpCommand(std::unique_ptr<Command> help);
  /// The help command of this root, or null.
  Command* HelpCommand() { return help_command_; }
  const Command* HelpCommand() const { return help_command_; }
  /// Makes, once, the commands a root has beside the tree's own, as the last step of making
  /// the tree: the `help` and `completion` children of a root with children (unless the tree
  /// brings its own, or the completion options leave `completion` out), and the completion
  /// request command (`__complete`), which the root keeps beside its children, as the walk
  /// never looks for it: a request line names it (ResolveRun). A root run before it made
  /// them makes them before its first walk; no run adds or removes a command.
  void AddDefaultCommands();
  /// Whether this is the `help` or the `completion` child AddDefaultCommands made.
  bool IsDefaultCommand() const;
  /// The completion request command of this root once its default commands are made, else
  /// null. Its parent is the root, though it is none of the root's children.
  Command* CompleteRequest() { return complete_request_.get(); }
  const Command* CompleteRequest() const { return complete_request_.get(); }

  // ---- Streams.

  void SetOut(std::ostream* out) { out_ = out; }
  void SetErr(std::ostream* err) { err_ = err; }
  void SetIn(std::istream* in) { in_ = in; }
  /// The nearest set output stream, else standard output.
  std::ostream& OutOrStdout() const;
  /// The nearest set output stream, else standard error.
  std::ostream& OutOrStderr() const;
  /// The nearest set error stream, else standard error.
  std::ostream& ErrOrStderr() const;
  /// The nearest set input stream, else standard input.
  std::istream& InOrStdin() const;
  /// Prints to OutOrStderr(); to ErrOrStderr().
  void Print(std::string_view text) const;
  void Println(std::string_view text) const;
  void PrintErr(std::string_view text) const;
  void PrintErrln(std::string_view text) const;

  // ---- Context.

  /// The context of the command's run or showing in progress (line_run.h): what its steps
  /// and its help read. Asked of a command with none in progress, a fault of the program:
  /// it stops with a message, as no quiet default would tell a wrong answer from a right one.
  const Context& GetContext() const;
  /// The context the tree was made with: the command's own once set, else the nearest
  /// ancestor's, else the root's own (empty where the tree was made with none). What the tree's
  /// maker and the starter of a run read, and what every run of the tree starts from; never a
  /// run's.
  const Context& TreeContext() const;
  /// The context the command is made with, before its first run; no run sets one.
  void SetContext(Context ctx);

  // ---- Running.

  /// The line the root runs next (execute.h) in place of the process's command line: an
  /// input the caller sets, no answer of a run.
  void SetArgs(std::vector<std::string> args);

 private:
  friend class Execution;  // execute.cc: a run's steps
  friend class LineRun;
  friend LineRun* RunOf(const Command& cmd);

  // The innermost run of this command in progress on its tree, or null, and its context
  // (line_run.cc).
  LineRun* RunInProgress() const;
  const Context* RunContextInProgress() const;
  // The set the run in progress parsed this command's flags into (CommandRun::RunFlags), for
  // the checks of required flags and flag groups the execution makes between the steps.
  flags::FlagSet& FlagsOfRunInProgress() const;

  // A command's flags and children are made when first asked for, by a reader too: what
  // they make is what a reader finds, as if it had been made at once.
  void EnsureFlags() const;
  // `set` (made_.flags or made_.pflags), made when missing, once the flags are built.
  flags::FlagSet& MadeSet(std::unique_ptr<flags::FlagSet>& set) const;
  void EnsureChildren() const;
  // The ancestors' persistent flags, nearest first, in a new set keyed as Flags() keys names.
  flags::FlagSet ParentsPersistentFlags() const;
  // The flag named `name` that this command or an ancestor defines, found as a line names it.
  flags::Flag* DefinedInScope(std::string_view name);
  void MarkFlagsInGroup(std::string_view annotation, std::initializer_list<std::string_view> names);

  Text use_;
  Text short_;
  Text long_;
  Text example_;
  Text group_id_;
  Text deprecated_;
  Text version_;
  Text bash_completion_function_;
  Text help_template_;
  Text usage_template_;
  std::vector<std::string> aliases_;
  std::vector<std::string> suggest_for_;
  std::vector<CommandGroup> groups_;
  std::unique_ptr<CommandAnnotations> annotations_;  // null until the first annotation

  PositionalArgs args_validator_;
  std::optional<bool> takes_a_word_;
  std::vector<std::string> valid_args_;
  CompletionFunc valid_args_function_;
  FlagsParsedFunc flags_parsed_;
  RunFunc persistent_pre_run_;
  RunFunc pre_run_;
  RunFunc run_;
  RunFunc post_run_;
  RunFunc persistent_post_run_;
  HelpFunc help_func_;
  UsageFunc usage_func_;
  FlagErrorFunc flag_error_func_;
  flags::SecretPositional secret_positional_;

  // Built on first read: the parts of a command the tree makes the first time a reader asks
  // for them, its flags (AddFlagsBuilder) and its children (SetChildrenBuilder). The laziness
  // pays: a tree of 3,000 generated commands is made in 0.88 ms with its flags left to their
  // builders, against 8.7 ms made at once, and a help or completion line makes only the
  // commands on its way and the lists it shows. Readers hold the tree as const (help, the
  // walk, completion, the checks before a run); what a builder makes is what the reader would
  // have found had the part been made at once, so making it changes nothing a reader can tell.
  // The pending builders and what they make are the one `mutable` member of a command. Flag
  // sets, allocated when first asked for, hold the flags the command defines; a run's set
  // holds the same Flag objects, and so the values and marks its parse wrote
  // (CommandRun::RunFlags).
  struct FirstRead {
    std::unique_ptr<flags::FlagSet> flags;     // own flags
    std::unique_ptr<flags::FlagSet> pflags;    // own persistent flags
    std::vector<FlagsBuilder> flags_builders;  // pending until the flags are needed
    bool flags_built = false;
    bool building_flags = false;
    std::vector<std::unique_ptr<Command>> children;
    ChildrenBuilder children_builder;  // pending until a child is first needed
  };
  mutable FirstRead made_;
  // `cmd` as the tree owns it: the one place a command held as const is handed on as one that
  // may change, to its builders (EnsureFlags, EnsureChildren) and to who holds its tree so,
  // for a command the walk named as const (Owned). No command is ever made const.
  static Command& BuiltOnFirstRead(const Command& cmd);

  Command* parent_ = nullptr;
  Command* help_command_ = nullptr;        // a child of this command, or null
  Command* completion_command_ = nullptr;  // the default `completion` child, or null
  // The completion request command, made with the default commands; its parent is this root,
  // and it is no child, so that a root's children are the same for every line.
  std::unique_ptr<Command> complete_request_;
  bool defaults_added_ = false;

  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  std::istream* in_ = nullptr;
  // The context the command was made with; a run's is its LineRun's, never kept here.
  Context ctx_;
  bool has_ctx_ = false;
  // On the root: the innermost run or showing in progress on the tree (line_run.h), null
  // between them.
  LineRun* running_ = nullptr;
  // On the root: whether the tree has run its one line (execute.h).
  bool ran_a_line_ = false;
  // The line SetArgs gives the next run: an input the caller sets, no answer of a run.
  std::optional<std::vector<std::string>> args_;

  CompletionOptions completion_options_;
  int suggestions_minimum_distance_ = 0;
  bool hidden_ = false;
  bool silence_errors_ = false;
  bool silence_usage_ = false;
  bool disable_flag_parsing_ = false;
  bool traverse_children_ = false;
  bool disable_flags_in_use_line_ = false;
  bool disable_suggestions_ = false;
  bool disable_auto_gen_tag_ = false;
  bool allow_unknown_flags_ = false;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMMAND_H_
