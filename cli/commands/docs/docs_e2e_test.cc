// The docs command of the real program over the whole command tree as it stands.
#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "base/lines.h"
#include "base/yaml/document.h"
#include "cli/commands/docs/testing/docs_fixture.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::cli::docs {
namespace {

namespace fs = std::filesystem;
using e2e::CliRunner;
using e2e::RunResult;

// Parses a page as Markdown; false when the parser gives no document.
bool ParsesAsMarkdown(const std::string& text) {
  cmark_node* doc = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
  if (doc == nullptr) return false;
  const bool has_content = cmark_node_first_child(doc) != nullptr;
  cmark_node_free(doc);
  return has_content;
}

std::vector<std::string> Files(const std::string& dir, std::string_view ext) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path().string());
  }
  return out;
}

void CollectLegacyHrefs(const yaml::Node* items, std::vector<std::string>& out) {
  if (items == nullptr) return;
  for (const yaml::Node* item : items->items) {
    if (const yaml::Node* href = item->Find("href")) out.push_back(href->value);
    CollectLegacyHrefs(item->Find("items"), out);
  }
}

void CollectMintlifyPages(const nlohmann::json& group, std::vector<std::string>& out) {
  if (group.contains("root")) out.push_back(group["root"]);
  for (const nlohmann::json& page : group["pages"]) {
    if (page.is_string()) {
      out.push_back(page);
    } else {
      CollectMintlifyPages(page, out);
    }
  }
}

// The entry of `path` in the assistant tree: its header line (a short text may go on over
// more lines) and what follows up to the next command's header. Every header starts with
// the root's name; no flag line does.
std::string EntryOf(const std::string& tree, const std::string& path) {
  size_t at = tree.find("\n" + path + " - ");
  if (at == std::string::npos) at = tree.find("\n" + path + "\n");
  if (at == std::string::npos) return "no entry for " + path;
  const size_t start = at + 1;
  size_t line = tree.find('\n', start) + 1;
  while (line < tree.size() && tree.compare(line, 6, "quorix") != 0) {
    const size_t end = tree.find('\n', line);
    line = end == std::string::npos ? tree.size() : end + 1;
  }
  return tree.substr(start, line - start);
}

// The flag lines of an entry: from its first indented or empty line on.
std::string FlagLinesOf(const std::string& entry) {
  size_t line = 0;
  while (line < entry.size() && entry[line] != ' ' && entry[line] != '\n') {
    const size_t end = entry.find('\n', line);
    line = end == std::string::npos ? entry.size() : end + 1;
  }
  return entry.substr(line);
}

// The lines of the "Flags:" section of a help text, without those that mention the flags
// the assistant tree leaves out.
std::string FlagsSection(const std::string& help) {
  std::string out;
  bool in = false;
  for (std::string_view line : quorix::Lines(help)) {
    if (line.starts_with("Flags:")) {
      in = true;
    } else if (line.starts_with("Global Flags:")) {
      in = false;
    } else if (in && line.find("--async") == std::string::npos &&
               line.find("--diff") == std::string::npos &&
               line.find("--full") == std::string::npos) {
      out.append(line).append("\n");
    }
  }
  return out;
}

class DocsE2ETest : public ::testing::Test {
 protected:
  std::string Out() const { return cli_.Home() + "/site"; }
  CliRunner cli_;
};

TEST_F(DocsE2ETest, LegacyReferenceOfTheWholeTree) {
  RunResult r = cli_.Run({"docs", "generate", Out()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::vector<std::string> pages = Files(Out() + "/reference", ".md");
  ASSERT_GT(pages.size(), 20u);
  for (const std::string& page : pages) {
    const std::string text = testing::ReadFile(page);
    EXPECT_TRUE(ParsesAsMarkdown(text)) << page;
    EXPECT_TRUE(text.starts_with("## Name")) << page;
  }
  EXPECT_TRUE(fs::exists(Out() + "/reference/index.md"));
  EXPECT_TRUE(fs::exists(Out() + "/reference/compute/index.md"));
  EXPECT_FALSE(fs::exists(Out() + "/reference/docs"));
  EXPECT_FALSE(fs::exists(Out() + "/reference/docs.md"));

  // Every entry of the contents names a page that was written.
  auto toc = yaml::Document::Parse(testing::ReadFile(Out() + "/toc-commands.yaml"));
  ASSERT_TRUE(toc && toc->root() != nullptr);
  std::vector<std::string> hrefs;
  CollectLegacyHrefs(toc->root()->Find("items"), hrefs);
  EXPECT_EQ(hrefs.size(), pages.size());
  for (const std::string& href : hrefs) EXPECT_TRUE(fs::exists(Out() + "/" + href)) << href;
}

TEST_F(DocsE2ETest, MintlifyReferenceOfTheWholeTree) {
  RunResult r = cli_.Run({"docs", "generate", "--mintlify", Out()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> pages = Files(Out() + "/reference", ".mdx");
  ASSERT_GT(pages.size(), 20u);
  for (const std::string& page : pages) {
    const std::string text = testing::ReadFile(page);
    EXPECT_TRUE(ParsesAsMarkdown(text)) << page;
    EXPECT_TRUE(text.starts_with("---\ntitle: quorix")) << page;
    EXPECT_NE(text.find("<ReferenceGenerationDate />"), std::string::npos) << page;
  }
  EXPECT_TRUE(testing::ReadFile(Out() + "/snippets/autogenerated/cli/reference-generation-date.mdx")
                  .starts_with("_Auto generated on "));
  const nlohmann::json toc = nlohmann::json::parse(testing::ReadFile(Out() + "/toc-commands.json"));
  std::vector<std::string> listed;
  CollectMintlifyPages(toc, listed);
  ASSERT_FALSE(listed.empty());
  for (const std::string& page : listed) {
    ASSERT_TRUE(page.starts_with("cli/")) << page;
    EXPECT_TRUE(fs::exists(Out() + "/" + page.substr(4) + ".mdx")) << page;
  }
}

TEST_F(DocsE2ETest, CommandsListParsesAsYAMLAndJSON) {
  // The docs commands read no configuration: a broken one does not stop them.
  cli_.WriteConfig(":: not yaml [");
  RunResult yaml = cli_.Run({"docs", "commands-list"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err;
  RunResult json = cli_.Run({"--format", "json", "docs", "commands-list", "--with-deprecated",
                             "--with-hidden", "--with-inner"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  auto y = yaml::Document::Parse(yaml.out);
  ASSERT_TRUE(y && y->root() != nullptr);
  const nlohmann::json j = nlohmann::json::parse(json.out);
  ASSERT_NE(y->root()->Find("name"), nullptr);
  EXPECT_EQ(y->root()->Find("name")->value, "quorix");
  EXPECT_EQ(j["name"], "quorix");
  ASSERT_NE(y->root()->Find("subcommands"), nullptr);
  EXPECT_EQ(y->root()->Find("subcommands")->items.size(), j["subcommands"].size());
  std::set<std::string> top;
  for (const nlohmann::json& c : j["subcommands"]) top.insert(c["name"]);
  EXPECT_TRUE(top.contains("docs"));
  EXPECT_TRUE(top.contains("compute"));

  // Given a file, the list goes there instead, in the chosen format.
  const std::string file = cli_.Home() + "/commands.yaml";
  RunResult to_file = cli_.Run({"docs", "commands-list", file});
  ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(testing::ReadFile(file), yaml.out);
  const std::string json_file = cli_.Home() + "/commands.json";
  ASSERT_EQ(cli_.Run({"--format", "json", "docs", "commands-list", json_file}).exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(testing::ReadFile(json_file))["name"], "quorix");

  RunResult text = cli_.Run({"--format", "text", "docs", "commands-list"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with(" quorix\n")) << text.out.substr(0, 200);

  RunResult table = cli_.Run({"--format", "table", "docs", "commands-list"});
  EXPECT_NE(table.exit_code, 0);
  EXPECT_NE(table.err.find("table format is not supported"), std::string::npos) << table.err;
  EXPECT_EQ(table.out, "");
}

TEST_F(DocsE2ETest, RestAPIAndTelemetryCommandsAndTheAssistantTree) {
  const std::string doc = cli_.Home() + "/openapi.json";
  std::ofstream(doc)
      << R"({"openapi":"3.0.0","paths":{"/compute/v1/disks/{id}":{"get":{},"delete":{}}}})";
  RunResult r = cli_.Run({"docs", "rest-api", doc, Out() + "/rest.json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(testing::ReadFile(Out() + "/rest.json"))["pages"][0],
            "rest-api/reference");

  RunResult t = cli_.Run({"docs", "telemetry-commands"});
  ASSERT_EQ(t.exit_code, 0) << t.err;
  EXPECT_NE(t.out.find("\ndocs.generate\n"), std::string::npos);
  EXPECT_NE(t.out.find("\ncompute.disk.get\n"), std::string::npos);
  // The tree as it runs, with the framework's help and completion commands: the list holds
  // every command the assistant tree names.
  for (const char* path : {"\nhelp\n", "\ncompletion.bash\n", "\ncompletion.fish\n",
                           "\ncompletion.powershell\n", "\ncompletion.zsh\n"}) {
    EXPECT_NE(t.out.find(path), std::string::npos) << path;
  }

  RunResult m = cli_.Run({"docs", "mcp"});
  ASSERT_EQ(m.exit_code, 0) << m.err;
  EXPECT_TRUE(m.out.starts_with("quorix - ")) << m.out.substr(0, 200);
  EXPECT_NE(m.out.find("\nquorix compute disk get - "), std::string::npos);
  EXPECT_EQ(m.out.find("--async"), std::string::npos);

  RunResult bad = cli_.Run({"docs", "generate"});
  EXPECT_EQ(bad.exit_code, 2) << bad.err;
}

// The flag lines of the assistant tree are the "Flags:" section of the plain template
// help: a generated create keeps its groups, "[required]" tags and enum values, a
// hand-written command its aligned lines. The framework's own commands are listed too.
TEST_F(DocsE2ETest, AssistantTreeTakesFlagLinesFromTheTemplateHelp) {
  RunResult m = cli_.Run({"docs", "mcp"});
  ASSERT_EQ(m.exit_code, 0) << m.err;
  struct Case {
    std::vector<std::string> command;
    std::string golden;
  } cases[] = {
      {{"compute", "disk", "create"}, "mcp-compute-disk-create.txt"},
      {{"profile", "create"}, "mcp-profile-create.txt"},
  };
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  for (const Case& c : cases) {
    std::string path = "quorix";
    for (const std::string& word : c.command) path += " " + word;
    const std::string entry = EntryOf(m.out, path);
    EXPECT_EQ(entry, testing::Golden(::quorix::testing::SourceTreePath(QUORIX_DOCS_TESTDATA),
                                     c.golden, entry))
        << path;
    std::vector<std::string> args = c.command;
    args.push_back("--help");
    RunResult help = cli_.Run(args);
    ASSERT_EQ(help.exit_code, 0) << help.err;
    EXPECT_EQ(FlagLinesOf(entry), FlagsSection(help.out)) << path;
  }
  EXPECT_NE(EntryOf(m.out, "quorix compute disk create").find("Metadata:"), std::string::npos);
  for (const char* listed :
       {"\n  - help - Help about any command\n", "\nquorix help - Help about any command\n",
        "\nquorix completion bash - Generate the autocompletion script for bash\n"}) {
    EXPECT_NE(m.out.find(listed), std::string::npos) << listed;
  }
}

}  // namespace
}  // namespace quorix::cli::docs
