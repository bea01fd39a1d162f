// Helpers of the tests of the generated commands: the commands of a built tree found by
// their path, their flags compared with golden rows or written as the text of a golden
// file, and the request-flag block of their old help.
//
//   Command& get = quorix::testing::FindCommand(*v1, {"disk", "get"});
//   quorix::testing::ExpectFlags(get, {{"id", "string", "", {{"field_mask", {"id"}}}}});
//   EXPECT_EQ(quorix::testing::HelpBlock(get), "  --id <value> (string)\n");
//   const std::string flags = quorix::testing::FlagsText(get);
//   EXPECT_EQ(flags, quorix::testing::Golden(dir, "disk-get.flags.txt", flags));
#ifndef QUORIX_TESTS_COMMANDGOLDEN_COMMAND_GOLDEN_H_
#define QUORIX_TESTS_COMMANDGOLDEN_COMMAND_GOLDEN_H_

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "cli/flags/flag.h"

namespace quorix::testing {

/// A flag's annotations, key to values.
using FlagAnnotationMap = std::map<std::string, std::vector<std::string>>;

/// One flag as a golden row gives it: name, kind, default and annotations; the usage text
/// when the row gives it, and the shorthand when it gives one ('i' for --interactive and
/// none for every other flag otherwise).
struct FlagRow {
  FlagRow(std::string name, std::string type, std::string def, FlagAnnotationMap annotations);
  FlagRow(std::string name, std::string type, std::string def, std::string usage,
          FlagAnnotationMap annotations);
  FlagRow(std::string name, std::string type, std::string def, char shorthand, std::string usage,
          FlagAnnotationMap annotations);

  std::string name;
  std::string type;
  std::string def;
  FlagAnnotationMap annotations;
  std::optional<std::string> usage;  ///< unset: not compared
  std::optional<char> shorthand;     ///< unset: 'i' for --interactive, none otherwise
};

/// The command at `path` below `root`, or null when a word names no subcommand.
cli::Command* LookupCommand(cli::Command& root, const std::vector<std::string>& path);
/// The command at `path` below `root`; a test failure, and `root`, when there is none.
cli::Command& FindCommand(cli::Command& root, const std::vector<std::string>& path);

/// A test over a built command tree: its SetUp builds `v1_` (a version group).
class CommandTreeTest : public ::testing::Test {
 protected:
  /// The command at `path` below `v1_` (a test failure, and `v1_`, when there is none).
  cli::Command& Find(const std::vector<std::string>& path);
  /// The names of `group`'s subcommands, in their order.
  static std::vector<std::string> Names(cli::Command& group);

  std::unique_ptr<cli::Command> v1_;
};

/// Expects `cmd` to accept `max` positional arguments and to refuse one more with
/// "accepts at most `max` arg(s), received `max`+1".
void ExpectAtMostArgs(cli::Command& cmd, int max);

/// The names of `group`'s subcommands, in their order.
std::vector<std::string> CommandNames(cli::Command& group);
/// The names of `cmd`'s flags, in their order (building them).
std::vector<std::string> FlagNames(cli::Command& cmd);
/// The annotations of `cmd`'s flag `flag` (none when there is no such flag).
FlagAnnotationMap FlagAnnotations(cli::Command& cmd, std::string_view flag);
/// The values of annotation `key` of `cmd`'s flag `flag`; a test failure when there is no
/// such flag.
std::vector<std::string> FlagAnnotation(cli::Command& cmd, std::string_view flag,
                                        std::string_view key);
/// The names of `cmd`'s flags that carry annotation `key` with a value, in flag order.
std::vector<std::string> FlagsWith(cli::Command& cmd, std::string_view key);

/// Expects `cmd`'s flags to be `rows`, in that order, each with the row's kind, default,
/// shorthand, usage (where the row gives one) and annotations. `fold`, when given, may
/// replace annotation values before they are compared (after checking them apart).
void ExpectFlags(cli::Command& cmd, const std::vector<FlagRow>& rows,
                 const std::function<void(FlagAnnotationMap&)>& fold = nullptr);

/// `cmd`'s flags as the golden files testdata/<group>-<command>.flags.txt hold them: a
/// paragraph a flag, in their order, with its shorthand, name, kind and default, then one
/// line a value of each annotation (by key; a key alone when it has no values):
///
///   -i, --interactive (bool) default "false"
///   --parent-id (string) default ""
///     field_mask: parent_id
///     generated_from_proto: true
///
/// `fold`, when given, may replace annotation values before they are written.
std::string FlagsText(cli::Command& cmd,
                      const std::function<void(FlagAnnotationMap&)>& fold = nullptr);

/// The request-flag block of `cmd`'s old-help template: what stands between the local
/// flags and the global ones ("" when the template has no such block). Builds the flags.
std::string HelpBlock(cli::Command& cmd);

/// Everything a generated method command shows, as its golden file
/// testdata/<group>-<command>.txt holds it: use line, Short, Long, the most positional
/// arguments it takes (of up to three), Example, flags (`FlagsText`), annotation keys and
/// values (the request schema and the old-help template by key alone), the request schema,
/// and the old-help block.
std::string DescribeMethodCommand(cli::Command& cmd);

/// Expects `DescribeMethodCommand(cmd)` to be the golden file `name` in `dir` (a failure
/// when there is none).
void ExpectDescriptionGolden(cli::Command& cmd, const std::string& dir, const std::string& name);

/// Expects `cmd`'s annotation keys to be those of every generated method command, in their
/// order.
void ExpectMethodAnnotationKeys(cli::Command& cmd);

/// `ExpectDescriptionGolden(cmd, dir, name)` and `ExpectMethodAnnotationKeys(cmd)`.
void ExpectMethodGolden(cli::Command& cmd, const std::string& dir, const std::string& name);

/// The edit and operation commands of `group` below `root`, as the golden files
/// testdata/<group>-edit-and-operations.txt hold them: for edit, edit-by-name, operation and
/// its get, list and wait, the path, use line, Short, annotations, flags and flag usages
/// ("== (no <name>)" for a command the group does not have). An empty `group` names `root`
/// itself (a version group that holds a service's commands directly).
std::string DescribeEditAndOperationCommands(cli::Command& root, const std::string& group);

/// Expects `DescribeEditAndOperationCommands(root, group)` to be the golden file `name` in
/// `dir` (a failure when there is none).
void ExpectEditAndOperationsGolden(cli::Command& root, const std::string& group,
                                   const std::string& dir, const std::string& name);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_COMMANDGOLDEN_COMMAND_GOLDEN_H_
