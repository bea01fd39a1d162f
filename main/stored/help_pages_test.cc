#include "main/stored/help_pages.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "cli/core/annotations.h"
#include "cli/core/line_run.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::entry {
namespace {

using cli::Command;

Command& Add(Command& parent, std::string name) {
  return parent.AddCommand(std::make_unique<Command>(cli::Text(std::move(name))));
}

// Each command's page is looked up in `pages` by path; "shared" stands for the blocks
// that every page of a program repeats.
struct PageTree {
  std::unique_ptr<Command> root = std::make_unique<Command>(cli::Text("quorix"));
  std::map<std::string, std::string> pages;

  std::function<std::string(Command&)> Render() {
    return [this](Command& cmd) { return pages.at(cmd.CommandPath()); };
  }
};

std::optional<std::string> Stored(const HelpPagesImage& image, std::string_view path,
                                  std::string_view used_path) {
  std::ostringstream out;
  if (!WriteStoredHelpPage(image.View(), path, used_path, out)) {
    EXPECT_EQ(out.str(), "");
    return std::nullopt;
  }
  return out.str();
}

std::optional<std::string> Stored(const HelpPagesImage& image, std::string_view path) {
  return Stored(image, path, path);
}

// The page comes back byte for byte, whatever its blank lines.
TEST(HelpPagesTest, EveryPageIsWrittenAsRendered) {
  PageTree t;
  Command& compute = Add(*t.root, "compute");
  Command& disk = Add(compute, "disk");
  Add(disk, "create");
  Add(disk, "get");
  Add(*t.root, "version");
  t.pages = {
      {"quorix", "NAME\n    quorix\n\nGLOBAL OPTIONS\n    --help\n"},
      {"quorix compute", ""},
      {"quorix compute disk", "\n\n"},
      {"quorix compute disk create", "\n\nNAME\n\n\n\nSYNOPSIS\n\n\nEND"},
      {"quorix compute disk get", "NAME\n\nGLOBAL OPTIONS\n    --help\n\n\n"},
      {"quorix version", "NAME\n    quorix version\n\nGLOBAL OPTIONS\n    --help\n"},
  };
  const HelpPagesImage image = BuildHelpPages(*t.root, t.Render(), 140);
  EXPECT_EQ(image.View().width, 140);
  for (const auto& [path, page] : t.pages) EXPECT_EQ(Stored(image, path), page) << path;
  EXPECT_EQ(StoredHelpPagePaths(image.View()),
            (std::vector<std::string_view>{"quorix", "quorix compute", "quorix compute disk",
                                           "quorix compute disk create", "quorix compute disk get",
                                           "quorix version"}));
}

TEST(HelpPagesTest, BlocksThatPagesShareAreStoredOnce) {
  PageTree t;
  const std::string shared = "GLOBAL OPTIONS\n    --profile (string)\n       Set a profile.";
  for (int i = 0; i < 20; ++i) {
    const std::string name = "c" + std::to_string(i);
    Add(*t.root, name);
    t.pages["quorix " + name] = "NAME\n    quorix " + name + "\n\n" + shared + "\n";
  }
  t.pages["quorix"] = "NAME\n    quorix\n\n" + shared + "\n";
  const HelpPagesImage image = BuildHelpPages(*t.root, t.Render(), 140);
  const size_t first = image.blob.find(shared);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(image.blob.find(shared, first + 1), std::string::npos);
  EXPECT_EQ(Stored(image, "quorix c7"), t.pages["quorix c7"]);
}

constexpr size_t kSchemaSize = 2000;

// A page through aliases as the help layer makes it: the path typed in the name line and
// in a large block of its own (the input schema), the aliases in a block of their own, the
// rest the command's own body (with runs of blank lines, which the own page's blocks keep).
std::string PageWithAliases(Command& cmd) {
  const std::string used = cli::TypedPath(cmd);
  std::string page = "NAME\n    " + used + "\n\n";
  const std::vector<const Command*> aliases = cli::AliasesPassed(cmd);
  if (!aliases.empty()) {
    page += "ALIAS";
    for (const Command* a : aliases) {
      page += "\n    " + a->CommandPath() + " is an alias of quorix " +
              std::string(*a->Annotation(cli::kAliasOf));
    }
    page += "\n\n";
  }
  page += "\n\nOPTIONS of " + cmd.CommandPath() + "\n\n\n\n    --name (string)\n\n" +
          "SCHEMA\n    " + used + " '\n" + std::string(kSchemaSize, 'o') + "\n    '";
  return page;
}

// The command at `path` ("quorix ..."), by names alone: a path may name an alias itself.
Command* At(Command& root, std::string_view path) {
  Command* c = &root;
  for (const std::string& word : cli::aliasing::Fields(path.substr(path.find(' ') + 1))) {
    c = c->ChildNamed(word);
    if (c == nullptr) return nullptr;
  }
  return c;
}

Command& AddAlias(Command& parent, std::string name, std::string of) {
  Command& alias = Add(parent, std::move(name));
  alias.SetAnnotation(cli::kAliasOf, cli::Text(std::move(of)));
  return alias;
}

// Help through an alias is stored under the path typed, for the command it reaches: an
// alias's original and the commands below it, through further aliases on the way.
TEST(HelpPagesTest, PagesThroughAliasesAreFoundByThePathTyped) {
  std::unique_ptr<Command> root = std::make_unique<Command>(cli::Text("quorix"));
  Command& disk = Add(*root, "disk");
  Add(disk, "get");
  Add(disk, "create");
  AddAlias(*root, "d", "disk");
  AddAlias(*root, "fetch", "disk get");
  Command& v1 = Add(*root, "v1");
  AddAlias(v1, "disk", "disk");
  AddAlias(*root, "old", "v1");
  AddAlias(*root, "gone", "nope");
  // Leads back to its parent: through "d", the walk ends there (that help is rendered).
  AddAlias(disk, "again", "disk");
  const HelpPagesImage image = BuildHelpPages(*root, PageWithAliases, 140);

  struct Case {
    std::string used;  // the path typed
    std::string path;  // the command it reaches
    std::vector<std::string> aliases;
  };
  const Case cases[] = {
      {"quorix d", "quorix disk", {"quorix d"}},
      {"quorix d get", "quorix disk get", {"quorix d"}},
      {"quorix d create", "quorix disk create", {"quorix d"}},
      {"quorix fetch", "quorix disk get", {"quorix fetch"}},
      {"quorix v1 disk get", "quorix disk get", {"quorix v1 disk"}},
      {"quorix old", "quorix v1", {"quorix old"}},
      {"quorix old disk", "quorix disk", {"quorix old", "quorix v1 disk"}},
      {"quorix old disk create", "quorix disk create", {"quorix old", "quorix v1 disk"}},
      {"quorix disk again get", "quorix disk get", {"quorix disk again"}},
  };
  for (const Case& c : cases) {
    const std::string& used = c.used;
    SCOPED_TRACE(used);
    Command* cmd = At(*root, c.path);
    ASSERT_NE(cmd, nullptr);
    // The page typed as `used`: the run's line of those words.
    std::vector<std::string> words = cli::aliasing::Fields(used);
    words.erase(words.begin());
    cli::ResolvedLine line = Resolve(*root, words);
    ASSERT_EQ(line.command, cmd);
    std::vector<std::string> passed;
    for (const cli::PassedAlias& a : line.aliases) passed.push_back(a.alias->CommandPath());
    EXPECT_EQ(passed, c.aliases);
    std::string expected;
    {
      cli::LineRun shown(*cmd, cli::WithLine(cli::Context(), std::move(line)));
      expected = PageWithAliases(*cmd);
    }
    ASSERT_NE(expected.find("NAME\n    " + used + "\n"), std::string::npos);
    EXPECT_EQ(Stored(image, c.path, used), expected);
    // Another command's page, or the command's own page, is not this one.
    EXPECT_EQ(Stored(image, "quorix disk create", used),
              c.path == "quorix disk create" ? std::optional(expected) : std::nullopt);
    EXPECT_EQ(Stored(image, used), std::nullopt);
  }
  // Own pages are found by the command's own path alone.
  EXPECT_EQ(Stored(image, "quorix disk get"), PageWithAliases(*At(*root, "quorix disk get")));
  EXPECT_EQ(Stored(image, "quorix disk get", "quorix disk"), std::nullopt);
  EXPECT_EQ(Stored(image, "quorix disk", "quorix disk get"), std::nullopt);
  for (std::string_view path :
       {"quorix d", "quorix dis", "quorix disk ", "", "disk", "quorix gone", "quorix disk again"})
    EXPECT_EQ(Stored(image, path), std::nullopt) << path;
  EXPECT_EQ(Stored(image, "quorix disk", "quorix d again"), std::nullopt);
  std::ostringstream out;
  EXPECT_FALSE(WriteStoredHelpPage(kNoHelpPages, "quorix", "quorix", out));

  std::vector<std::string_view> paths = StoredHelpPagePaths(image.View());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths,
            (std::vector<std::string_view>{
                "quorix", "quorix d", "quorix d create", "quorix d get", "quorix disk",
                "quorix disk again", "quorix disk again create", "quorix disk again get",
                "quorix disk create", "quorix disk get", "quorix fetch", "quorix old",
                "quorix old disk", "quorix old disk create", "quorix old disk get", "quorix v1",
                "quorix v1 disk", "quorix v1 disk create", "quorix v1 disk get"}));
  // The pages through aliases are their edits: only the five own pages' schemas are stored.
  EXPECT_GT(image.blob.size(), 5 * kSchemaSize);
  EXPECT_LT(image.blob.size() + image.records.size(), 6 * kSchemaSize);
}

// Enough paths that many share a first slot: each is still found, with its own page.
TEST(HelpPagesTest, PathsWhoseSlotsCollideAreEachFound) {
  PageTree t;
  t.pages["quorix"] = "root";
  for (int i = 0; i < 600; ++i) {
    Command& group = Add(*t.root, "g" + std::to_string(i));
    t.pages[group.CommandPath()] = "page of " + group.CommandPath();
  }
  const HelpPagesImage image = BuildHelpPages(*t.root, t.Render(), 140);
  EXPECT_EQ(image.slots.size(), 2048u);
  for (const auto& [path, page] : t.pages) EXPECT_EQ(Stored(image, path), page);
}

TEST(HelpPagesTest, TheSourceDefinesThePages) {
  PageTree t;
  Add(*t.root, "version");
  t.pages = {{"quorix",
              "a \"quoted\" page\n\n\\ \x1b?"
              "?=\n"},
             {"quorix version", "v"}};
  const HelpPagesImage image = BuildHelpPages(*t.root, t.Render(), 120);
  const std::string source = HelpPagesSource(image);
  EXPECT_NE(source.find("const HelpPages& ProgramHelpPages()"), std::string::npos);
  EXPECT_NE(
      source.find(fmt::format("kPages{{120, kPageBlob, {}, kPageRecords, {}, kPageSlots, {}}}",
                              image.blob.size(), image.records.size(), image.slots.size())),
      std::string::npos)
      << source;
  // Escaped: no trigraph, no raw control byte, quotes and backslashes doubled up.
  EXPECT_EQ(source.find("?"
                        "?="),
            std::string::npos);
  EXPECT_EQ(source.find('\x1b'), std::string::npos);
  EXPECT_NE(source.find("a \\\"quoted\\\" page"), std::string::npos);
}

}  // namespace
}  // namespace quorix::entry
