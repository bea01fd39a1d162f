#include "cli/usage/markdown_renderer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/usage/help.h"
#include "cli/usage/help_markdown.h"

namespace quorix::cli::usage {
namespace {

constexpr char kSchema[] =
    R"({"type":"structure","children":{"name":{"name":"name","type":"string","comments":["Name of the disk."]},)"
    R"("size":{"name":"size","type":"int64"}}})";

// quorix (two global flags) → disk (group) → get (generated-style: request flags, a
// schema, an example) and list; alias vol → disk.
class MarkdownPageTest : public ::testing::Test {
 protected:
  MarkdownPageTest() : root_(Text("quorix")) {
    testing_tree::MadeAsRoot(root_);
    root_.PersistentFlags().StringVar(&sink_, "no-progress", "", "hide progress");
    root_.PersistentFlags().StringVar(&sink_, {"profile", 'p'}, "", "profile to use");
    auto disk = std::make_unique<Command>(Text("disk"));
    disk->SetShort("Manage disks");
    auto get = std::make_unique<Command>(Text("get <id>"));
    get->SetShort("get a disk\nby its ID");
    get->SetExample("{{.CLIName}} disk get d-1");
    get->SetRun([](CommandRun&, Args) { return Ok(); });
    get->SetAnnotation(kGeneratedFromProto, "true");
    get->SetAnnotation(kInputJsonSchema, kSchema);
    flags::FlagSet& fs = get->Flags();
    fs.StringVar(&sink_, "id", "", "");
    fs.StringVar(&sink_, "name", "", "name of the disk");
    (void)fs.SetAnnotation("name", kGeneratedFromProto, {"true"});
    (void)fs.SetAnnotation("name", kRequiredFlag, {"true"});
    fs.BoolVar(&flag_, "async", false, "do not wait");
    auto list = std::make_unique<Command>(Text("list"));
    list->SetAliases({"ls"});
    list->SetShort("List disks");
    list->SetRun([](CommandRun&, Args) { return Ok(); });
    list->SetAnnotation(kDeprecationDetails,
                        R"({"effectiveAt":"2026-12-16","descriptionCli":"use the new command"})");
    get_ = &disk->AddCommand(std::move(get));
    disk->AddCommand(std::move(list));
    disk_ = &root_.AddCommand(std::move(disk));
    vol_ = &root_.AddCommand(aliasing::NewAlias(*disk_, Text("vol")));
  }

  Command root_;
  Command* disk_;
  Command* get_;
  Command* vol_;
  std::string sink_;
  bool flag_ = false;
};

TEST_F(MarkdownPageTest, GroupPage) {
  EXPECT_EQ(HelpMarkdownPage(*disk_),
            PrepareMarkdownText("## NAME\n"
                                "    **quorix disk**\n"
                                "      Manage disks.\n"
                                "\n"
                                "## COMMANDS\n"
                                "\n"
                                "    **get**\n"
                                "      Get a disk\n"
                                "      by its ID.\n"
                                "\n"
                                "    **list, ls** [deprecated: supported until "
                                "2026-12-16] Use the new command. \n"
                                "      List disks.\n"
                                "\n"
                                "## GLOBAL OPTIONS\n"
                                "    **-p, --profile** (string)\n"
                                "       Profile to use.\n"
                                "\n"
                                "    **--no-progress** (string)\n"
                                "       Hide progress.\n"
                                "\n"));
}

TEST_F(MarkdownPageTest, GeneratedCommandPageThroughAnAlias) {
  LineRun shown(
      *get_, WithLine(root_.TreeContext(), Resolve(root_, std::vector<std::string>{"vol", "get"})));
  EXPECT_EQ(HelpMarkdownPage(*get_),
            PrepareMarkdownText(
                "## NAME\n"
                "    **quorix vol get**\n"
                "      Get a disk\n"
                "      by its ID.\n"
                "\n"
                "## ALIAS\n"
                "    **quorix vol** is an alias of **quorix** **disk**\n"
                "\n"
                "## SYNOPSIS\n"
                "    **quorix disk get \\<id>**\n"
                "      --name *[required]*\n"
                "      --async\n"
                "      --id\n"
                "\n"
                "## EXAMPLES\n"
                "    quorix disk get d-1\n"
                "\n"
                "## POSITIONAL ARGUMENTS\n"
                "    **id**\n"
                "      ID of the resource to get.\n"
                "\n"
                "\n"
                "## OPTIONS\n"
                "    **--name** (string) *[required]*\n"
                "       Name of the disk.\n"
                "\n"
                "    **--async** (bool)\n"
                "       Do not wait.\n"
                "\n"
                "    **--id** (string)\n"
                "\n"
                "## GLOBAL OPTIONS\n"
                "    **-p, --profile** (string)\n"
                "       Profile to use.\n"
                "\n"
                "    **--no-progress** (string)\n"
                "       Hide progress.\n"
                "\n"
                "## INPUT SCHEMA\n"
                "You can also provide a positional argument as a text in a json or yaml format "
                "which will be converted to the corresponding request structure.\n"
                "\n"
                "quorix vol get '\n"
                "{            \n"  // the skeleton pads every line to its comment column
                "  \"name\": \"\",\n"
                "  \"size\": 0  \n"
                "}\n"
                "'"));
}

TEST_F(MarkdownPageTest, NameOnlyAndPostProcessing) {
  const MarkdownRenderer renderer;
  DocData d;
  d.UsedPath = "quorix";
  EXPECT_EQ(renderer.Render(HelpTextFunctions(), true, d),
            "## NAME  \n\u00a0\u00a0\u00a0\u00a0**quorix**  \n\n");
  // Accepted values become bullets; no line keeps an ordinary leading space.
  FlagUsageLine view;
  view.Name = "view";
  view.Type = "string";
  view.EnumValues = {"basic"};
  d.GlobalFlags.push_back(view);
  const std::string page = renderer.Render(HelpTextFunctions(), true, d);
  EXPECT_NE(page.find("\u2022 basic"), std::string::npos) << page;
  EXPECT_NE(page.find("\n\u00a0\u00a0\u00a0\u00a0**--view** (string)  \n"), std::string::npos)
      << page;
  for (size_t at = page.find('\n'); at != std::string::npos; at = page.find('\n', at + 1)) {
    EXPECT_NE(page[at + 1], ' ') << page;
  }
}

TEST_F(MarkdownPageTest, DeprecatedAndBrokenSchema) {
  const MarkdownRenderer renderer;
  DocData d;
  d.UsedPath = "quorix disk get";
  d.Deprecated = "use get2";
  d.JSONSchema = "{not json";
  const std::string page = renderer.Render(PlainTextFunctions(), true, d);
  const std::string head = PrepareMarkdownText(
      "Name\n    quorix disk get\n\nDeprecated\n    use get2\n\nInput Schema\n");
  ASSERT_TRUE(page.starts_with(head)) << page;
  const std::string tail = page.substr(page.find("quorix disk get '"));
  EXPECT_TRUE(tail.ends_with("\n'  ")) << tail;
  EXPECT_GT(tail.size(), std::string("quorix disk get '  \n\n'  ").size()) << tail;  // the error
  // Reference pages switch the section off.
  EXPECT_EQ(renderer.Render(PlainTextFunctions(), false, d).find("Input Schema"),
            std::string::npos);
}

TEST_F(MarkdownPageTest, HelpRendererDrawsForTheTerminal) {
  HelpRenderer renderer;
  Result<std::string> text = GenerateDoc(*disk_, renderer);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->find("**"), std::string::npos) << *text;
  EXPECT_NE(text->find("quorix disk"), std::string::npos) << *text;
  EXPECT_NE(text->find("COMMANDS"), std::string::npos) << *text;
}

TEST_F(MarkdownPageTest, HelpFunctionShowsTheWholePageOnceTheSourceIsSet) {
  SetMarkdownSource(HelpMarkdownPage);
  InstallHelp(*get_);
  std::ostringstream out;
  get_->SetOut(&out);
  LineRun shown(*get_, get_->TreeContext());  // help is shown in a run of its command
  ASSERT_TRUE(get_->Help().has_value());
  SetMarkdownSource(nullptr);
  const std::string help = out.str();  // not a terminal: written directly, no pager
  for (const char* section : {"NAME", "SYNOPSIS", "EXAMPLES", "POSITIONAL ARGUMENTS", "OPTIONS",
                              "GLOBAL OPTIONS", "INPUT SCHEMA"}) {
    EXPECT_NE(help.find(section), std::string::npos) << section << "\n" << help;
  }
  EXPECT_NE(help.find("Name of the disk."), std::string::npos) << help;
}

}  // namespace
}  // namespace quorix::cli::usage

namespace quorix::cli::usage {
namespace {

// Bullets (" * ") become " • " wherever they start, overlapping runs read left to right, and
// each non-empty line keeps its indentation as no-break spaces and ends in two spaces.
TEST(PrepareMarkdownTextTest, BulletsAndIndentation) {
  EXPECT_EQ(PrepareMarkdownText(" * a\n  * b * c\n *\n * \n\n"),
            "\u00a0\u2022 a  \n\u00a0\u00a0\u2022 b \u2022 c  \n\u00a0*  \n\u00a0\u2022   \n\n");
  EXPECT_EQ(PrepareMarkdownText(" * * * x"), "\u00a0\u2022 * \u2022 x  ");
  EXPECT_EQ(PrepareMarkdownText("no bullet"), "no bullet  ");
  EXPECT_EQ(PrepareMarkdownText(" * "), "\u00a0\u2022   ");
  EXPECT_EQ(PrepareMarkdownText(" *"), "\u00a0*  ");
  EXPECT_EQ(PrepareMarkdownText(""), "");
  EXPECT_EQ(PrepareMarkdownText("\n"), "\n");
}

// Code spans keep " * " as written, beside bullets outside them on the same line; a run
// of backticks that nothing closes, or an escaped one, opens no span.
TEST(PrepareMarkdownTextTest, CodeSpansStayAsWritten) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"is `32 - ceil(log2(2 * max_pods))`: the", "is `32 - ceil(log2(2 * max_pods))`: the  "},
      {"  * item `a * b` and * c", "\u00a0\u00a0\u2022 item `a * b` and \u2022 c  "},
      {"`a * b` * `c * d`", "`a * b` \u2022 `c * d`  "},
      // Longer runs: a single backtick inside, a shorter or longer run does not close.
      {"``a ` * b`` * c", "``a ` * b`` \u2022 c  "},
      {"``a * b` * c", "``a \u2022 b` \u2022 c  "},
      {"```a * b`` * c```", "```a * b`` * c```  "},
      // Nothing closes: the backticks are plain and the line reads on.
      {"a ` * b", "a ` \u2022 b  "},
      {"x * y `", "x \u2022 y `  "},
      {"\\` * `x * y`", "\\` \u2022 `x * y`  "},
      {"\\\\`a * b`", "\\\\`a * b`  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrepareMarkdownText(c.in), c.want) << c.in;
  }
}

// Fenced code blocks, fences included, are copied as written: a shell reads a pasted
// no-break space as part of a word and "\\  " as an escaped blank, not a continuation.
TEST(PrepareMarkdownTextTest, FencedCodeStaysAsWritten) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"    **Create**\n```\n    quorix disk create \\\n      --name a * b\n```\n    after",
       "\u00a0\u00a0\u00a0\u00a0**Create**  \n```\n    quorix disk create \\\n      --name a * b\n"
       "```\n\u00a0\u00a0\u00a0\u00a0after  "},
      // Tildes, an info string, up to three spaces before the fence, a longer closing one.
      {"~~~ sh\n  x \\\n~~~~\ny", "~~~ sh\n  x \\\n~~~~\ny  "},
      {"   ```\n  x\n   ```  \ny", "   ```\n  x\n   ```  \ny  "},
      // A shorter fence, or the other mark, does not close the block.
      {"````\n```\n x\n~~~~\n````\ny", "````\n```\n x\n~~~~\n````\ny  "},
      // A block left open runs to the end of the text.
      {"```\n a\n\n b", "```\n a\n\n b"},
      // No fence: four spaces in, two marks, a backtick in the info string.
      {"    ```\n a", "\u00a0\u00a0\u00a0\u00a0```  \n\u00a0a  "},
      {"``\n a", "``  \n\u00a0a  "},
      {"``` a`b\n a", "``` a`b  \n\u00a0a  "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrepareMarkdownText(c.in), c.want) << c.in;
  }
}

}  // namespace
}  // namespace quorix::cli::usage

namespace quorix::cli::usage {
namespace {

// A link in a help text keeps its address beside its text; one whose text is its address
// shows it once.
TEST(RenderHelpMarkdownTest, ALinkShowsItsTextAndItsAddress) {
  const struct {
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"       RDATA in its [presentation (zonefile) format](https://example.org/rfc#rr).",
       "RDATA in its presentation (zonefile) format (https://example.org/rfc#rr)."},
      {"       See <https://example.org/a>.", "See https://example.org/a."},
      {"       See [https://example.org/a](https://example.org/a).", "See https://example.org/a."},
  };
  for (const auto& c : cases) {
    Result<std::string> page = RenderHelpMarkdown(PrepareMarkdownText(c.in), 0);
    ASSERT_TRUE(page.has_value()) << c.in;
    EXPECT_NE(page->find(c.want), std::string::npos) << *page;
  }
}

}  // namespace
}  // namespace quorix::cli::usage
