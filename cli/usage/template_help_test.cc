#include "cli/usage/template_help.h"

#include <gtest/gtest.h>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/walk.h"
#include "cli/flags/enum_flag.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/usage/help_template.h"

namespace quorix::cli::usage {
namespace {

const flags::EnumValue kTemplateViews[] = {{0, "basic", ""}, {1, "full", ""}};

// quorix → disk → get (runnable, flags) and list (deprecated, two-line description).
class TemplateHelpTest : public ::testing::Test {
 protected:
  TemplateHelpTest() : root_(Text("quorix")) {
    RegisterHelpTemplateFuncs();
    root_.PersistentFlags().BoolVar(&debug_, "debug", false, "enable debug logs");
    auto disk = std::make_unique<Command>(Text("disk"));
    disk->SetShort("Manage disks");
    auto get = std::make_unique<Command>(Text("get [id]"));
    get->SetShort("Get a disk");
    get->SetRun([](CommandRun&, Args) { return Ok(); });
    flags::FlagSet& fs = get->Flags();
    fs.StringVar(&id_, "id", "", "the ID of the item");
    (void)fs.SetAnnotation("id", kRequiredFlag, {"true"});
    fs.Var(std::make_unique<flags::EnumFlag>(kTemplateViews), "view", "the view");
    fs.StringVar(&name_, "name", "", "set from the request");
    (void)fs.SetAnnotation("name", kGeneratedFromProto, {"true"});
    fs.StringVar(&zone_, "zone", "", "zone");
    (void)fs.SetAnnotation("zone", kGeneratedFromProto, {"True"});
    auto list = std::make_unique<Command>(Text("list"));
    list->SetAliases({"ls"});
    list->SetShort("List disks\nin a folder");
    list->SetRun([](CommandRun&, Args) { return Ok(); });
    list->SetAnnotation(kDeprecationDetails,
                        R"({"effectiveAt":"2026-12-16","descriptionCli":"use the new command"})");
    get_ = &disk->AddCommand(std::move(get));
    list_ = &disk->AddCommand(std::move(list));
    disk_ = &root_.AddCommand(std::move(disk));
  }

  std::string Help(Command& cmd) {
    Result<HelpTemplate> t = HelpTemplate::Parse("top", kDefaultHelpTemplate);
    EXPECT_TRUE(t.has_value()) << t.error().Message();
    Result<std::string> out = t->Execute(TemplateValue(&cmd));
    EXPECT_TRUE(out.has_value()) << out.error().Message();
    return out.value_or("");
  }

  Command root_;
  Command* disk_;
  Command* get_;
  Command* list_;
  bool debug_ = false;
  std::string id_, name_, zone_;
};

TEST_F(TemplateHelpTest, GroupListsSubcommandsWithDeprecationAndPaddedDescriptions) {
  EXPECT_EQ(Help(*disk_),
            "Manage disks\n"
            "\n"
            "Usage:\n"
            "  quorix disk [command]\n"
            "\n"
            "Available Commands:\n"
            "  get      Get a disk\n"
            "  list, ls [deprecated: supported until 2026-12-16] Use the new command. \n"
            "           List disks\n"
            "           in a folder\n"
            "\n"
            "Global Flags:\n"
            "  --debug  (bool) Enable debug logs.\n");
}

TEST_F(TemplateHelpTest, RunnableCommandListsItsNonProtoFlags) {
  EXPECT_EQ(Help(*get_),
            "Get a disk\n"
            "\n"
            "Usage:\n"
            "  quorix disk get [id] [flags]\n"
            "\n"
            "Flags:\n"
            "  --id <value> (string) [required] The ID of the item.\n"
            "  --view <value> (string)          The view.\n"
            "                                   A value must be one of: \n"
            "                                    * basic\n"
            "                                    * full\n"
            "  --zone <value> (string)          Zone.\n"
            "\n"
            "Global Flags:\n"
            "  --debug  (bool) Enable debug logs.\n");
}

// A generated command lists its own flags in definition order; its global flags still
// go by name, as a group's and a hand-written command's do.
TEST_F(TemplateHelpTest, GlobalFlagsGoByNameWhenTheCommandsOwnFlagsAreUnsorted) {
  bool help = false, auth = false;
  root_.PersistentFlags().BoolVar(&help, {"help", 'h'}, false, "show this message");
  root_.PersistentFlags().BoolVar(&auth, "auth-timeout", false, "set the timeout");
  get_->Flags().SetSortFlags(false);
  const std::string global =
      "Global Flags:\n"
      "      --auth-timeout  (bool) Set the timeout.\n"
      "      --debug  (bool)        Enable debug logs.\n"
      "  -h, --help  (bool)         Show this message.\n";
  const std::string help_text = Help(*get_);
  EXPECT_TRUE(help_text.ends_with(global)) << help_text;
  EXPECT_NE(help_text.find("  --id <value> (string) [required] The ID of the item.\n"
                           "  --view <value> (string)"),
            std::string::npos)
      << help_text;
  EXPECT_TRUE(Help(*disk_).ends_with(global));
}

TEST_F(TemplateHelpTest, AliasChainAndLocalAliases) {
  Command& vol = root_.AddCommand(aliasing::NewAlias(*disk_, Text("vol")));
  vol.SetShort("Volumes");
  LineRun shown(*list_, WithLine(root_.TreeContext(),
                                 Resolve(root_, std::vector<std::string>{"vol", "list"})));
  const std::string help = Help(*list_);
  EXPECT_TRUE(
      help.starts_with("List disks\nin a folder\n\n"
                       "Usage:\n"
                       "  quorix vol list - is alias for:\n"
                       "  quorix disk list [flags]\n"
                       "\n"
                       "Alias chain:\n"
                       "  quorix vol - Volumes\n"
                       "\n"
                       "Local Aliases:\n"
                       "  list, ls\n"))
      << help;
}

TEST_F(TemplateHelpTest, CommandGroupsAndAdditionalCommands) {
  disk_->AddGroup({"read", "Reading:"});
  get_->SetGroupID("read");
  const std::string help = Help(*disk_);
  EXPECT_NE(help.find("\n\nReading:\n  get      Get a disk\n\nAdditional Commands:\n"
                      "  list, ls List disks\nin a folder\n"),
            std::string::npos)
      << help;
}

TEST(TemplateFuncsTest, DeprecationMarkers) {
  EXPECT_EQ(DeprecatedInfoForSubcommand(
                R"({"effective_at":"2026-12-16","description_cli":"use the new command"})"),
            "[deprecated: supported until 2026-12-16] Use the new command. ");
  EXPECT_EQ(DeprecatedInfoForSubcommand(R"({"description":"Removed soon."})"),
            "[deprecated] Removed soon. ");
  EXPECT_EQ(DeprecatedInfoForSubcommand("{}"), "[deprecated] ");
  EXPECT_EQ(DeprecatedInfoForSubcommand(""), "");
  EXPECT_EQ(DeprecatedInfoForSubcommand("not json"), "");

  EXPECT_EQ(PrintMultilineWithPadding("first\nsecond", 12, ""),
            "first\n" + std::string(12, ' ') + "second");
  EXPECT_EQ(PrintMultilineWithPadding("first", 12, "{}"), "\n" + std::string(12, ' ') + "first");
  EXPECT_EQ(PrintMultilineWithPadding("", 3, ""), "");
}

TEST(TemplateFuncsTest, DeprecatedMessageIsInheritedFromTheNearestAncestor) {
  Command root(Text("quorix"));
  Command& group = root.AddCommand(std::make_unique<Command>(Text("group")));
  Command& mid = group.AddCommand(std::make_unique<Command>(Text("mid")));
  Command& leaf = mid.AddCommand(std::make_unique<Command>(Text("leaf")));
  EXPECT_EQ(DeprecatedMessage(&leaf), "");
  EXPECT_EQ(DeprecatedMessage(nullptr), "");
  group.SetAnnotation(kDeprecated, "Group is deprecated.");
  EXPECT_EQ(DeprecatedMessage(&leaf), "Group is deprecated.");
  mid.SetAnnotation(kDeprecated, "");
  EXPECT_EQ(DeprecatedMessage(&leaf), "");  // present, though empty
}

TEST(TemplateFuncsTest, RenderExamples) {
  EXPECT_EQ(RenderExamples(false, "", "quorix disk").error().Message(), "no example provided");
  EXPECT_FALSE(RenderExamples(false, "{{.CLIName", "quorix disk").has_value());
  EXPECT_FALSE(RenderExamples(false, "{{printFlags .CLIName}}", "quorix disk").has_value());
  EXPECT_EQ(*RenderExamples(false, "{{.CLIName}} disk get", "quorix disk"), "quorix disk get");
  EXPECT_EQ(*RenderExamples(true, "```\n{{.CLIName}} disk get\n\nnext\n```", "quorix disk"),
            "```\n    quorix disk get\n\n    next\n```");
}

TEST(TemplateFuncsTest, ProtoFlagFiltersAndPrintJSON) {
  flags::FlagSet fs;
  std::string a, b, c;
  fs.StringVar(&a, "a", "", "");
  fs.StringVar(&b, "b", "", "");
  fs.StringVar(&c, "c", "", "");
  (void)fs.SetAnnotation("a", kGeneratedFromProto, {"true"});
  (void)fs.SetAnnotation("b", kGeneratedFromProto, {"True"});
  EXPECT_EQ(OnlyProtoFlags(fs)->Size(), 1u);
  EXPECT_EQ(OnlyProtoFlags(fs)->Lookup("a"), fs.Lookup("a"));  // shared, not copied
  EXPECT_EQ(ExcludeProtoFlags(fs)->Size(), 2u);
  // The filtered sets of a set holding request flags go by name, unsorted or not; those of
  // an unsorted set without them keep its order.
  EXPECT_TRUE(ExcludeProtoFlags(fs)->SortFlags());
  fs.SetSortFlags(false);
  EXPECT_TRUE(ExcludeProtoFlags(fs)->SortFlags());
  EXPECT_TRUE(OnlyProtoFlags(fs)->SortFlags());
  (void)fs.SetAnnotation("a", kGeneratedFromProto, {"false"});
  EXPECT_FALSE(ExcludeProtoFlags(fs)->SortFlags());
  EXPECT_FALSE(OnlyProtoFlags(fs)->SortFlags());
  (void)fs.SetAnnotation("a", kGeneratedFromProto, {"true"});
  fs.SetSortFlags(true);

  RegisterHelpTemplateFuncs();
  Result<HelpTemplate> t = HelpTemplate::Parse(
      "top",
      R"({{printJSON "{\"type\":\"structure\",\"children\":{\"n\":{\"name\":\"n\",\"type\":\"int32\",\"tags\":[\"[required]\"]}}}"}}|{{printJSON "x"}})");
  ASSERT_TRUE(t.has_value()) << t.error().Message();
  Command cmd(Text("x"));
  Result<std::string> out = t->Execute(TemplateValue(&cmd));
  ASSERT_TRUE(out.has_value()) << out.error().Message();
  const std::string skeleton = "{" + std::string(12, ' ') + "\n  \"n\": int32  // [required]\n}|";
  EXPECT_TRUE(out->starts_with(skeleton + "[json.exception.parse_error")) << *out;
}

}  // namespace
}  // namespace quorix::cli::usage
