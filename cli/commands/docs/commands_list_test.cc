#include "cli/commands/docs/commands_list.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/yaml/document.h"
#include "cli/commands/docs/testing/docs_fixture.h"
#include "cli/core/annotations.h"
#include "cli/core/walk.h"
#include "cli/flags/normalization_switch.h"
#include "tests/buildtree/build_tree.h"

namespace quorix::cli::docs {
namespace {

using ::quorix::testing::SourceTreePath;

using testing::Golden;

class CommandsListTest : public ::testing::Test {
 protected:
  Result<std::string> List(const CommandsListOptions& o, std::string_view format) {
    std::ostringstream out;
    Status s = PrintCommandsList(*root_, out, o, format);
    if (!s) return Fail(s.error());
    return out.str();
  }
  Command& At(std::vector<std::string> path) {
    return *root_->Owned(Resolve(*root_, path).command);
  }

  std::unique_ptr<Command> root_ = testing::NewFixtureTree();
};

TEST_F(CommandsListTest, GoldenListsInEveryForm) {
  struct Case {
    std::string format;
    CommandsListOptions options;
    std::string golden;
  };
  const Case cases[] = {
      {"yaml", {}, "commands-list.yaml"},
      {"json", {}, "commands-list.json"},
      {"text", {}, "commands-list.txt"},
      {"yaml",
       {.with_inner = true, .with_deprecated = true, .with_hidden = true},
       "commands-list-all.yaml"},
      {"text",
       {.with_inner = true, .with_deprecated = true, .with_hidden = true},
       "commands-list-all.txt"},
  };
  for (const Case& c : cases) {
    Result<std::string> text = List(c.options, c.format);
    ASSERT_TRUE(text.has_value()) << c.golden << ": " << text.error().Message();
    EXPECT_EQ(*text, Golden(SourceTreePath(QUORIX_DOCS_TESTDATA), c.golden, *text)) << c.golden;
  }
}

TEST_F(CommandsListTest, StructuredFormsParseBackAndAgree) {
  const CommandsListOptions all{.with_inner = true, .with_deprecated = true, .with_hidden = true};
  const std::string yaml_text = *List(all, "yaml");
  auto yaml_doc = yaml::Document::Parse(yaml_text);
  ASSERT_TRUE(yaml_doc) << yaml_doc.error().Message();
  const yaml::Node& yaml = *yaml_doc->root();
  const nlohmann::json json = nlohmann::json::parse(*List(all, "json"));
  ASSERT_NE(yaml.Find("name"), nullptr);
  EXPECT_EQ(yaml.Find("name")->value, "quorix");
  EXPECT_EQ(json["name"], "quorix");
  // compute → disk → create carries its schema as a string; the deprecated list command is
  // marked, and so is everything below a deprecated command.
  const nlohmann::json& disk = json["subcommands"][0]["subcommands"][0];
  ASSERT_EQ(disk["name"], "disk");
  EXPECT_EQ(disk["subcommands"][0]["input_json_schema"], testing::kCreateSchema);
  const yaml::Node* create = yaml.Find("subcommands")->items[0]->Find("subcommands")->items[0];
  create = create->Find("subcommands")->items[0];
  ASSERT_NE(create->Find("input_json_schema"), nullptr);
  EXPECT_EQ(create->Find("input_json_schema")->value, testing::kCreateSchema);
  const nlohmann::json& list = disk["subcommands"][2];
  ASSERT_EQ(list["name"], "list");
  EXPECT_EQ(list["deprecated"], true);
  EXPECT_EQ(list["flags"][0],
            nlohmann::json::parse(
                R"({"deprecated":true,"deprecation_details":"use --query","name":"filter"})"));
  // The alias lists its target's contents under its own name.
  const nlohmann::json& disks = json["subcommands"][1];
  ASSERT_EQ(disks["name"], "disks");
  EXPECT_EQ(disks["alias_of"], "compute disk");
  EXPECT_EQ(disks["subcommands"].size(), disk["subcommands"].size());
  // Hidden flags only on request; the HTML-sensitive "<" and "&" escaped in JSON.
  EXPECT_NE(List(all, "json")->find("\\u003cname\\u003e \\u0026"), std::string::npos);
  EXPECT_EQ(List({}, "json")->find("secret-global"), std::string::npos);
  EXPECT_NE(List(all, "json")->find("secret-global"), std::string::npos);
}

TEST_F(CommandsListTest, InnerIsLeftOutUnlessAsked) {
  EXPECT_EQ(List({}, "yaml")->find("tool"), std::string::npos);
  EXPECT_NE(List({.with_inner = true, .with_deprecated = false, .with_hidden = false}, "yaml")
                ->find("tool"),
            std::string::npos);
}

TEST_F(CommandsListTest, FlagAliasesAreCheckedAgainstTheFlags) {
  Command& get = At({"compute", "disk", "get"});
  struct Case {
    std::string aliases;
    std::string error;  // empty: listed
  };
  const Case cases[] = {
      {R"([{"alias":"identifier","flag":"id"}])", ""},
      {"null", ""},
      {R"([{"alias":"name","flag":"nope"}])",
       R"(collecting commands: compute disk get collecting aliases for command get: flag "nope" not found for alias "name")"},
      {R"([{"alias":"id","flag":"id"}])",
       R"(collecting commands: compute disk get collecting aliases for command get: alias "id" is shadowing an existing local flag)"},
      {R"([{"alias":"format","flag":"id"}])",
       R"(collecting commands: compute disk get collecting aliases for command get: alias "format" is shadowing an existing inherited flag)"},
  };
  for (const Case& c : cases) {
    get.SetAnnotation(kFlagAliases, c.aliases);
    Result<std::string> text = List({}, "json");
    if (c.error.empty()) {
      EXPECT_TRUE(text.has_value()) << c.aliases;
    } else {
      ASSERT_FALSE(text.has_value()) << c.aliases;
      EXPECT_EQ(text.error().Message(), c.error);
    }
  }
  get.SetAnnotation(kFlagAliases, R"([{"alias":"identifier","flag":"id"}])");
  EXPECT_NE(List({}, "text")->find("  Aliases:\n  --identifier -> --id\n\n"), std::string::npos);
  get.SetAnnotation(kFlagAliases, "{not json");
  Result<std::string> text = List({}, "text");
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().Message().find("printing commands: compute disk get collecting aliases "
                                        "for command get: unmarshalling flag aliases"),
            std::string::npos)
      << text.error().Message();
}

TEST_F(CommandsListTest, OtherFormatsAreRefusedAndTheSwitchIsOffAfterwards) {
  std::ostringstream out;
  Status s = PrintCommandsList(*root_, out, {}, "table");
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().Message(), "table format is not supported");
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(flags::SkipFlagNormalization().load());
}

TEST_F(CommandsListTest, AWriteFailureIsReported) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(PrintCommandsList(*root_, out, {}, "yaml").has_value());
  EXPECT_FALSE(PrintCommandsList(*root_, out, {}, "text").has_value());
}

}  // namespace
}  // namespace quorix::cli::docs
