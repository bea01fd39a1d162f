#include "tests/commandgolden/command_golden.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "base/result.h"
#include "cli/core/annotations.h"
#include "tests/golden/golden_file.h"

namespace quorix::testing {

FlagRow::FlagRow(std::string name, std::string type, std::string def, FlagAnnotationMap annotations)
    : name(std::move(name)),
      type(std::move(type)),
      def(std::move(def)),
      annotations(std::move(annotations)) {}

FlagRow::FlagRow(std::string name, std::string type, std::string def, std::string usage,
                 FlagAnnotationMap annotations)
    : FlagRow(std::move(name), std::move(type), std::move(def), std::move(annotations)) {
  this->usage = std::move(usage);
}

FlagRow::FlagRow(std::string name, std::string type, std::string def, char shorthand,
                 std::string usage, FlagAnnotationMap annotations)
    : FlagRow(std::move(name), std::move(type), std::move(def), std::move(usage),
              std::move(annotations)) {
  this->shorthand = shorthand;
}

cli::Command* LookupCommand(cli::Command& root, const std::vector<std::string>& path) {
  cli::Command* at = &root;
  for (const std::string& word : path) {
    cli::Command* next = nullptr;
    for (const auto& child : at->Commands()) {
      if (child->Name() == word) next = child;
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

cli::Command& FindCommand(cli::Command& root, const std::vector<std::string>& path) {
  cli::Command* found = LookupCommand(root, path);
  EXPECT_NE(found, nullptr) << "no command " << ::testing::PrintToString(path);
  return found == nullptr ? root : *found;
}

cli::Command& CommandTreeTest::Find(const std::vector<std::string>& path) {
  return FindCommand(*v1_, path);
}

std::vector<std::string> CommandTreeTest::Names(cli::Command& group) { return CommandNames(group); }

void ExpectAtMostArgs(cli::Command& cmd, int max) {
  const std::string where = cmd.CommandPath();
  std::vector<std::string> args(max, "x");
  EXPECT_TRUE(cmd.ValidateArgs(args)) << where;
  args.push_back("x");
  Status over = cmd.ValidateArgs(args);
  ASSERT_FALSE(over) << where;
  EXPECT_EQ(over.error().Message(), "accepts at most " + std::to_string(max) +
                                        " arg(s), received " + std::to_string(max + 1))
      << where;
}

std::vector<std::string> CommandNames(cli::Command& group) {
  std::vector<std::string> names;
  for (const auto& c : group.Commands()) names.emplace_back(c->Name());
  return names;
}

std::vector<std::string> FlagNames(cli::Command& cmd) {
  std::vector<std::string> names;
  for (cli::flags::Flag* f : cmd.Flags().Ordered()) names.emplace_back(f->Name());
  return names;
}

namespace {

FlagAnnotationMap AnnotationsOf(const cli::flags::Flag& f) {
  FlagAnnotationMap got;
  for (const cli::flags::FlagAnnotation& a : f.Annotations()) got[std::string(a.key)] = *a.values;
  return got;
}

// `text` with backslashes and line ends escaped, so that each value keeps to its line.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string FlagsText(cli::Command& cmd, const std::function<void(FlagAnnotationMap&)>& fold) {
  std::string out;
  for (const cli::flags::Flag* f : cmd.Flags().Ordered()) {
    FlagAnnotationMap annotations = AnnotationsOf(*f);
    if (fold) fold(annotations);
    if (f->Shorthand() != 0) out += std::string("-") + f->Shorthand() + ", ";
    out += "--" + std::string(f->Name()) + " (" + std::string(f->value().Type()) + ") default \"" +
           Escaped(f->DefValue()) + "\"\n";
    for (const auto& [key, values] : annotations) {
      if (values.empty()) out += "  " + key + "\n";
      for (const std::string& value : values) out += "  " + key + ": " + Escaped(value) + "\n";
    }
  }
  return out;
}

FlagAnnotationMap FlagAnnotations(cli::Command& cmd, std::string_view flag) {
  const cli::flags::Flag* f = cmd.Flags().Lookup(flag);
  return f == nullptr ? FlagAnnotationMap() : AnnotationsOf(*f);
}

std::vector<std::string> FlagAnnotation(cli::Command& cmd, std::string_view flag,
                                        std::string_view key) {
  const cli::flags::Flag* f = cmd.Flags().Lookup(flag);
  EXPECT_NE(f, nullptr) << flag;
  if (f == nullptr) return {};
  const std::vector<std::string>* values = f->Annotation(key);
  return values == nullptr ? std::vector<std::string>() : *values;
}

std::vector<std::string> FlagsWith(cli::Command& cmd, std::string_view key) {
  std::vector<std::string> names;
  for (const std::string& name : FlagNames(cmd))
    if (!FlagAnnotations(cmd, name)[std::string(key)].empty()) names.push_back(name);
  return names;
}

void ExpectFlags(cli::Command& cmd, const std::vector<FlagRow>& rows,
                 const std::function<void(FlagAnnotationMap&)>& fold) {
  const std::string where = cmd.CommandPath();
  std::vector<std::string> want_names;
  for (const FlagRow& row : rows) want_names.push_back(row.name);
  EXPECT_THAT(FlagNames(cmd), ::testing::ElementsAreArray(want_names)) << where;
  for (const FlagRow& want : rows) {
    const cli::flags::Flag* f = cmd.Flags().Lookup(want.name);
    if (f == nullptr) {
      ADD_FAILURE() << where << " has no --" << want.name;
      continue;
    }
    EXPECT_EQ(f->value().Type(), want.type) << where << " --" << want.name;
    EXPECT_EQ(f->DefValue(), want.def) << where << " --" << want.name;
    const char shorthand = want.shorthand.value_or(want.name == "interactive" ? 'i' : 0);
    EXPECT_EQ(f->Shorthand(), shorthand) << where << " --" << want.name;
    if (want.usage) {
      EXPECT_EQ(f->Usage(), *want.usage) << where << " --" << want.name;
    }
    FlagAnnotationMap got = AnnotationsOf(*f);
    if (fold) fold(got);
    EXPECT_EQ(got, want.annotations) << where << " --" << want.name;
  }
}

std::string HelpBlock(cli::Command& cmd) {
  cmd.Flags();  // the template comes with the flags
  const std::string templ(cmd.Annotation(cli::kHelpOldTemplate).value_or(""));
  const std::string head = "{{.LocalFlags | excludeProtoFlags | printFlags}}{{end}}";
  const size_t from = templ.find(head);
  const size_t to = templ.rfind("{{if .HasAvailableInheritedFlags}}");
  if (from == std::string::npos || to == std::string::npos || to < from + head.size()) return "";
  return templ.substr(from + head.size(), to - from - head.size());
}

std::string DescribeMethodCommand(cli::Command& cmd) {
  std::string out;
  out += "use: " + std::string(cmd.Use()) + "\n";
  out += "short: " + std::string(cmd.Short()) + "\n";
  out += "long: " + std::string(cmd.Long()) + "\n";
  for (int n = 0; n <= 3; ++n) {
    if (!cmd.ValidateArgs(std::vector<std::string>(n, "x"))) {
      out += "positional arguments: at most " + std::to_string(n - 1) + "\n";
      break;
    }
  }
  out += "example:\n" + std::string(cmd.Example()) + "\n";
  out += "flags:\n" + FlagsText(cmd);
  out += "annotations:\n";
  for (const auto& a : cmd.Annotations()) {
    if (a.key == cli::kInputJsonSchema || a.key == cli::kHelpOldTemplate) {
      out += "  " + std::string(a.key) + "\n";
      continue;
    }
    out += "  " + std::string(a.key) + ": " + std::string(a.value) + "\n";
  }
  out += "input_json_schema:\n" + std::string(cmd.Annotation(cli::kInputJsonSchema).value_or("")) +
         "\n";
  out += "old-help block:\n" + HelpBlock(cmd);
  return out;
}

void ExpectMethodAnnotationKeys(cli::Command& cmd) {
  std::vector<std::string> keys;
  for (const auto& a : cmd.Annotations()) keys.emplace_back(a.key);
  EXPECT_THAT(keys, ::testing::ElementsAre("generated_from_proto", "flag_aliases",
                                           "nonlocal_aliases_unprocessed", "api_method",
                                           "input_json_schema", "quorix_help_old_template"))
      << cmd.CommandPath();
}

void ExpectDescriptionGolden(cli::Command& cmd, const std::string& dir, const std::string& name) {
  const std::string text = DescribeMethodCommand(cmd);
  const std::string want = Golden(dir, name, text);
  ASSERT_FALSE(want.empty()) << "no golden file testdata/" << name;
  EXPECT_EQ(text, want) << cmd.CommandPath();
}

void ExpectMethodGolden(cli::Command& cmd, const std::string& dir, const std::string& name) {
  ExpectDescriptionGolden(cmd, dir, name);
  ExpectMethodAnnotationKeys(cmd);
}

std::string DescribeEditAndOperationCommands(cli::Command& root, const std::string& group) {
  std::string text;
  for (const std::vector<std::string>& tail :
       {std::vector<std::string>{"edit"}, std::vector<std::string>{"edit-by-name"},
        std::vector<std::string>{"operation"}, std::vector<std::string>{"operation", "get"},
        std::vector<std::string>{"operation", "list"},
        std::vector<std::string>{"operation", "wait"}}) {
    std::vector<std::string> path;
    if (!group.empty()) path.push_back(group);
    path.insert(path.end(), tail.begin(), tail.end());
    cli::Command* cmd = LookupCommand(root, path);
    if (cmd == nullptr) {
      text += "== (no " + tail.front() + ")\n";
      continue;
    }
    text += "== " + std::string(cmd->CommandPath()) + "\n";
    text += "use: " + std::string(cmd->Use()) + "\n";
    text += "short: " + std::string(cmd->Short()) + "\n";
    text += "annotations:";
    for (const auto& a : cmd->Annotations())
      text += " " + std::string(a.key) + "=" + std::string(a.value);
    text += "\nflags:\n" + FlagsText(*cmd);
    cmd->Flags().VisitAll([&](const cli::flags::Flag& f) {
      text += "usage " + std::string(f.Name()) + ": " + std::string(f.Usage()) + "\n";
    });
  }
  return text;
}

void ExpectEditAndOperationsGolden(cli::Command& root, const std::string& group,
                                   const std::string& dir, const std::string& name) {
  const std::string text = DescribeEditAndOperationCommands(root, group);
  const std::string want = Golden(dir, name, text);
  ASSERT_FALSE(want.empty()) << "no golden file testdata/" << name;
  EXPECT_EQ(text, want) << name;
}

}  // namespace quorix::testing
