// A save in place of the configuration through the real program while another user, who may
// only read the file, holds it: a read lock on the in-place mark (QUORIX_READ_MARK_HOLDER),
// a reader of the program's own stopped while it reads (QUORIX_SAVE_CRASH_TESTBIN, which
// stops itself there), a shared flock. The writer waits for none of them for good, and
// leaves nothing when it gives up or is ended meanwhile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/other_user.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e::writer_waits {
namespace {

using ::quorix::testing::BuildTreePath;
using ::testing::HasSubstr;
using ::testing::Not;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::WriteFile;

constexpr char kConfig[] = R"(default: a
profiles:
    a:
        endpoint: api.a.test
)";

std::string ReadText(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

// The number of times `part` stands in `text`.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A holder of the file, as another user who may only read it: started and holding, or let
// go of (it ends).
struct Road {
  const char* name;
  std::function<std::unique_ptr<CliProcess>()> hold;
  std::function<void(CliProcess&)> let_go;
  std::string notice;  // the writer's line while it waits
  std::string error;   // what its error says once it gives up
};

// The configuration of root (the test), 0644 and with a second name so that it is saved in
// place, in the home of nobody, who may read it and write nothing of it.
class WriterWaitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || home_.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
    std::filesystem::create_directories(Dir());
    WriteFile(Config(), kConfig);
    ASSERT_EQ(::chmod(Config().c_str(), 0644), 0);
    ASSERT_EQ(::link(Config().c_str(), (Dir() + "/linked.yaml").c_str()), 0);
    writer_.SetEnv("HOME", home_.Dir());
  }
  std::string Dir() const { return home_.Path(".quorix"); }
  std::string Config() const { return Dir() + "/config.yaml"; }

  // Each thing a reader who may only read the file may hold of it that a writer in place
  // waits for.
  std::vector<Road> Roads() {
    const std::string reading =
        "Warning: waiting for another process reading " + Config() + " to finish\n";
    const std::string reading_error =
        "write " + Config() +
        ": another process is reading the file and has not finished after 10 s; the file is "
        "left as it was: run the command again once that process has ended";
    auto says_held = [](CliProcess& p) {
      EXPECT_TRUE(p.ReadUntil([](const std::string& out) { return out == "held\n"; })) << p.err();
    };
    auto ends = [](CliProcess& p) { (void)p.Stop(SIGTERM); };
    return {
        {"a read lock on the in-place mark",
         [=, this] {
           std::unique_ptr<CliProcess> p =
               home_.StartAs(kNobody, {}, readers_,
                             home_.Reachable(BuildTreePath(QUORIX_READ_MARK_HOLDER)), {Config()});
           says_held(*p);
           return p;
         },
         ends, reading, reading_error},
        {"a reader of the program stopped while it reads",
         [=, this] {
           const std::string stopped = home_.Path("stopped");
           std::filesystem::remove(stopped);
           readers_.SetEnv("QUORIX_TEST_STOP_IN_READ", stopped);
           std::unique_ptr<CliProcess> p = home_.StartAs(
               kNobody, {}, readers_, home_.Reachable(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)),
               {"profile", "list"});
           readers_.SetEnv("QUORIX_TEST_STOP_IN_READ", std::nullopt);
           const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
           while (!std::filesystem::exists(stopped) &&
                  std::chrono::steady_clock::now() < deadline) {
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
           }
           EXPECT_TRUE(std::filesystem::exists(stopped));
           return p;
         },
         // Let go on, it reads the file whole and lists its profile.
         [](CliProcess& p) {
           RunResult r = p.Stop(SIGCONT, std::chrono::seconds(60));
           EXPECT_EQ(r.exit_code, 0) << r.err;
           EXPECT_THAT(r.out, HasSubstr("a [default]"));
         },
         reading, reading_error},
        {"a shared flock of the file",
         [=, this] {
           std::unique_ptr<CliProcess> p = home_.StartAs(
               kNobody, {}, readers_, "/bin/sh",
               {"-c", "exec 9<\"$0\" && flock -s 9 && echo held && exec sleep 600", Config()});
           says_held(*p);
           return p;
         },
         ends, "Warning: waiting for another process to let go of its lock on " + Config() + "\n",
         "lock config file: lock " + Config() +
             ": another process holds it and has not let go of it after 10 s"},
    };
  }

  // That the file holds what it held, through both names, with nothing beside it.
  void ExpectUntouched() {
    EXPECT_EQ(ReadText(Config()), kConfig);
    EXPECT_EQ(ReadText(Dir() + "/linked.yaml"), kConfig);
    EXPECT_EQ(EntryNames(Dir()), (std::set<std::string>{"config.yaml", "linked.yaml"}));
  }

  NobodysHome home_;
  CliRunner writer_;   // root's runs, in nobody's home
  CliRunner readers_;  // the environment of nobody's
};

// The writer says once what it waits for, then gives up after 10 s with exit code 5, naming
// the file, which it leaves as it was with nothing beside it; once the reader has let go, it
// writes.
TEST_F(WriterWaitsTest, AWriterGivesUpOnAReaderThatDoesNotLetGoAndLeavesTheFile) {
  for (const Road& road : Roads()) {
    SCOPED_TRACE(road.name);
    std::unique_ptr<CliProcess> held = road.hold();
    RunResult r = writer_.Run({"config", "set", "parent-id", "project-new"});
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_EQ(Count(r.err, road.notice), 1) << r.err;
    EXPECT_THAT(r.err, HasSubstr(road.error));
    EXPECT_LT(r.err.find(road.notice), r.err.find(road.error)) << r.err;
    ExpectUntouched();
    road.let_go(*held);
    RunResult next = writer_.Run({"config", "set", "parent-id", "project-new"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_THAT(next.err, Not(HasSubstr("Warning")));
    EXPECT_THAT(ReadText(Dir() + "/linked.yaml"), HasSubstr("parent-id: project-new"));
    WriteFile(Config(), kConfig);
  }
}

// Ctrl-C, or a service manager's SIGTERM, while the writer waits: it ends by the signal, and
// leaves no copy, no lock file, and the file as it was.
TEST_F(WriterWaitsTest, ASignalWhileAWriterWaitsEndsItWithNothingLeft) {
  for (const Road& road : Roads()) {
    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(road.name) + ", signal " + std::to_string(signal));
      std::unique_ptr<CliProcess> held = road.hold();
      std::unique_ptr<CliProcess> run =
          writer_.Start({"config", "set", "parent-id", "project-new"});
      EXPECT_TRUE(run->ReadUntil([&](const std::string&) {
        return run->err().find(road.notice) != std::string::npos;
      })) << run->err();
      RunResult r = run->Stop(signal, std::chrono::seconds(60));
      EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
      EXPECT_THAT(r.err, Not(HasSubstr("after 10 s")));
      ExpectUntouched();
      road.let_go(*held);
    }
  }
}

}  // namespace
}  // namespace quorix::e2e::writer_waits
