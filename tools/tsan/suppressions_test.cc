// The suppressions of the libraries' reports (suppressions.txt) leave the project's races
// reported: a program that races on purpose in the project's code, between two of its
// threads and between its main thread and a callback on one of gRPC's threads (whose stack
// and whose start are gRPC's frames), is reported each time, with the racing function, and
// the run's verdict (scripts/tsan-verdict) counts the report the project's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/buildtree/build_tree.h"

namespace quorix::tsan_testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PlantedRaceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlantedRaceTest, IsReportedWithTheRacingFunction) {
  const fs::path dir = fs::path(::testing::TempDir()) / (std::string("planted-") + GetParam());
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The build's settings stay (suppressions and all); only the reports go elsewhere, not
  // into the build's folder whose emptiness says a run is clean.
  const std::string command = "TSAN_OPTIONS=log_path=" + (dir / "report").string() + " " +
                              quorix::testing::BuildTreePath(QUORIX_PLANTED_RACE_TESTBIN) + " " +
                              GetParam();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a report changes no program's exit code";
  std::string reports;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    reports += text.str();
  }
  EXPECT_THAT(reports, HasSubstr("WARNING: ThreadSanitizer: data race"));
  EXPECT_THAT(reports, HasSubstr("PlantedWrite"));

  const fs::path verdict = dir.parent_path() / (dir.filename().string() + ".verdict");
  const std::string judge = quorix::testing::SourceTreePath("scripts/tsan-verdict") + " --root " +
                            quorix::testing::SourceTreePath("") + " --build " +
                            quorix::testing::BuildTreePath("") + " " + (dir / "report").string() +
                            ".* >" + verdict.string() + " 2>&1";
  const int judged = std::system(judge.c_str());
  std::ifstream in(verdict);
  std::stringstream said;
  said << in.rdbuf();
  ASSERT_TRUE(WIFEXITED(judged)) << judged;
  EXPECT_EQ(WEXITSTATUS(judged), 1) << said.str();
  EXPECT_THAT(said.str(), HasSubstr("report(s) of the project's"));
  EXPECT_THAT(said.str(), HasSubstr("PlantedWrite"));
  fs::remove(verdict);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Races, PlantedRaceTest, ::testing::Values("threads", "grpc"));

}  // namespace
}  // namespace quorix::tsan_testing
