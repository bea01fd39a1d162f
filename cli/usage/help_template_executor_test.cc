#include "cli/usage/help_template_executor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/core/command.h"
#include "cli/usage/help_template_lexer.h"
#include "cli/usage/help_template_parser.h"

namespace quorix::cli::usage::template_syntax {
namespace {

Result<std::string> RunTemplate(std::string_view text, const Val& dot) {
  Result<std::vector<Item>> items = Lex("t", text);
  if (!items) return std::unexpected(items.error());
  Result<std::vector<Node>> nodes = ParseNodes("t", std::move(*items), false);
  if (!nodes) return std::unexpected(nodes.error());
  return ExecuteNodes("t", *nodes, dot);
}

class HelpTemplateExecutorTest : public ::testing::Test {
 protected:
  HelpTemplateExecutorTest() : root_(Text("quorix")) {
    root_.AddGroup({"core", "Core"});
    auto disk = std::make_unique<Command>(Text("disk"));
    disk->SetShort("Disk things");
    disk->SetGroupID("core");
    disk->SetAliases({"d", "disks"});
    disk->SetAnnotation("kind", "disk");
    disk->SetAnnotation("a", "1");
    disk->Flags().StringVar(&size_, {"size", 's'}, "10", "The size.");
    disk_ = &root_.AddCommand(std::move(disk));
  }

  Command root_;
  Command* disk_ = nullptr;
  std::string size_;
};

TEST_F(HelpTemplateExecutorTest, Writes) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"{{.Name}} {{.CommandPath}} {{.GroupID}} {{.HasParent}} {{.Parent.Name}} {{.Root.Name}}",
       "disk quorix disk core true quorix quorix"},
      {"{{len .Commands}} {{.Aliases}} {{.Annotations}} {{.Annotations.kind}}",
       "0 [d disks] map[a:1 kind:disk] disk"},
      {"{{range $k, $v := .Annotations}}{{$k}}={{$v}};{{end}}", "a=1;kind=disk;"},
      {"{{range $i := 3}}{{$i}}{{end}}|{{range .Commands}}x{{else}}none{{end}}", "012|none"},
      {"{{index .Annotations \"kind\"}} {{index \"ab\" 1}} {{index .Aliases 1}}", "disk 98 disks"},
      {"{{lt \"a\" \"b\"}} {{ge 2.5 2.5}} {{eq .Parent .Root}} {{ne true false}}",
       "true true true true"},
      // and, or stop at the first operand that decides them: the failing index is not run.
      {"{{or 1 (index true 1)}} {{and 0 (index true 1)}}", "1 0"},
      {"{{with $x := .Short}}{{$x}}{{end}}", "Disk things"},
      {"{{.LocalFlags.HasFlags}} {{.Flags.HasAvailableFlags}}", "true true"},
  };
  for (const Case& c : cases) {
    Result<std::string> got = RunTemplate(c.text, Val{disk_});
    ASSERT_THAT(got, IsOk()) << c.text;
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST_F(HelpTemplateExecutorTest, FieldsOfFlagsAndGroups) {
  const flags::Flag* size = disk_->Flags().Lookup("size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(
      *RunTemplate("{{.Name}} {{.Shorthand}} {{.Usage}} {{.DefValue}} {{.Hidden}} {{.Changed}}",
                   Val{size}),
      "size s The size. 10 false false");
  EXPECT_EQ(*RunTemplate("{{.ID}} {{.Title}} {{.}}", Val{CommandGroup{"core", "Core"}}),
            "core Core {core Core}");
}

TEST_F(HelpTemplateExecutorTest, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{{.Parent.Parent.Name}}", "nil pointer evaluating .Name"},
      {"\n{{range .Name}}{{end}}", "template: t:2: executing \"t\": range can't iterate over disk"},
      {"{{.Annotations.kind.Size}}", "can't evaluate field Size in type string"},
      {"{{not 1 2}}", "wrong number of args for not: want 1 got 2"},
      {"{{and}}", "wrong number of args for and: want at least 1 got 0"},
      {"{{len 3}}", "error calling len: len of type int"},
      {"{{index true 1}}", "error calling index: can't index item of type bool"},
      {"{{index .Annotations 1}}", "error calling index: value has type int; should be string"},
      {"{{lt true false}}", "invalid type for comparison"},
      {"{{eq 1}}", "missing argument for comparison"},
      {"{{rpad .Name \"x\"}}", "error calling rpad: width is not an integer"},
      {"{{$x = 1}}", "undefined variable: $x"},
  };
  for (const Case& c : cases) {
    Result<std::string> got = RunTemplate(c.text, Val{disk_});
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_NE(got.error().Message().find(c.message), std::string::npos)
        << c.text << ": " << got.error().Message();
  }
}

}  // namespace
}  // namespace quorix::cli::usage::template_syntax
