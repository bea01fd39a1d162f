// The reference of the program's whole tree, through the real binary: every command of
// the commands list has its page in both page styles and no page is left over; every page
// keeps its sections out of code blocks when cmark-gfm parses it; the three forms of the
// commands list name the same commands; the assistant tree holds every command that is
// not deprecated (and none that is).
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/lines.h"
#include "base/yaml/document.h"
#include "cli/commands/docs/testing/docs_fixture.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::cli::docs::whole_tree_e2e {
namespace {

namespace fs = std::filesystem;
using e2e::CliRunner;
using e2e::RunResult;

// A command of the commands list: its path, whether the list marks it deprecated (in the
// structured forms the mark covers everything below a deprecated group), and whether it
// is listed below an alias (which lists its original's commands under its own name).
struct Listed {
  std::string path;
  bool deprecated = false;
  bool below_alias = false;
};

void Collect(const nlohmann::json& node, const std::string& prefix, bool below_alias,
             std::vector<Listed>& out) {
  const std::string path =
      prefix.empty() ? std::string(node["name"]) : prefix + " " + std::string(node["name"]);
  out.push_back({path, node.value("deprecated", false), below_alias});
  if (node.contains("subcommands")) {
    for (const nlohmann::json& child : node["subcommands"])
      Collect(child, path, below_alias || node.contains("alias_of"), out);
  }
}

void CollectYaml(const yaml::Node& node, const std::string& prefix, std::set<std::string>& out) {
  const yaml::Node* name = node.Find("name");
  ASSERT_NE(name, nullptr);
  const std::string path = prefix.empty() ? name->value : prefix + " " + name->value;
  out.insert(path);
  if (const yaml::Node* subcommands = node.Find("subcommands")) {
    for (const yaml::Node* child : subcommands->items) CollectYaml(*child, path, out);
  }
}

// The commands that get a page: all but the `v1` groups (whose children are aliases of
// the lifted commands) and the hidden `docs` group, with what is below them.
bool Documented(const std::string& path) {
  std::istringstream words(path);
  for (std::string w; words >> w;) {
    if (w == "v1") return false;
  }
  return !(path == "quorix docs" || path.starts_with("quorix docs "));
}

// The command a page documents, from its path below reference/: "compute/disk/create.md"
// is "quorix compute disk create", "compute/index.md" "quorix compute".
std::string CommandOfPage(const fs::path& relative) {
  std::string path = "quorix";
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    fs::path part = *it;
    const bool last = std::next(it) == relative.end();
    if (last) {
      if (part.stem() != "index") path += " " + part.stem().string();
    } else {
      path += " " + part.string();
    }
  }
  return path;
}

std::set<std::string> PagesBelow(const std::string& reference, std::string_view ext) {
  std::set<std::string> commands;
  for (const auto& e : fs::recursive_directory_iterator(reference)) {
    if (!e.is_regular_file()) continue;
    EXPECT_EQ(e.path().extension(), ext) << e.path();
    const std::string command = CommandOfPage(fs::relative(e.path(), reference));
    EXPECT_TRUE(commands.insert(command).second) << "two pages for " << command;
  }
  return commands;
}

// What cmark-gfm makes of a page: the texts of its code blocks, its level-2 headings and
// its HTML blocks.
struct Parsed {
  std::vector<std::string> code;
  int headings = 0;
  std::string html;
};

Parsed Parse(const std::string& text) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
    if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser, ext);
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* doc = cmark_parser_finish(parser);
  Parsed out;
  cmark_iter* iter = cmark_iter_new(doc);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_CODE_BLOCK:
        out.code.emplace_back(cmark_node_get_literal(node));
        break;
      case CMARK_NODE_HEADING:
        if (cmark_node_get_heading_level(node) == 2) ++out.headings;
        break;
      case CMARK_NODE_HTML_BLOCK:
        out.html += cmark_node_get_literal(node);
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  cmark_node_free(doc);
  cmark_parser_free(parser);
  return out;
}

// How many lines of `text` begin with `marker`.
int LinesStartingWith(const std::string& text, const std::string& marker) {
  int n = 0;
  for (std::string_view line : quorix::Lines(text)) n += line.starts_with(marker) ? 1 : 0;
  return n;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class WholeTreeDocsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CliRunner cli;
    RunResult r =
        cli.Run({"--format", "json", "docs", "commands-list", "--with-inner", "--with-deprecated"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    listed_ = new std::vector<Listed>();
    Collect(nlohmann::json::parse(r.out), "", false, *listed_);
  }

  static std::set<std::string> DocumentedCommands() {
    std::set<std::string> out;
    for (const Listed& l : *listed_) {
      if (Documented(l.path)) out.insert(l.path);
    }
    return out;
  }

  std::string Out() const { return cli_.Home() + "/site"; }

  static std::vector<Listed>* listed_;
  CliRunner cli_;
};

std::vector<Listed>* WholeTreeDocsTest::listed_ = nullptr;

TEST_F(WholeTreeDocsTest, EveryCommandHasItsLegacyPageWithItsSectionsIntact) {
  ASSERT_NE(listed_, nullptr);
  RunResult r = cli_.Run({"docs", "generate", Out()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string reference = Out() + "/reference";
  const std::set<std::string> pages = PagesBelow(reference, ".md");
  const std::set<std::string> want = DocumentedCommands();
  EXPECT_GT(want.size(), 900u);
  EXPECT_EQ(pages, want);

  for (const auto& e : fs::recursive_directory_iterator(reference)) {
    if (!e.is_regular_file()) continue;
    const std::string text = testing::ReadFile(e.path());
    const Parsed parsed = Parse(text);
    // An unclosed fence would swallow the sections after it into a code block.
    EXPECT_EQ(parsed.headings, LinesStartingWith(text, "## ")) << e.path();
    EXPECT_GE(parsed.headings, 1) << e.path();
    for (const std::string& code : parsed.code)
      EXPECT_EQ(code.find("\n## "), std::string::npos) << e.path() << ":\n" << code;
  }

  // The contents name exactly the pages written.
  std::set<std::string> hrefs;
  auto toc = yaml::Document::Parse(testing::ReadFile(Out() + "/toc-commands.yaml"));
  ASSERT_TRUE(toc && toc->root() != nullptr);
  std::vector<const yaml::Node*> stack = {toc->root()->Find("items")};
  while (!stack.empty()) {
    const yaml::Node* items = stack.back();
    stack.pop_back();
    if (items == nullptr) continue;
    for (const yaml::Node* item : items->items) {
      if (const yaml::Node* href_node = item->Find("href")) {
        const std::string href = href_node->value;
        EXPECT_TRUE(href.starts_with("reference/")) << href;
        EXPECT_TRUE(hrefs.insert(CommandOfPage(fs::path(href.substr(10)))).second) << href;
        EXPECT_TRUE(fs::is_regular_file(Out() + "/" + href)) << href;
      }
      if (const yaml::Node* children = item->Find("items")) stack.push_back(children);
    }
  }
  EXPECT_EQ(hrefs, pages);
}

TEST_F(WholeTreeDocsTest, EveryCommandHasItsMintlifyPageWithItsSectionsIntact) {
  ASSERT_NE(listed_, nullptr);
  RunResult r = cli_.Run({"docs", "generate", "--mintlify", Out()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string reference = Out() + "/reference";
  const std::set<std::string> pages = PagesBelow(reference, ".mdx");
  EXPECT_EQ(pages, DocumentedCommands());

  for (const auto& e : fs::recursive_directory_iterator(reference)) {
    if (!e.is_regular_file()) continue;
    const std::string text = testing::ReadFile(e.path());
    const Parsed parsed = Parse(text);
    // Each section is an HTML block (a <div> with its <h2>); none may end up as code, nor
    // the generation date that closes the page.
    EXPECT_EQ(Count(parsed.html, "<h2>"), Count(text, "<h2>")) << e.path();
    EXPECT_GE(Count(text, "<h2>"), 1u) << e.path();
    EXPECT_EQ(Count(parsed.html, "<ReferenceGenerationDate />"), 1u) << e.path();
    for (const std::string& code : parsed.code)
      EXPECT_EQ(code.find("<h2>"), std::string::npos) << e.path() << ":\n" << code;
  }

  // Every page path of the contents, and every group's root, is a page; every page of a
  // leaf is in the contents (a group's index page is its root).
  std::set<std::string> listed;
  std::vector<nlohmann::json> stack = {
      nlohmann::json::parse(testing::ReadFile(Out() + "/toc-commands.json"))};
  while (!stack.empty()) {
    nlohmann::json group = stack.back();
    stack.pop_back();
    for (const nlohmann::json& page : group["pages"]) {
      if (page.is_object()) {
        stack.push_back(page);
        continue;
      }
      const std::string p = page;
      ASSERT_TRUE(p.starts_with("cli/reference/")) << p;
      EXPECT_TRUE(fs::is_regular_file(Out() + "/" + p.substr(4) + ".mdx")) << p;
      listed.insert(CommandOfPage(fs::path(p.substr(14) + ".mdx")));
    }
    if (group.contains("root")) {
      const std::string root = group["root"];
      EXPECT_TRUE(fs::is_regular_file(Out() + "/" + root.substr(4) + ".mdx")) << root;
      listed.insert(CommandOfPage(fs::path(root.substr(14) + ".mdx")));
    }
  }
  for (const std::string& page : pages) {
    std::string dir = reference;
    std::istringstream words(page.substr(6));
    for (std::string w; words >> w;) dir += "/" + w;
    if (!fs::is_directory(dir)) EXPECT_TRUE(listed.contains(page)) << page << " has no entry";
  }
  for (const std::string& entry : listed) EXPECT_TRUE(pages.contains(entry)) << entry;
}

TEST_F(WholeTreeDocsTest, CommandsListFormsNameTheSameCommands) {
  ASSERT_NE(listed_, nullptr);
  std::set<std::string> json;
  for (const Listed& l : *listed_) json.insert(l.path);

  RunResult yaml = cli_.Run({"docs", "commands-list", "--with-inner"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err;
  std::set<std::string> from_yaml;
  auto yaml_doc = yaml::Document::Parse(yaml.out);
  ASSERT_TRUE(yaml_doc && yaml_doc->root() != nullptr) << yaml.out;
  CollectYaml(*yaml_doc->root(), "", from_yaml);
  EXPECT_EQ(from_yaml, json);

  RunResult text = cli_.Run({"--format", "text", "docs", "commands-list", "--with-inner"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  std::set<std::string> from_text;
  for (std::string_view line : quorix::Lines(text.out)) {
    if (line.starts_with(" quorix")) from_text.emplace(line.substr(1));
  }
  EXPECT_EQ(from_text, json);
}

TEST_F(WholeTreeDocsTest, AssistantTreeHoldsEveryCommandThatIsNotDeprecated) {
  ASSERT_NE(listed_, nullptr);
  RunResult m = cli_.Run({"docs", "mcp"});
  ASSERT_EQ(m.exit_code, 0) << m.err;
  std::set<std::string> headers;
  for (std::string_view line : quorix::Lines(m.out)) {
    if (!line.starts_with("quorix")) continue;
    headers.emplace(line.substr(0, line.find(" - ")));
  }
  size_t deprecated = 0;
  for (const Listed& l : *listed_) {
    // The tree holds an alias without children; it is resolved when it runs.
    if (l.below_alias) continue;
    if (l.deprecated) {
      ++deprecated;
      EXPECT_FALSE(headers.contains(l.path)) << l.path << " is deprecated";
    } else {
      EXPECT_TRUE(headers.contains(l.path)) << l.path << " is missing";
    }
  }
  EXPECT_GT(deprecated, 0u);
}

}  // namespace
}  // namespace quorix::cli::docs::whole_tree_e2e
