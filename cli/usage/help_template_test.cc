#include "cli/usage/help_template.h"

#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/core/command.h"
#include "cli/core/template_funcs.h"

namespace quorix::cli::usage {
namespace {

class HelpTemplateTest : public ::testing::Test {
 protected:
  HelpTemplateTest() : cmd_(Text("get [id]")) {
    cmd_.SetShort("Get a disk");
    cmd_.SetAliases({"show", "describe"});
    cmd_.SetAnnotation("kind", "disk");
    AddTemplateFunc("twice", [](std::span<const TemplateValue> args) -> Result<TemplateValue> {
      if (args.size() != 1) return std::unexpected(Error("twice wants one text"));
      return TemplateValue(args[0].AsString() + args[0].AsString());
    });
  }

  Result<std::string> Run(std::string_view text) {
    Result<HelpTemplate> t = HelpTemplate::Parse("top", text);
    if (!t) return std::unexpected(t.error());
    return t->Execute(TemplateValue(&cmd_));
  }

  Command cmd_;
};

TEST_F(HelpTemplateTest, Renders) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      // White-space trimming: "{{- " and " -}}" eat every space, tab and newline beside them.
      {"a \n\t {{- .Name -}} \n b", "agetb"},
      {"a {{-3}} b", "a -3 b"},
      {"x\n  {{- /* a comment */ -}}\n  y", "xy"},
      {"x{{/* kept apart */}}y", "xy"},
      {"{{.Name}}-{{.Short}}", "get-Get a disk"},
      {"{{if false}}a{{else if .Runnable}}b{{else}}c{{end}}", "c"},
      {"{{if ne .Short \"\"}}{{print .Short \"\\n\\n\"}}{{end}}|", "Get a disk\n\n|"},
      {"{{range $i, $e := .Aliases}}{{$i}}={{$e}},{{end}}", "0=show,1=describe,"},
      {"{{range $a := .Aliases}}{{$a}}{{.}};{{end}}", "showshow;describedescribe;"},
      {"{{range .Commands}}x{{else}}none{{end}}", "none"},
      {"{{$x := 1}}{{if true}}{{$x = 2}}{{$y := 3}}{{end}}{{$x}}", "2"},
      {"{{print 1 2 \"a\" 3 true}}", "1 2a3 true"},
      {"{{println \"a\" 1}}", "a 1\n"},
      {"{{and 1 0 (index .Annotations \"kind\")}}", "0"},
      {"{{or \"\" (index .Annotations \"kind\")}}", "disk"},
      {"{{index .Annotations \"none\"}}|{{.Annotations.kind}}", "|disk"},
      {"{{eq .Name \"x\" \"get\"}} {{ne 1 2}} {{gt (len .Aliases) 1}} {{le 2 2}}",
       "true true true true"},
      {"{{not .Runnable}} {{len .Annotations}} {{len \"abc\"}}", "true 1 3"},
      {"{{rpad .Name 5}}|{{rpad \"ärger\" 6}}|", "get  |ärger |"},
      {"{{rpad \"数据\" 6}}|", "数据  |"},  // padded to terminal columns
      {"{{`raw\\n`}}", "raw\\n"},
      {"{{.Name | twice | twice}}", "getgetgetget"},
      {"{{with .Short}}[{{.}}]{{else}}-{{end}}", "[Get a disk]"},
      {"{{trim \"  a \"}}|{{trimRightSpace \" b \\n\"}}|", "a| b|"},
  };
  for (const Case& c : cases) {
    Result<std::string> got = Run(c.text);
    ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error().Message();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST_F(HelpTemplateTest, ReportsParseAndExecutionErrors) {
  struct Case {
    const char* text;
    const char* message;  // a part of the error text
  };
  const Case parse[] = {
      {"{{nope .Name}}", "function \"nope\" not defined"},
      {"{{if .Runnable}}open", "unexpected EOF"},
      {"{{end}}", "unexpected {{end}}"},
      {"{{.Name", "unclosed action"},
      {"{{\"open}}", "unterminated quoted string"},
      {"{{if}}{{end}}", "missing value for if"},
      {"{{.Name | }}", "missing command"},
  };
  for (const Case& c : parse) {
    Result<HelpTemplate> t = HelpTemplate::Parse("top", c.text);
    ASSERT_FALSE(t.has_value()) << c.text;
    EXPECT_NE(t.error().Message().find(c.message), std::string::npos)
        << c.text << ": " << t.error().Message();
  }
  const Case exec[] = {
      {"{{.Nope}}", "can't evaluate field Nope"},
      {"{{$undefined}}", "undefined variable: $undefined"},
      {"{{eq 1 \"a\"}}", "incompatible types for comparison"},
      {"{{.Name 1}}", "can't give argument to non-function"},
      {"{{twice 1 2}}", "error calling twice: twice wants one text"},
      {"{{(. | print).Name}}", "can't evaluate field Name in type string"},
      {"{{index .Aliases 5}}", "index out of range"},
  };
  for (const Case& c : exec) {
    Result<std::string> got = Run(c.text);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_NE(got.error().Message().find(c.message), std::string::npos)
        << c.text << ": " << got.error().Message();
  }
}

TEST_F(HelpTemplateTest, WithoutRegisteredFunctionsOnlyBuiltinsParse) {
  EXPECT_FALSE(HelpTemplate::Parse("examples", "{{twice .X}}", false).has_value());
  EXPECT_TRUE(HelpTemplate::Parse("examples", "{{print .X}}", false).has_value());
  CommandAnnotations data;
  data.Set("CLIName", "quorix");
  Result<HelpTemplate> t = HelpTemplate::Parse("examples", "{{.CLIName}} disk get", false);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(*t->Execute(data), "quorix disk get");
}

}  // namespace
}  // namespace quorix::cli::usage
