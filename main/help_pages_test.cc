#include "main/help_pages.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "cli/core/annotations.h"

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

std::optional<std::string> Stored(const HelpPagesImage& image, std::string_view path) {
  std::ostringstream out;
  if (!WriteStoredHelpPage(image.View(), path, out)) return std::nullopt;
  return out.str();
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

// Aliases name the path typed, which the store does not key on; unknown paths find
// nothing and write nothing.
TEST(HelpPagesTest, OnlyCommandsOwnPathsAreFound) {
  PageTree t;
  Add(*t.root, "disk");
  Command& alias = Add(*t.root, "d");
  alias.SetAnnotation(cli::kAliasOf, cli::Text("disk"));
  Add(alias, "get");  // below an alias: stored by its own path
  t.pages = {{"quorix", "root"}, {"quorix disk", "disk"}, {"quorix d get", "get"}};
  const HelpPagesImage image = BuildHelpPages(*t.root, t.Render(), 140);
  EXPECT_EQ(Stored(image, "quorix disk"), "disk");
  EXPECT_EQ(Stored(image, "quorix d get"), "get");
  for (std::string_view path : {"quorix d", "quorix dis", "quorix disk ", "", "disk"}) {
    std::ostringstream out;
    EXPECT_FALSE(WriteStoredHelpPage(image.View(), path, out)) << path;
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out;
  EXPECT_FALSE(WriteStoredHelpPage(kNoHelpPages, "quorix", out));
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
