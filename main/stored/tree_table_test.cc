// The command table against the live tree it was made from: for every command of the
// finished tree, the help page in both styles, the usage, the texts, the flags as help
// and completion see them, and the completions offered.
#include "main/stored/tree_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app/deps/testing/run_context.h"
#include "cli/core/completion.h"
#include "cli/core/completion_helpers.h"
#include "cli/core/execute.h"
#include "cli/core/line_run.h"
#include "cli/core/walk.h"
#include "main/entry.h"
#include "main/stored/table_answer.h"

namespace quorix::entry {
namespace {

using cli::Command;

// What a completion function offers, or "computed" for one only a run can answer.
std::string Offered(const cli::CompletionFunc* fn, Command& cmd) {
  if (fn == nullptr || !*fn) return "none";
  if (!cli::IsNoFileCompletions(*fn) && cli::FixedCompletionsOf(*fn) == nullptr &&
      !cli::IsFlagNameCompletions(*fn))
    return "computed";
  cli::Completions c = (*fn)(cmd, {}, "");
  std::string out = "[";
  for (const std::string& item : c.items) out += item + "|";
  return out + "]:" + std::to_string(c.directive);
}

std::string DescribeFlag(const cli::flags::Flag& f, Command& cmd) {
  std::ostringstream out;
  out << "--" << f.Name() << " -" << f.Shorthand() << " " << f.value().Type()
      << " def=" << f.DefValue() << " noopt=" << f.NoOptDefVal() << " hidden=" << f.Hidden()
      << " secret=" << f.Secret() << " dep=" << f.Deprecated()
      << " shdep=" << f.ShorthandDeprecated() << " usage=" << f.Usage() << "\n";
  for (const auto& a : f.Annotations()) {
    out << "  @" << a.key << ":";
    for (const std::string& v : *a.values) out << " " << v;
    out << "\n";
  }
  out << "  completes " << Offered(cli::FlagCompletionFuncOf(f), cmd) << "\n";
  return out.str();
}

// Everything of a command that help, errors and completion read, flags built.
std::string Describe(Command& cmd) {
  std::ostringstream out;
  out << cmd.CommandPath() << "\nuse=" << cmd.Use() << " aliases=" << cmd.NameAndAliases()
      << " hidden=" << cmd.Hidden() << " runnable=" << cmd.Runnable()
      << " available=" << cmd.IsAvailableCommand()
      << " no-flag-parsing=" << cmd.DisableFlagParsing() << " deprecated=" << cmd.Deprecated()
      << " group=" << cmd.GroupID() << "\nshort=" << cmd.Short() << "\nlong=" << cmd.Long()
      << "\nexample=" << cmd.Example() << "\nuse line=" << cmd.UseLine() << "\n";
  for (const std::string& a : cmd.ValidArgs()) out << "valid " << a << "\n";
  out << "arguments complete " << Offered(&cmd.ValidArgsFunction(), cmd) << "\n";
  cmd.LocalFlags().VisitAll([&](const cli::flags::Flag& f) { out << DescribeFlag(f, cmd); });
  out << "inherited:\n";
  cmd.InheritedFlags().VisitAll([&](const cli::flags::Flag& f) { out << DescribeFlag(f, cmd); });
  for (const auto& e : cmd.Annotations()) out << "@" << e.key << "=" << e.value.view() << "\n";
  return out.str();
}

std::string HelpOf(Command& cmd, std::ostringstream& sink, bool old_style) {
  if (old_style) {
    setenv("QUORIX_OLD_HELP", "1", 1);
  } else {
    unsetenv("QUORIX_OLD_HELP");
  }
  sink.str("");
  cli::LineRun shown(cmd, cmd.TreeContext());  // help is shown in a run of its command
  EXPECT_TRUE(cmd.Help());
  unsetenv("QUORIX_OLD_HELP");
  return sink.str();
}

std::vector<std::string> WordsOf(Command& cmd) {
  std::vector<std::string> words;
  for (Command* c = &cmd; c->HasParent(); c = c->Parent())
    words.insert(words.begin(), std::string(c->Name()));
  return words;
}

// The line a completion request of `words` (the last the word completed) walks, as
// ResolveRun (execute.h) makes it.
cli::ResolvedLine RequestLine(Command& root, std::vector<std::string> words) {
  const std::string completing = words.back();
  words.pop_back();
  cli::ResolvedLine line = Resolve(root, words);
  line.request = &root;
  line.request_word = cli::kShellCompRequestCmd;
  line.completing = completing;
  return line;
}

std::string CompletionsOf(Command& root, std::vector<std::string> words) {
  cli::CompletionResult r = cli::GetCompletions(root, words);
  std::string out = r.status ? "" : "error " + r.status.error().Message() + "\n";
  for (const std::string& item : r.completions.items) out += item + "\n";
  return out + ":" + std::to_string(r.completions.directive);
}

struct Trees {
  Command& live;
  Command& table;
  std::ostringstream& live_out;
  std::ostringstream& table_out;
  int compared = 0;
};

void Compare(Trees& t, Command& live, Command& table) {
  const std::string path = live.CommandPath();
  ASSERT_EQ(path, table.CommandPath());
  SCOPED_TRACE(path);
  // Before any flag is built: what listing a parent shows of its children.
  EXPECT_EQ(live.IsAvailableCommand(), table.IsAvailableCommand());
  EXPECT_EQ(HelpOf(live, t.live_out, false), HelpOf(table, t.table_out, false));
  EXPECT_EQ(HelpOf(live, t.live_out, true), HelpOf(table, t.table_out, true));
  EXPECT_EQ(live.UsageString(), table.UsageString());
  EXPECT_EQ(Describe(live), Describe(table));
  if (Offered(&live.ValidArgsFunction(), live) != "computed") {
    std::vector<std::string> words = WordsOf(live);
    // The table answers these requests itself, as the live tree does.
    words.emplace_back("");
    EXPECT_TRUE(TableAnswers(RequestLine(t.table, words)));
    EXPECT_EQ(CompletionsOf(t.live, words), CompletionsOf(t.table, words));
    words.back() = "--";
    EXPECT_TRUE(TableAnswers(RequestLine(t.table, words)));
    EXPECT_EQ(CompletionsOf(t.live, words), CompletionsOf(t.table, words));
  }
  ++t.compared;
  const auto& a = live.Commands();
  const auto& b = table.Commands();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) Compare(t, *a[i], *b[i]);
}

TEST(TreeTableTest, EveryCommandShowsWhatTheLiveTreeShows) {
  const TreeTable& table = ProgramTreeTable();
  ASSERT_FALSE(table.empty());
  std::unique_ptr<Command> live = BuildProgramTree();
  std::unique_ptr<Command> from_table = BuildTableTree(table);
  std::ostringstream live_out, table_out;
  live->SetOut(&live_out);
  live->SetErr(&live_out);
  from_table->SetOut(&table_out);
  from_table->SetErr(&table_out);
  Trees t{*live, *from_table, live_out, table_out};
  const auto& a = live->Commands();
  const auto& b = from_table->Commands();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) Compare(t, *a[i], *b[i]);
  EXPECT_EQ(HelpOf(*live, live_out, false), HelpOf(*from_table, table_out, false));
  // The whole tree: every package's commands and the hand-written ones.
  EXPECT_GT(t.compared, 1000);
  RecordProperty("commands", t.compared);
  static_cast<void>(live.release());
  static_cast<void>(from_table.release());
}

// Every command's own and persistent flags, then its children's.
void CheckHelpFlag(Command& cmd, const cli::flags::Flag* help, int* checked) {
  SCOPED_TRACE(cmd.CommandPath());
  for (cli::flags::FlagSet* fs : {&cmd.Flags(), &cmd.PersistentFlags()}) {
    const cli::flags::Flag* named = fs->Lookup("help");
    const cli::flags::Flag* lettered = fs->ShorthandLookup('h');
    EXPECT_TRUE(named == nullptr || named == help);
    EXPECT_TRUE(lettered == nullptr || lettered == help);
  }
  EXPECT_EQ(cmd.InheritedFlags().Lookup("help"), help);
  ++*checked;
  for (const auto& child : cmd.Commands()) CheckHelpFlag(*child, help, checked);
}

// The entry writes the stored page of "<command words> --help" (or "-h") before any flag
// set is made, which is the page the run would print only while every command's "--help"
// and "-h" are the root's help flag: no command defines a flag of either name.
TEST(TreeTableTest, EveryCommandsHelpFlagIsTheRoots) {
  std::unique_ptr<Command> root = BuildTableTree(ProgramTreeTable());
  const cli::flags::Flag* help = root->PersistentFlags().Lookup("help");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Shorthand(), 'h');
  EXPECT_EQ(root->PersistentFlags().ShorthandLookup('h'), help);
  int checked = 0;
  for (const auto& child : root->Commands()) CheckHelpFlag(*child, help, &checked);
  EXPECT_GT(checked, 1000);
  static_cast<void>(root.release());
}

// A stand-alone command built alone is what the whole tree holds: the same help, flags
// and completions, and no other top-level command answers to its name.
TEST(TreeTableTest, StandAloneCommandsAreTheWholeTreesOwn) {
  std::unique_ptr<Command> live = BuildProgramTree();
  std::ostringstream live_out;
  live->SetOut(&live_out);
  live->SetErr(&live_out);
  for (std::string_view name : StandAloneCommands()) {
    SCOPED_TRACE(name);
    std::unique_ptr<Command> alone = BuildStandAloneTree(name);
    ASSERT_NE(alone, nullptr);
    std::ostringstream alone_out;
    alone->SetOut(&alone_out);
    alone->SetErr(&alone_out);
    ASSERT_EQ(alone->Commands().size(), 1u);
    Command* whole = nullptr;
    for (const auto& c : live->Commands()) {
      if (c->Name() == name) whole = c;
      EXPECT_FALSE(c->HasAlias(name)) << c->Name();
    }
    ASSERT_NE(whole, nullptr);
    Trees t{*live, *alone, live_out, alone_out};
    Compare(t, *whole, *alone->Commands().front());
    static_cast<void>(alone.release());
  }
  EXPECT_EQ(BuildStandAloneTree("compute"), nullptr);
  static_cast<void>(live.release());
}

// A command line under a generated group builds only the packages it needs: each
// top-level command of such a tree is what the whole tree holds.
TEST(TreeTableTest, GroupTreesHoldWhatTheWholeTreeHolds) {
  const TreeTable& table = ProgramTreeTable();
  std::unique_ptr<Command> live = BuildProgramTree();
  std::ostringstream live_out;
  live->SetOut(&live_out);
  live->SetErr(&live_out);
  int groups = 0;
  for (const auto& whole : live->Commands()) {
    SCOPED_TRACE(whole->Name());
    std::unique_ptr<Command> partial = BuildGroupTree(table, whole->Name());
    if (whole->Name() == "docs" || whole->Name() == "ambrel") {
      EXPECT_EQ(partial, nullptr);
      continue;
    }
    ASSERT_NE(partial, nullptr);
    std::ostringstream partial_out;
    partial->SetOut(&partial_out);
    partial->SetErr(&partial_out);
    Command* same = nullptr;
    for (const auto& c : partial->Commands()) {
      if (c->Name() == whole->Name()) same = c;
    }
    ASSERT_NE(same, nullptr);
    Trees t{*live, *partial, live_out, partial_out};
    Compare(t, *whole, *same);
    ++groups;
    static_cast<void>(partial.release());
  }
  EXPECT_GT(groups, 20);
  // The packages of other groups are left out: compute's tree has no storage commands.
  std::unique_ptr<Command> compute = BuildGroupTree(table, "compute");
  ASSERT_NE(compute, nullptr);
  for (const auto& c : compute->Commands()) EXPECT_NE(c->Name(), "storage");
  EXPECT_EQ(BuildGroupTree(table, "no-such-group"), nullptr);
  static_cast<void>(compute.release());
  static_cast<void>(live.release());
}

// A help or completion line makes only the commands it reads: the top-level groups off
// its way keep their children in the table.
TEST(TreeTableTest, AHelpMakesOnlyTheGroupsOnItsWay) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> made;  // the top-level groups whose children were made
  };
  const Case cases[] = {
      {{"compute", "instance", "create", "--help"}, {"compute"}},
      // The completion command's shells are made only for a line that reaches them.
      {{"help", "storage"}, {"storage"}},
      {{"__complete", "compute", "disk", "list", "--format", ""}, {"compute"}},
      {{"completion", "bash", "--help"}, {"completion"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    Command& root = *BuildTableTree(ProgramTreeTable()).release();
    std::ostringstream out;
    root.SetOut(&out);
    root.SetErr(&out);
    cli::ResolvedLine line = ResolveRun(root, c.args);
    EXPECT_TRUE(TableAnswers(line));
    cli::ExecuteResult r =
        ExecuteLine(root, std::move(line), cli::testing_deps::RunContext(root.TreeContext()));
    EXPECT_TRUE(r.status) << r.status.error().Message();
    EXPECT_NE(out.str(), "");
    std::vector<std::string> made;
    int pending = 0;
    for (const auto& top : root.Commands()) {
      if (top->ChildrenPending()) {
        ++pending;
      } else if (top->HasSubCommands()) {
        made.emplace_back(top->Name());
      }
    }
    EXPECT_EQ(made, c.made);
    EXPECT_GT(pending, 20);
  }
}

// What only a run can do goes to the live tree, decided from the walk before anything
// runs; a line the table answers runs on it once, reaching no stand-in.
TEST(TreeTableTest, TheWalkDecidesWhichTreeRunsTheLine) {
  struct Case {
    std::vector<std::string> args;
    bool table;
    // The stand-in is the one the check before the run asks (preflight.h), not the run.
    bool in_the_check = false;
  };
  const Case cases[] = {
      {{"compute", "disk", "get", "--help"}, true},
      {{"compute", "disk", "--help"}, true},
      {{"help", "compute", "disk"}, true},
      {{"compute", "disk", "get", "ID"}, false},  // a run
      {{"version"}, false},
      // "-h" is the value of --id: the command runs.
      {{"compute", "disk", "get", "--id", "-h"}, false},
      // The table reads --format, not the value of --id.
      {{"compute", "disk", "list", "--format", "json", "--help"}, true},
      {{"compute", "disk", "get", "--help", "--id", "x"}, false},
      {{"no-such-command", "--help"}, true},  // the walk's error
      // The check of a help line's topic, as of that line with --help: below a group
      // whose argument check is the live tree's, the live tree checks it.
      {{"help", "no-such-command"}, true},
      {{"help", "compute", "disk", "lst"}, false, true},
      {{"compute", "disk", "lst", "--help"}, false, true},
      {{"__complete", "compute", "disk", "list", "--format", ""}, true},
      {{"__complete", "compute", "disk", "list", "--format="}, true},
      {{"__complete", "compute", "di"}, true},
      {{"__complete", "profile", "activate", ""}, false},  // profile names are read
      // A flag name is completed from the table, whatever the command's arguments need.
      {{"__complete", "profile", "activate", "--"}, true},
      {{"__complete", "profile", "activate", "--", ""}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    // A tree for each command line, as a run has.
    Command& root = *BuildTableTree(ProgramTreeTable()).release();
    std::ostringstream out;
    root.SetOut(&out);
    root.SetErr(&out);
    cli::ResolvedLine line = ResolveRun(root, c.args);
    EXPECT_EQ(TableAnswers(line), c.table);
    EXPECT_EQ(out.str(), "");  // the decision prints nothing
    cli::ExecuteResult r =
        ExecuteLine(root, std::move(line), cli::testing_deps::RunContext(root.TreeContext()));
    const bool stand_in_reached = (!r.status && r.status.error().Is<TableFallback>()) ||
                                  out.str().find("\n:1\n") != std::string::npos ||
                                  out.str().starts_with(":1\n");
    // A line given to the live tree would have reached a stand-in here; one the table
    // answers reaches none.
    if (c.args.front() != "no-such-command" && !c.in_the_check) {
      EXPECT_EQ(stand_in_reached, !c.table) << out.str();
    }
  }
}

}  // namespace
}  // namespace quorix::entry
