// Every YAML file the real program rewrites (the configuration, the kubeconfig), in turn
// holding a text that YAML refuses: an unterminated double or single quote, a key given
// twice, an unclosed flow collection, a tab as indentation. A lenient reader takes the first
// three without a word (a quote left open runs over the entries after it, the last of two
// keys wins), and a rewrite once wrote back what it had read, losing the rest. Each run must be
// refused with the line and column of the fault and its reader's exit code, the file left
// byte for byte, nothing sent to the platform and nothing made in the home directory.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"

namespace quorix::e2e::malformed_yaml {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kProject[] = "project-e00yaml001";

std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string content;
    if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      content = s.str();
    }
    tree[fs::relative(it->path(), root).string()] = content;
  }
  return tree;
}

// A fault, as the lines around an entry that must not be lost.
struct Fault {
  std::string name;
  // The file's text, given the lines of the entry to keep (the fault stands before it, or
  // repeats a key of it).
  std::function<std::string(const std::string& keep)> text;
  // The line of the fault the error names.
  std::function<int(const std::string& keep)> line;
};

int Lines(const std::string& text) { return static_cast<int>(Count(text, "\n")); }

// A file: where it is, the entry that must survive, the commands that read or rewrite it,
// and the exit code of its refusal.
struct RewrittenFile {
  std::string name;
  std::string relative;
  std::string keep;
  std::vector<std::vector<std::string>> commands;
  int exit_code;
};

class MalformedYamlTest : public FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  // The exit code get-credentials gives a kubeconfig it cannot read for what it holds.
  int KubeconfigRefusal() {
    fs::create_directories(cli_.HomePath(".kube"));
    std::ofstream(cli_.HomePath(".kube/config")) << "clusters: 3\n";
    RunResult r = cli_.Run(kGetCredentials);
    EXPECT_THAT(r.err, HasSubstr("parse kubeconfig: clusters is not a list"));
    fs::remove(cli_.HomePath(".kube/config"));
    return r.exit_code;
  }

  const std::vector<std::string> kGetCredentials = {"de8v", "cluster",           "get-credentials",
                                                    "--id", "mk8scluster-e00c1", "--external"};
};

TEST_F(MalformedYamlTest, EveryRewrittenFileRefusesWhatYamlRefuses) {
  const int kubeconfig_refusal = KubeconfigRefusal();
  ASSERT_NE(kubeconfig_refusal, 0);
  // Each fault stands under a top-level key of its own, `extra`, before the entry to keep.
  const std::vector<Fault> faults = {
      // Told at the quote: the lines after it are not indented as its text would be.
      {"unterminated double quote",
       [](const std::string& keep) { return "extra:\n    a: \"open\n" + keep; },
       [](const std::string&) { return 2; }},
      {"unterminated single quote",
       [](const std::string& keep) { return "extra:\n    a: 'open\n" + keep; },
       [](const std::string&) { return 2; }},
      {"a key twice", [](const std::string& keep) { return "extra: 1\n" + keep + "extra: 2\n"; },
       [](const std::string& keep) { return Lines(keep) + 2; }},
      {"unclosed flow collection", [](const std::string& keep) { return "extra: {a: 1\n" + keep; },
       [](const std::string&) { return 1; }},
      {"tab as indentation", [](const std::string& keep) { return "extra:\n\ta: 1\n" + keep; },
       [](const std::string&) { return 2; }},
  };
  const std::vector<RewrittenFile> files = {
      {"configuration",
       ".quorix/config.yaml",
       "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n        parent-id: " +
           std::string(kProject) + "\n    keepme:\n        endpoint: api.keep\n",
       {{"profile", "create", "c", "--endpoint", "api.c", "--skip-auth"},
        {"config", "set", "parent-id", "project-e00other"},
        {"profile", "list"},
        {"iam", "whoami"}},
       4},
      {"kubeconfig",
       ".kube/config",
       "apiVersion: v1\nkind: Config\nclusters:\n- cluster:\n    server: https://k\n"
       "  name: keepme\ncontexts:\n- context:\n    cluster: keepme\n    user: keepme\n"
       "  name: keepme\ncurrent-context: keepme\nusers:\n- name: keepme\n  user:\n"
       "    token: t\n",
       {kGetCredentials},
       kubeconfig_refusal},
  };
  for (const RewrittenFile& file : files) {
    for (const Fault& fault : faults) {
      const std::string text = fault.text(file.keep);
      const std::string path = cli_.HomePath(file.relative);
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary) << text;
      // With the kubeconfig broken, the configuration must be the platform's.
      if (file.name == "kubeconfig") cli_.WriteConfig(DevProfileConfig(kProject));
      for (const std::vector<std::string>& words : file.commands) {
        SCOPED_TRACE(file.name + " / " + fault.name + " / " + words[0] + " " + words[1]);
        const std::map<std::string, std::string> before = Tree(cli_.Home());
        RunResult r = cli_.Run(words);
        EXPECT_EQ(r.exit_code, file.exit_code) << r.err;
        EXPECT_THAT(r.err,
                    HasSubstr("line " + std::to_string(fault.line(file.keep)) + ", column "));
        EXPECT_EQ(Tree(cli_.Home()), before);
        EXPECT_THAT(platform_->Calls(), IsEmpty());
        platform_->ClearCalls();
      }
      fs::remove(path);
    }
  }
}

// Every YAML the program reads (the configuration, the kubeconfig, a request's --file, the
// job-run configuration), holding a fault a reader once told elsewhere or not at all: a
// byte order mark past the start made part of a key (the setting lost, exit 0, or an
// unknown key without a place), a tab as indentation told a column past the tab, a flow
// collection or a quote left open told at the end of the file. Each is told at the fault,
// or where what is never closed opens, with its reader's exit code, before any call.
TEST_F(MalformedYamlTest, EveryYamlTellsAFaultWhereItStands) {
  const int kubeconfig_refusal = KubeconfigRefusal();
  ASSERT_NE(kubeconfig_refusal, 0);
  const std::string bom = "\xef\xbb\xbf";
  struct Fault {
    std::string name;
    std::string lines;  // after the file's own lines
    int line;           // counted from the first of `lines`
    int column;
    std::string problem;
  };
  const std::string kBom = "a byte order mark is allowed only at the start of the stream";
  const std::string kTab = "tab character may not be used as indentation";
  const Fault faults[] = {
      {"a mark before a key's indentation", "extra:\n    a: 1\n" + bom + "    b: 2\n", 3, 1, kBom},
      {"a mark after a key's indentation", "extra:\n    a: 1\n    " + bom + "b: 2\n", 3, 5, kBom},
      {"a mark before a top-level key", bom + "extra: 1\n", 1, 1, kBom},
      {"a tab after an indented line", "extra:\n    a: 1\n\tb: 2\n", 3, 1, kTab},
      {"a tab after spaces", "extra:\n    a: 1\n    \tb: 2\n", 3, 5, kTab},
      {"a tab after fewer spaces", "extra:\n        a: 1\n    \tb: 2\n", 3, 5, kTab},
      {"an unclosed flow sequence", "extra: [a, b\nother: 1\n", 1, 8,
       "flow sequence without a closing bracket"},
      {"an unclosed flow mapping", "extra: {a: 1\nother: 1\n", 1, 8,
       "flow mapping without a closing brace"},
      {"an unclosed quote", "extra: \"a\n", 1, 8, "double-quoted scalar without closing quote"},
  };
  struct Road {
    std::string name;
    std::string path;
    std::string head;  // the file's own lines
    std::vector<std::string> words;
    int exit_code;
  };
  const std::string run_config = cli_.HomePath("q.yaml");
  const std::string document = cli_.HomePath("disk.yaml");
  const Road roads[] = {
      {"configuration",
       cli_.HomePath(".quorix/config.yaml"),
       "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n        parent-id: " +
           std::string(kProject) + "\n",
       {"config", "get", "parent-id"},
       4},
      {"kubeconfig", cli_.HomePath(".kube/config"), "apiVersion: v1\nkind: Config\n",
       kGetCredentials, kubeconfig_refusal},
      {"--file",
       document,
       "metadata:\n  name: a\n",
       {"compute", "disk", "create", "--file", document},
       2},
      {"job-run configuration",
       run_config,
       "entry: main.py\nplatform: cpu-d3\n",
       {"ai", "job", "run", "--run-config", run_config, "--detach"},
       3},
  };
  std::ofstream(cli_.HomePath("main.py")) << "print('hello')\n";
  for (const Road& road : roads) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(road.name + " / " + fault.name);
      cli_.WriteConfig(DevProfileConfig(kProject));
      fs::create_directories(fs::path(road.path).parent_path());
      // A mark at the very start is the stream's own: it stands after the file's lines.
      std::ofstream(road.path, std::ios::binary) << road.head + fault.lines;
      RunResult r = cli_.Run(road.words);
      EXPECT_EQ(r.exit_code, road.exit_code) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_THAT(r.err,
                  HasSubstr(fmt::format("line {}, column {}: {}\n", Lines(road.head) + fault.line,
                                        fault.column, fault.problem)));
      EXPECT_THAT(platform_->Calls(), IsEmpty());
      platform_->ClearCalls();
      fs::remove(road.path);
    }
  }
  // A mark before a profile's key, where it once made the key another and the setting
  // read as unset, exit 0; a mark that starts the file is the stream's own.
  for (const std::string& line : {bom + "        parent-id: ", "        " + bom + "parent-id: "}) {
    cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n" + line +
                     std::string(kProject) + "\n");
    RunResult r = cli_.Run({"config", "get", "parent-id"});
    EXPECT_EQ(r.exit_code, 4) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr(fmt::format("Error: config: yaml: line 5, column {}: {}\n",
                                             line.starts_with(bom) ? 1 : 9, kBom)));
  }
  cli_.WriteConfig(bom + "default: dev\nprofiles:\n    dev:\n        parent-id: " +
                   std::string(kProject) + "\n");
  RunResult r = cli_.Run({"config", "get", "parent-id"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kProject) + "\n");
}

// Configurations that a reader of text alone reads as something else: a profile merged from a base
// had none of its keys (its calls went to the default endpoint), a tagged value was its bare text
// (a !!binary endpoint its base64), a NUL was told as an escape of what follows it, a profile name
// that is not UTF-8 had no place. Each is refused with its line, column and words, exit 4, before
// any call and by every command that reads or rewrites the file, the file left byte for byte.
TEST_F(MalformedYamlTest, WhatWouldReadAsSomethingElseIsRefusedWithItsPlace) {
  using namespace std::string_literals;
  const std::string head = "default: e2e\nprofiles:\n    base: &b\n        endpoint: api.base\n";
  const struct {
    std::string name;
    std::string text;
    std::string error;
  } cases[] = {
      {"merge key", head + "    e2e: {<<: *b}\n",
       "Error: config: yaml: line 5, column 11: unsupported merge key \"<<\"\n"},
      {"merge key in a block", head + "    e2e:\n        <<: *b\n        tenant-id: t\n",
       "Error: config: yaml: line 6, column 9: unsupported merge key \"<<\"\n"},
      {"binary", head + "    e2e:\n        endpoint: !!binary YXBpLmV2aWwuaW52YWxpZA==\n",
       "Error: config: yaml: line 6, column 19: unsupported tag !!binary\n"},
      {"null with a text", head + "    e2e:\n        parent-id: !!null project-e00x\n",
       "Error: config: yaml: line 6, column 20: unsupported tag !!null\n"},
      {"a local tag", head + "    e2e:\n        endpoint: !vault api.x\n",
       "Error: config: yaml: line 6, column 19: unsupported tag !vault\n"},
      {"NUL before a letter", head + "    e2e:\n        endpoint: a\0m\n"s,
       "Error: config: yaml: line 6, column 20: control characters are not allowed: \\x00\n"},
      {"NUL before the line end", head + "    e2e:\n        endpoint: a\0\n"s,
       "Error: config: yaml: line 6, column 20: control characters are not allowed: \\x00\n"},
      {"NUL at the end", head + "    e2e:\n        endpoint: a\0"s,
       "Error: config: yaml: line 6, column 20: control characters are not allowed: \\x00\n"},
      {"NUL before b", head + "    e2e:\n        endpoint: a\0b\n"s,
       "Error: config: yaml: line 6, column 20: control characters are not allowed: \\x00\n"},
      {"a profile name not UTF-8", head + "    b\xffx:\n        endpoint: api.x\n",
       "Error: config: yaml: line 5, column 6: profile name \"b\\xffx\" is not valid UTF-8\n"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"config", "get", "endpoint"},
      {"compute", "disk", "list"},
      {"config", "set", "parent-id", "project-e00other"},
      {"profile", "create", "c", "--endpoint", "api.c", "--skip-auth"},
  };
  const std::string path = cli_.HomePath(".quorix/config.yaml");
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    for (const std::vector<std::string>& words : commands) {
      SCOPED_TRACE(c.name + " / " + words[0] + " " + words[1]);
      const std::map<std::string, std::string> before = Tree(cli_.Home());
      RunResult r = cli_.Run(words);
      EXPECT_EQ(r.exit_code, 4) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_THAT(r.err, HasSubstr(c.error));
      EXPECT_EQ(Tree(cli_.Home()), before);
      EXPECT_THAT(platform_->Calls(), IsEmpty());
      platform_->ClearCalls();
    }
  }
  // What reads as what it is stays read: a profile that is an alias of another, and tags
  // that leave a value text.
  std::ofstream(path, std::ios::binary)
      << head + "    e2e: *b\n    other:\n        endpoint: !!str api.other\n";
  RunResult r = cli_.Run({"config", "get", "endpoint"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "api.base\n");
  r = cli_.Run({"config", "get", "endpoint", "--profile", "other"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "api.other\n");
}

// Each fault is told at its own line and column, saying what is wrong there: a block
// scalar's first line of text indented less than its indentation indicator asks, its line of
// spaces only deeper than its first line of text, a byte that is not UTF-8 far into a value
// or inside a block scalar, a block scalar's value at its indicator. In the configuration
// and in a generated command's --file alike, before any call.
TEST_F(MalformedYamlTest, EachFaultIsToldWhereItStands) {
  const std::string profile =
      "default: e2e\nprofiles:\n    e2e:\n        parent-id: " + std::string(kProject) + "\n";
  const std::string document = cli_.HomePath("disk.yaml");
  struct Case {
    std::string name;
    std::string config;    // the configuration's text
    std::string document;  // the text of --file, if any
    int exit_code;
    std::string error;
  };
  const Case cases[] = {
      {"configuration, an indentation indicator", profile + "        endpoint: |4\n          a\n",
       "", 4,
       "Error: config: yaml: line 6, column 11: block scalar's first line of text indented 10 "
       "spaces, less than the 12 that the indentation indicator of line 5 asks for\n"},
      {"configuration, a line of spaces only",
       profile + "        endpoint: |\n\n             \n          api.test\n", "", 4,
       "Error: config: yaml: line 7, column 11: block scalar's line of spaces only indented 13 "
       "spaces, deeper than the 10 of its first line of text (line 8)\n"},
      {"configuration, a byte far into a plain value",
       profile + "        endpoint: api.exa\xffmple\n", "", 4,
       "Error: config: profile \"e2e\": endpoint: line 5, column 26: the value is not valid "
       "UTF-8\n"},
      {"configuration, a byte inside a block scalar",
       profile + "        endpoint: |\n\n          api.ex\xff"
                 "ample\n",
       "", 4,
       "Error: config: profile \"e2e\": endpoint: line 7, column 17: the value is not valid "
       "UTF-8\n"},
      {"--file, an indentation indicator", DevProfileConfig(kProject),
       "metadata:\n  name: |3\n    a\nspec:\n  size_gibibytes: 1\n", 2,
       "Error: read protoyaml from file specified by --file: line 3, column 5: block scalar's "
       "first line of text indented 4 spaces, less than the 5 that the indentation indicator "
       "of line 2 asks for\n"},
      {"--file, a line of spaces only", DevProfileConfig(kProject),
       "metadata:\n  name: |\n      \n    a\n", 2,
       "Error: read protoyaml from file specified by --file: line 3, column 5: block scalar's "
       "line of spaces only indented 6 spaces, deeper than the 4 of its first line of text "
       "(line 4)\n"},
      {"--file, a block scalar's value", DevProfileConfig(kProject),
       "metadata:\n  name: a\nspec:\n  size_gibibytes: |\n    abc\n", 2,
       "Error: read protoyaml from file specified by --file: 4:19: spec.size_gibibytes: invalid "
       "integer \"abc\\n\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli_.WriteConfig(c.config);
    std::vector<std::string> words = {"profile", "list"};
    if (!c.document.empty()) {
      std::ofstream(document, std::ios::binary) << c.document;
      words = {"compute", "disk", "create", "--file", document};
    }
    RunResult r = cli_.Run(words);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(platform_->Calls(), IsEmpty());
    platform_->ClearCalls();
  }
}

// The configuration's faults of the issue as a user met them: a quote left open in one
// profile hid the next, and a profile given twice lost its first; now each is refused, and
// once mended the file holds every profile again.
TEST_F(MalformedYamlTest, AMendedConfigurationKeepsEveryProfile) {
  const std::string path = cli_.HomePath(".quorix/config.yaml");
  const std::string broken =
      "default: a\nprofiles:\n    a:\n        endpoint: \"api.example.invalid\n"
      "    b:\n        endpoint: api.example.invalid\n        parent-id: " +
      std::string(kProject) + "\n";
  std::ofstream(path) << broken;
  RunResult r = cli_.Run({"profile", "list"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, HasSubstr("line 4, column 19: "));
  r = cli_.Run({"profile", "create", "c", "--endpoint", "api.c", "--skip-auth"});
  EXPECT_EQ(r.exit_code, 4);
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), broken);

  std::ofstream(path)
      << "default: a\nprofiles:\n    a:\n        endpoint: \"api.example.invalid\"\n"
         "    b:\n        endpoint: api.example.invalid\n";
  r = cli_.Run(
      {"profile", "create", "c", "--endpoint", "api.c", "--token-file", "t", "--skip-auth"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = cli_.Run({"profile", "list"});
  EXPECT_EQ(r.out, "a\nb\nc [default]\n");
}

}  // namespace
}  // namespace quorix::e2e::malformed_yaml
