// The suppressions of the libraries' reports (suppressions.txt) leave the project's races
// reported: a program that races on purpose in the project's code, between two of its
// threads, between its main thread and a callback on one of gRPC's threads (whose stack
// and whose start are gRPC's frames), and between a thread of its own and gRPC's log
// function on a thread that waits in a call, is reported each time, with the racing
// function, and the run's verdict (scripts/tsan-verdict) counts the report the project's.
// What gRPC does on that waiting thread is not taken for the project's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/buildtree/build_tree.h"

namespace quorix::tsan_testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What a run of the planted race program in one mode left: the sanitizer's reports, and the
// run's verdict on them.
struct Judged {
  std::string reports;
  int verdict_exit = -1;
  std::string verdict;
};

Judged RunAndJudge(const std::string& mode) {
  Judged judged;
  const fs::path dir = fs::path(::testing::TempDir()) / ("planted-" + mode);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The build's settings stay (suppressions and all); only the reports go elsewhere, not
  // into the build's folder whose emptiness says a run is clean.
  const std::string command = "TSAN_OPTIONS=log_path=" + (dir / "report").string() + " " +
                              quorix::testing::BuildTreePath(QUORIX_PLANTED_RACE_TESTBIN) + " " +
                              mode;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a report changes no program's exit code";
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    judged.reports += text.str();
  }

  const fs::path verdict = dir.parent_path() / (dir.filename().string() + ".verdict");
  const std::string judge = quorix::testing::SourceTreePath("scripts/tsan-verdict") + " --root " +
                            quorix::testing::SourceTreePath("") + " --build " +
                            quorix::testing::BuildTreePath("") + " " + (dir / "report").string() +
                            ".* >" + verdict.string() + " 2>&1";
  const int ran = std::system(judge.c_str());
  std::ifstream in(verdict);
  std::stringstream said;
  said << in.rdbuf();
  judged.verdict = said.str();
  EXPECT_TRUE(WIFEXITED(ran)) << ran;
  judged.verdict_exit = WEXITSTATUS(ran);
  fs::remove(verdict);
  fs::remove_all(dir);
  return judged;
}

class PlantedRaceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlantedRaceTest, IsReportedWithTheRacingFunction) {
  const Judged judged = RunAndJudge(GetParam());
  EXPECT_THAT(judged.reports, HasSubstr("WARNING: ThreadSanitizer: data race"));
  EXPECT_THAT(judged.reports, HasSubstr("PlantedWrite"));
  EXPECT_EQ(judged.verdict_exit, 1) << judged.verdict;
  EXPECT_THAT(judged.verdict, HasSubstr("report(s) of the project's"));
  EXPECT_THAT(judged.verdict, HasSubstr("PlantedWrite"));
}

INSTANTIATE_TEST_SUITE_P(Races, PlantedRaceTest, ::testing::Values("threads", "grpc", "waiting"));

// gRPC writes a refused connection's status on the thread that waits in the call and reads
// it on its executor thread, ordered by its own lock: no race has an access of the waiting
// thread (the main one, the only one of the program's there). The verdict alone would not
// tell: whether it takes such an access for the project's depends on which copy of
// libstdc++'s string code the linker kept.
TEST(GrpcWorkTest, ACallToARefusingPortIsNoRaceOfTheWaitingThread) {
  const Judged judged = RunAndJudge("refused");
  const std::regex by_main(
      R"(^  (Previous )?(atomic )?([Rr]ead|[Ww]rite) of size \d+ .* by main thread)");
  std::vector<std::string> of_main;
  std::istringstream lines(judged.reports);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, by_main)) of_main.push_back(line);
  }
  EXPECT_THAT(of_main, IsEmpty()) << judged.reports;
  EXPECT_EQ(judged.verdict_exit, 0) << judged.verdict;
}

}  // namespace
}  // namespace quorix::tsan_testing
