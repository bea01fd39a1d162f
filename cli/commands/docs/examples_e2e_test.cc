// Every example of every command of the real program, as the user copies it from
// `--help` and from both kinds of reference pages, is shell a user can paste: plain
// blanks, line continuations that end their lines, and syntax that bash accepts once the
// <placeholders> are filled in.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "cli/commands/docs/testing/docs_fixture.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::cli::docs::examples_e2e {
namespace {

namespace fs = std::filesystem;
using e2e::CliRunner;
using e2e::RunResult;

// One code block of an example and where the user saw it.
struct Snippet {
  std::string where;
  std::string code;
};

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Every command path of the tree, hidden, deprecated and inner ones included.
void CollectPaths(const nlohmann::json& node, const std::vector<std::string>& path,
                  std::vector<std::vector<std::string>>& out) {
  out.push_back(path);
  if (!node.contains("subcommands")) return;
  for (const nlohmann::json& child : node["subcommands"]) {
    std::vector<std::string> next = path;
    next.push_back(child["name"]);
    CollectPaths(child, next, out);
  }
}

// The code blocks of a help screen's EXAMPLES section: there the titles start with
// no-break spaces and the code lines with ordinary ones.
void HelpSnippets(const std::string& where, const std::string& help, std::vector<Snippet>& out) {
  bool in_examples = false;
  std::string code;
  const auto flush = [&] {
    if (!code.empty()) out.push_back({where, code});
    code.clear();
  };
  for (const std::string& line : Lines(help)) {
    if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') {  // a section heading
      flush();
      in_examples = line == "EXAMPLES";
      continue;
    }
    if (!in_examples) continue;
    if (line.starts_with(" ")) {
      code += line + "\n";
    } else {
      flush();
    }
  }
  flush();
}

// The fenced code blocks of a page's examples section, which runs from `heading` to the
// next line that starts with `next_section`.
void PageSnippets(const std::string& where, const std::string& page, std::string_view heading,
                  std::string_view next_section, std::vector<Snippet>& out) {
  bool in_examples = false;
  bool in_code = false;
  std::string code;
  for (const std::string& line : Lines(page)) {
    const std::string_view trimmed =
        std::string_view(line).substr(std::min(line.find_first_not_of(' '), line.size()));
    if (!in_code && trimmed.starts_with(heading)) {
      in_examples = true;
      continue;
    }
    if (!in_examples) continue;
    if (!in_code && trimmed.starts_with(next_section)) break;
    if (line.starts_with("```")) {
      if (in_code) out.push_back({where, code});
      in_code = !in_code;
      code.clear();
    } else if (in_code) {
      code += line + "\n";
    }
  }
}

std::vector<std::string> Files(const std::string& dir, std::string_view ext) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path().string());
  }
  return out;
}

class ExamplesE2ETest : public ::testing::Test {
 protected:
  // Fails the test for every snippet that a shell would not take as written.
  void ExpectPastable(const std::vector<Snippet>& snippets) {
    // A placeholder such as <disk_ID> or network_<ssd|hdd> stands for a word the user fills
    // in; as written it is a redirection, so it becomes a word before bash reads it.
    static const std::regex kPlaceholder("<[^<>\\s]+>");
    for (const Snippet& s : snippets) {
      EXPECT_EQ(s.code.find("\u00a0"), std::string::npos)
          << s.where << ": a no-break space is no blank to a shell:\n"
          << s.code;
      for (const std::string& line : Lines(s.code)) {
        EXPECT_FALSE(line.ends_with(" ") || line.ends_with("\t"))
            << s.where << ": a line ends in a blank, which a backslash before it escapes:\n["
            << line << "]";
      }
      const std::string filled = std::regex_replace(s.code, kPlaceholder, "word");
      const RunResult r = bash_.Run({"-n"}, filled);
      EXPECT_EQ(r.exit_code, 0) << s.where << ": bash -n: " << r.err << "\n" << filled;
    }
  }

  CliRunner cli_;
  CliRunner bash_{"/bin/bash"};
};

TEST_F(ExamplesE2ETest, EveryHelpExamplePastesIntoAShell) {
  const RunResult list = cli_.Run({"--format", "json", "docs", "commands-list", "--with-hidden",
                                   "--with-inner", "--with-deprecated"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  std::vector<std::vector<std::string>> paths;
  CollectPaths(nlohmann::json::parse(list.out), {}, paths);
  ASSERT_GT(paths.size(), 100u);

  // Four runs at a time: a few hundred help screens one after another take a while.
  constexpr size_t kParallel = 4;
  std::vector<std::future<std::vector<RunResult>>> runs;
  for (size_t first = 0; first < kParallel; ++first) {
    runs.push_back(std::async(std::launch::async, [&, first] {
      std::vector<RunResult> results;
      for (size_t i = first; i < paths.size(); i += kParallel) {
        std::vector<std::string> args = paths[i];
        args.push_back("--help");
        results.push_back(cli_.Run(args));
      }
      return results;
    }));
  }
  std::vector<std::vector<RunResult>> results;
  for (auto& run : runs) results.push_back(run.get());
  std::vector<Snippet> snippets;
  for (size_t i = 0; i < paths.size(); ++i) {
    const RunResult& help = results[i % kParallel][i / kParallel];
    std::string where = "quorix";
    for (const std::string& name : paths[i]) where += " " + name;
    ASSERT_EQ(help.exit_code, 0) << where << ": " << help.err;
    HelpSnippets(where + " --help", help.out, snippets);
  }
  // The compute and logging commands carry examples; a parser that found none would pass
  // everything.
  ASSERT_GT(snippets.size(), 40u);
  ExpectPastable(snippets);
}

TEST_F(ExamplesE2ETest, EveryReferencePageExamplePastesIntoAShell) {
  const std::string legacy = cli_.Home() + "/legacy";
  const std::string mintlify = cli_.Home() + "/mintlify";
  RunResult r = cli_.Run({"docs", "generate", legacy});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"docs", "generate", "--mintlify", mintlify});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::vector<Snippet> legacy_snippets;
  for (const std::string& page : Files(legacy + "/reference", ".md")) {
    PageSnippets(page, testing::ReadFile(page), "## Examples", "## ", legacy_snippets);
  }
  std::vector<Snippet> mintlify_snippets;
  for (const std::string& page : Files(mintlify + "/reference", ".mdx")) {
    PageSnippets(page, testing::ReadFile(page), "<h2>Examples</h2>", "<h2>", mintlify_snippets);
  }
  ASSERT_GT(legacy_snippets.size(), 40u);
  EXPECT_EQ(mintlify_snippets.size(), legacy_snippets.size());
  ExpectPastable(legacy_snippets);
  ExpectPastable(mintlify_snippets);
}

}  // namespace
}  // namespace quorix::cli::docs::examples_e2e
