// Every command of the program's tree that takes positional words puts them somewhere or
// refuses them; none drops a word in silence. Through the real binary against the fake
// platform, each command that has an `--id` flag (help lists its "id" argument) is run
// with an ID-shaped word, which must reach a request it sends; each generated command
// without one must refuse the word (exit 3) and send nothing. The hand-written commands
// without `--id` that take words are listed in positional_commands.txt with where their
// words go, and the list must match the tree. And help and the command line agree: a
// command whose help names positional arguments takes words.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/treecoverage/tree_records.h"

namespace quorix::testing::positional_args {
namespace {

namespace pb = google::protobuf;

constexpr char kProject[] = "project-e00tree0001";
// Reads as a resource ID: a word of letters, digits and dashes.
constexpr char kWord[] = "probe-e00tree0word";

// The word of a command that reads an ID's type to know what to call.
std::string WordFor(const std::string& path) {
  if (path == "quorix ai get") return "aijob-e00tree0word";
  return kWord;
}

// Whether a string of `m` at any depth (repeated and map values too) is `text`.
bool Holds(const pb::Message& m, std::string_view text) {
  const pb::Reflection* r = m.GetReflection();
  std::vector<const pb::FieldDescriptor*> fields;
  r->ListFields(m, &fields);
  for (const pb::FieldDescriptor* f : fields) {
    const bool repeated = f->is_repeated();
    const int n = repeated ? r->FieldSize(m, f) : 1;
    for (int i = 0; i < n; ++i) {
      if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING) {
        std::string scratch;
        const std::string& s = repeated ? r->GetRepeatedStringReference(m, f, i, &scratch)
                                        : r->GetStringReference(m, f, &scratch);
        if (s == text) return true;
      } else if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
        if (Holds(repeated ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f), text))
          return true;
      }
    }
  }
  return false;
}

struct Listed {
  std::string path;
  std::string where;
  int line = 0;
};

// "<command path>: <where its words go>" a line; "#" lines and empty lines are comments.
std::vector<Listed> ParseList(const std::string& text) {
  std::vector<Listed> out;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) {
      out.push_back({line, "", number});
      continue;
    }
    out.push_back({line.substr(0, colon), line.substr(colon + 2), number});
  }
  return out;
}

class TreePositionalArgsTest : public e2e::FakePlatformTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ProgramTree().read); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    // Operations end at once: a delete or an action has nothing to wait for.
    platform_->SetOperationPolls(0);
  }

  static const Tree& tree() { return ProgramTree(); }

  // Whether `path` is a method command of a generated package.
  static bool Generated(const std::string& path) { return tree().methods.contains(path); }
};

TEST_F(TreePositionalArgsTest, AnIdGoesIntoTheRequestOrIsRefusedBeforeAnyCall) {
  int used = 0;
  int refused = 0;
  for (const Positional& p : tree().positional) {
    if (!p.id_flag && !Generated(p.path)) continue;
    SCOPED_TRACE(p.path);
    platform_->ClearCalls();
    const std::string word = WordFor(p.path);
    e2e::RunResult r =
        cli_.Run(e2e::Words(PathWords(p.path), {word}), "", std::chrono::seconds(30));
    const std::vector<fakeplatform::RecordedCall> calls = platform_->Calls();
    if (p.id_flag) {
      bool sent = false;
      for (const fakeplatform::RecordedCall& call : calls)
        sent = sent || Holds(*call.request, word);
      EXPECT_TRUE(sent) << "help lists its \"id\" argument, yet no request holds the word (exit "
                        << r.exit_code << ", " << calls.size() << " calls)\n"
                        << r.err;
      ++used;
      continue;
    }
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("takes no ID, only input data (json or yaml)"), std::string::npos)
        << r.err;
    EXPECT_TRUE(calls.empty()) << calls.size() << " calls, the first " << calls[0].method;
    ++refused;
  }
  // Both kinds are there in numbers: the walk did not miss the tree.
  EXPECT_GT(used, 300);
  EXPECT_GT(refused, 200);
}

TEST_F(TreePositionalArgsTest, HandWrittenCommandsThatTakeWordsAreListedWithWhereTheyGo) {
  const std::vector<Listed> list =
      ParseList(ReadWhole(SourceTreePath(QUORIX_TREE_COVERAGE_DATA) + "/positional_commands.txt"));
  ASSERT_FALSE(list.empty());
  std::set<std::string> listed;
  for (const Listed& l : list) {
    SCOPED_TRACE("positional_commands.txt:" + std::to_string(l.line));
    EXPECT_TRUE(listed.insert(l.path).second) << l.path << " is listed twice";
    EXPECT_GE(l.where.size(), 10u) << l.path << " does not say where its words go";
  }
  std::set<std::string> in_tree;
  std::string missing;
  for (const Positional& p : tree().positional) {
    if (p.id_flag || Generated(p.path)) continue;
    in_tree.insert(p.path);
    if (!listed.contains(p.path)) missing += "\n  " + p.path;
  }
  EXPECT_EQ(missing, "") << "these commands take positional words and "
                            "positional_commands.txt does not say where they go:";
  std::string stale;
  for (const std::string& path : listed) {
    if (!in_tree.contains(path)) stale += "\n  " + path;
  }
  EXPECT_EQ(stale, "") << "listed in positional_commands.txt, yet no such command without --id "
                          "takes positional words:";
}

TEST_F(TreePositionalArgsTest, HelpNamesOnlyPositionalArgumentsTheCommandTakes) {
  std::string refused;
  for (const HelpArgs& h : tree().help_args) {
    if (h.check != "takes")
      refused += "\n  " + h.path + " (help names: " + h.names + "): " + h.check;
  }
  EXPECT_EQ(refused, "") << "help names positional arguments these commands refuse:";
  // The generated commands with an ID are among them: the walk did not miss the tree.
  EXPECT_GT(tree().help_args.size(), 300u);
}

}  // namespace
}  // namespace quorix::testing::positional_args
