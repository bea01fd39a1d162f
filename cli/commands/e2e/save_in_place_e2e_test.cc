// Saves in place of the configuration through the real program: writers through a file and
// a hard link to it, as root and as the user; a termination signal while the file is
// rewritten; a run killed with the file torn, and what the next runs tell; readers while a
// write in place is under way; what another user puts beside the file; a file-size limit.
// The runner's binary for the steps of a save is QUORIX_SAVE_CRASH_TESTBIN (main/testing).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/fs/testing/access_cases.h"
#include "base/signal_chain.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/injected_step.h"
#include "tests/e2e/other_user.h"
#include "tests/testmain/sanitized.h"
#include "vosdk/config/config.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e::save_in_place {
namespace {

using ::quorix::testing::BuildTreePath;
using ::testing::HasSubstr;
using ::testing::Not;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::WriteFile;

std::string ReadText(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

bool Decodes(const std::string& text, vosdk::config::Config* out = nullptr) {
  vosdk::config::Config config = vosdk::config::NewConfig();
  const bool ok = static_cast<bool>(vosdk::config::DecodeConfig(text, config));
  if (out != nullptr) *out = config;
  return ok;
}

// The names in `dir` that a save leaves only when it is cut short.
std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> left;
  for (const std::string& name : EntryNames(dir)) {
    if (name.find(".bak-") != std::string::npos || name.find(".tmp-") != std::string::npos ||
        name.ends_with(".lock")) {
      left.push_back(name);
    }
  }
  return left;
}

// The copy a write in place keeps in `dir` (the last by name), or "" when there is none.
std::string CopyIn(const std::string& dir) {
  std::string copy;
  for (const std::string& name : EntryNames(dir)) {
    if (name.find(".bak-") != std::string::npos) copy = dir + "/" + name;
  }
  return copy;
}

// Profile b before a: deleting it makes the file shorter, and a write in place not yet
// cut leaves the old tail after the new content, a text that cannot be parsed.
constexpr char kTwoProfiles[] = R"(default: a
profiles:
    b:
        endpoint: api.bxxxxxxxx.test
        description: "the: b: profile, one of two"
    a:
        endpoint: api.a.test
)";

class SaveInPlaceTest : public ::testing::Test {
 protected:
  SaveInPlaceTest() : stepped_(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)) {
    stepped_.SetEnv("HOME", cli_.Home());
  }
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  // The configuration with a second name in the home, so that it is saved in place.
  void WriteLinkedConfig(std::string_view text) {
    cli_.WriteConfig(text);
    std::filesystem::remove(cli_.HomePath("linked.yaml"));
    ASSERT_EQ(::link(ConfigPath().c_str(), cli_.HomePath("linked.yaml").c_str()), 0);
  }
  // Starts a run of the stepped binary that pauses `ms` with the new content written over
  // the old and not yet cut, and returns once it is there.
  std::unique_ptr<CliProcess> StartPaused(const std::vector<std::string>& args, int ms) {
    const std::string mark = cli_.HomePath("paused");
    std::filesystem::remove(mark);
    stepped_.SetEnv("QUORIX_TEST_PAUSE_BEFORE_RENAME", std::to_string(ms));
    stepped_.SetEnv("QUORIX_TEST_PAUSE_MARK", mark);
    std::unique_ptr<CliProcess> run = stepped_.Start(args);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(std::filesystem::exists(mark));
    std::filesystem::remove(mark);
    return run;
  }
  CliRunner cli_;
  CliRunner stepped_;
};

// Twenty writers through config.yaml and twenty through a hard link to it, root's and the
// user's runs mixed, all at once: each name has a lock file of its own, yet every profile
// is kept, and nothing is left beside either name.
TEST_F(SaveInPlaceTest, WritersThroughTwoNamesOfOneFileLoseNothing) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as two users needs root";
  const std::string dir = home.Path(".quorix");
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(home.Path("dotfiles"));
  const std::string path = dir + "/config.yaml";
  const std::string linked = home.Path("dotfiles/config.yaml");
  WriteFile(path, "profiles: {}\n");
  ASSERT_EQ(::link(path.c_str(), linked.c_str()), 0);
  home.GiveAll();
  constexpr int kEach = 20;
  std::vector<std::thread> threads;
  std::vector<RunResult> results(2 * kEach);
  for (int i = 0; i < 2 * kEach; ++i) {
    threads.emplace_back([&, i] {
      std::vector<std::string> args = {"profile",    "create",     "p" + std::to_string(i),
                                       "--endpoint", "api.test",   "--token-file",
                                       "t",          "--skip-auth"};
      if (i % 2 == 1) args.insert(args.begin(), {"-c", linked});
      results[i] = RunInHomeAs(i % 4 < 2 ? 0 : kNobody, {}, home, cli_, QuorixBinary(), args);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const RunResult& r : results) EXPECT_EQ(r.exit_code, 0) << r.err;
  vosdk::config::Config written = vosdk::config::NewConfig();
  ASSERT_TRUE(Decodes(ReadText(linked), &written));
  int kept = 0;
  for (int i = 0; i < 2 * kEach; ++i) kept += written.profiles.contains("p" + std::to_string(i));
  EXPECT_EQ(kept, 2 * kEach);
  EXPECT_EQ(EntryNames(dir), std::set<std::string>{"config.yaml"});
  EXPECT_EQ(EntryNames(home.Path("dotfiles")), std::set<std::string>{"config.yaml"});
  EXPECT_EQ(OwnerOf(path), kNobody);
}

// SIGTERM or SIGINT sent to the process (any of its threads may take it) while the file is
// written in place: the write is finished first, then the process ends by the signal; the
// file holds the whole new content, no copy or lock file stays, and the next run writes.
TEST_F(SaveInPlaceTest, ATerminationSignalWaitsForTheSaveInPlaceToEnd) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    WriteLinkedConfig(kTwoProfiles);
    std::unique_ptr<CliProcess> run = StartPaused({"profile", "delete", "b"}, 300);
    RunResult r = run->Stop(signal);
    EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
    vosdk::config::Config saved = vosdk::config::NewConfig();
    ASSERT_TRUE(Decodes(ReadText(cli_.HomePath("linked.yaml")), &saved)) << ReadText(ConfigPath());
    EXPECT_FALSE(saved.profiles.contains("b"));
    EXPECT_TRUE(saved.profiles.contains("a"));
    EXPECT_THAT(Leftovers(cli_.HomePath(".quorix")), ::testing::IsEmpty());
    RunResult next = cli_.Run({"config", "set", "parent-id", "project-new"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
  }
}

// Readers while another run holds a write in place with the file torn: they wait for it
// and read the new content, never failing on the half-written file.
TEST_F(SaveInPlaceTest, ReadersWaitForAWriteInPlaceUnderWay) {
  WriteLinkedConfig(kTwoProfiles);
  std::unique_ptr<CliProcess> run = StartPaused({"profile", "delete", "b"}, 1500);
  // The file is torn now: the new content, then the old tail.
  EXPECT_FALSE(Decodes(ReadText(ConfigPath())));
  RunResult list = cli_.Run({"profile", "list"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_THAT(list.out, Not(HasSubstr("b")));
  RunResult get = cli_.Run({"config", "get", "endpoint"});
  EXPECT_EQ(get.exit_code, 0) << get.err;
  EXPECT_THAT(get.out, HasSubstr("api.a.test"));
  RunResult writer = run->Stop(SIGKILL, std::chrono::seconds(20));
  EXPECT_THAT(Leftovers(cli_.HomePath(".quorix")), ::testing::IsEmpty());
}

// The number of times `part` stands in `text`.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A writer held inside its write in place for longer than readers wait, the file torn
// meanwhile: each reader says once which file it waits for, then gives up with exit code 5,
// naming the file and the writer's copy, never the parse error of the torn file. Once the
// writer is let go, it finishes its write and readers read.
TEST_F(SaveInPlaceTest, ReadersGiveUpOnAWriteInPlaceThatDoesNotEndAndNameItsCopy) {
  WriteLinkedConfig(kTwoProfiles);
  std::unique_ptr<CliProcess> run = StartPaused({"profile", "delete", "b"}, 60000);
  ASSERT_FALSE(Decodes(ReadText(ConfigPath())));
  const std::string dir = cli_.HomePath(".quorix");
  const std::string copy = CopyIn(dir);
  ASSERT_FALSE(copy.empty());
  const std::vector<std::vector<std::string>> readers = {{"profile", "list"},
                                                         {"config", "get", "endpoint"}};
  std::vector<RunResult> results(readers.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < readers.size(); ++i) {
    threads.emplace_back([&, i] { results[i] = cli_.Run(readers[i]); });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < readers.size(); ++i) {
    SCOPED_TRACE(readers[i][1]);
    const RunResult& r = results[i];
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_EQ(Count(r.err, "Warning: waiting for another quorix write of " + ConfigPath() +
                               " to finish\n"),
              1)
        << r.err;
    EXPECT_THAT(r.err, HasSubstr("read " + ConfigPath() +
                                 ": another quorix run is writing the file in place and has not "
                                 "finished after 10 s; until it does, the file may be incomplete "
                                 "(its content before that write is kept in " +
                                 copy + ")"));
    EXPECT_THAT(r.err, Not(HasSubstr("yaml: line")));
    EXPECT_THAT(r.out, ::testing::IsEmpty());
  }
  RunResult writer = run->Stop(SIGTERM, std::chrono::seconds(90));
  EXPECT_EQ(writer.exit_code, 128 + SIGTERM) << writer.err;
  RunResult list = cli_.Run({"profile", "list"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_THAT(list.err, Not(HasSubstr("Warning")));
  EXPECT_THAT(Leftovers(dir), ::testing::IsEmpty());
}

// A writer that replaces the file by rename, held just before its rename with the locks of
// the file taken: the file is whole all along, so readers read it at once, say nothing of
// waiting and find the content before that write.
TEST_F(SaveInPlaceTest, AWriterThatReplacesTheFileKeepsNoReaderWaiting) {
  cli_.WriteConfig(kTwoProfiles);
  std::unique_ptr<CliProcess> run = StartPaused({"profile", "delete", "b"}, 60000);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"profile", "list"}, {"config", "get", "endpoint"}}) {
    SCOPED_TRACE(args[1]);
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("waiting")));
    EXPECT_THAT(r.out, HasSubstr(args[0] == "profile" ? "b" : "api.a.test"));
  }
  RunResult writer = run->Stop(SIGTERM, std::chrono::seconds(90));
  EXPECT_EQ(ReadText(ConfigPath()), kTwoProfiles);
}

// The restore the message advises, between "back in its place (" and the ")" that closes it.
std::string AdvisedRestore(const std::string& message) {
  const std::string from = "back in its place (";
  const size_t start = message.find(from);
  const size_t end = message.find("), otherwise remove the copy", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return message.substr(start + from.size(), end - start - from.size());
}

// A run killed with the file torn leaves the copy of its old content: every later command
// that reads the file, or writes it, names the copy and says what to do. Done as told,
// through the shell, the restore writes the file in place: both names of the linked file
// read the old content again, one inode, and every command works with nothing left.
TEST_F(SaveInPlaceTest, AFileTornByAKilledRunNamesItsCopyUntilItIsPutBack) {
  WriteLinkedConfig(kTwoProfiles);
  struct stat before {};
  ASSERT_EQ(::stat(ConfigPath().c_str(), &before), 0);
  stepped_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  RunResult killed = stepped_.Run({"profile", "delete", "b"});
  ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
  const std::string dir = cli_.HomePath(".quorix");
  const std::string copy = CopyIn(dir);
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(ReadText(copy), kTwoProfiles);
  ASSERT_FALSE(Decodes(ReadText(ConfigPath())));

  struct Case {
    std::vector<std::string> args;
    int exit_code;
  };
  const std::string restore = "cp -- " + copy + " " + ConfigPath() + " && rm -- " + copy;
  std::string told;
  for (const Case& c : {Case{{"profile", "list"}, 4}, Case{{"config", "get", "endpoint"}, 4},
                        Case{{"config", "set", "parent-id", "p"}, 4}}) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr("its content before that write is kept in " + copy +
                                 ": if the file is incomplete, put that copy back in its place "
                                 "(" +
                                 restore + "), otherwise remove the copy"));
    told = r.err;
  }
  const std::string advised = AdvisedRestore(told);
  ASSERT_EQ(advised, restore);
  CliRunner shell("/bin/sh");
  RunResult restored = shell.Run({"-c", advised});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_EQ(ReadText(ConfigPath()), kTwoProfiles);
  EXPECT_EQ(ReadText(cli_.HomePath("linked.yaml")), kTwoProfiles);
  struct stat after {};
  ASSERT_EQ(::stat(ConfigPath().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_nlink, 2u);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"profile", "list"}, {"config", "set", "parent-id", "p"}}) {
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  EXPECT_THAT(ReadText(cli_.HomePath("linked.yaml")), HasSubstr("parent-id: p"));
  EXPECT_EQ(EntryNames(dir), std::set<std::string>{"config.yaml"});
}

// Runs `program` with `args` in the folder `dir`, with the environment of `like`.
RunResult RunIn(const CliRunner& like, const std::string& dir, const std::string& program,
                std::vector<std::string> args) {
  CliRunner shell("/bin/sh");
  for (const std::string& entry : like.Environment()) {
    const size_t eq = entry.find('=');
    shell.SetEnv(entry.substr(0, eq), entry.substr(eq + 1));
  }
  args.insert(args.begin(), {"-c", "cd -- \"$1\" && shift && exec \"$@\"", "sh", dir, program});
  return shell.Run(args);
}

// A run killed with the file torn, whatever the file's name holds (blanks, quotes, `$`,
// backticks, a line break, a tab, UTF-8, a leading `-` given from the file's folder, the
// escape, carriage return and DEL characters): the advised restore shows as it is in the
// message, with no character a terminal acts on, and run as it stands by sh from another
// folder it puts the copy back into the file, through both its names, and removes it.
TEST_F(SaveInPlaceTest, TheAdvisedRestoreWorksWhateverTheFilesNameHolds) {
  const std::string dir = cli_.HomePath("dot files");
  std::filesystem::create_directories(dir);
  struct Case {
    std::string name;
    bool relative;  // given as a name in its folder, the run's working folder
  };
  const Case cases[] = {
      {"my config.yaml", false},
      {"it's \"quoted\".yaml", false},
      {"$HOME`id`$(id).yaml", false},
      {"line\nbreak.yaml", false},
      {"tab\t.yaml", false},
      {"ünïcödé 日本.yaml", false},
      {"-c.yaml", true},
      {"--c.yaml", true},
      {"c\x1b[31m.yaml", false},
      {"carriage\r.yaml", false},
      {"del\x7f.yaml", false},
      {"-c \x1b'$x'.yaml", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    const std::string path = dir + "/" + c.name;
    const std::string other = cli_.HomePath("linked.yaml");
    WriteFile(path, kTwoProfiles);
    std::filesystem::remove(other);
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    const std::string config = "--config=" + (c.relative ? c.name : path);
    CliRunner killer(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN));
    killer.SetEnv("HOME", cli_.Home());
    killer.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
    RunResult killed = RunIn(killer, dir, BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN),
                             {config, "profile", "delete", "b"});
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
    ASSERT_FALSE(Decodes(ReadText(path)));

    RunResult told = RunIn(cli_, dir, QuorixBinary(), {config, "profile", "list"});
    EXPECT_EQ(told.exit_code, 4) << told.err;
    const std::string advised = AdvisedRestore(told.err);
    ASSERT_FALSE(advised.empty()) << told.err;
    EXPECT_TRUE(std::none_of(advised.begin(), advised.end(), [](char ch) {
      const auto b = static_cast<unsigned char>(ch);
      return (b < 0x20 && b != '\n') || b == 0x7f;
    })) << advised;
    CliRunner shell("/bin/sh");
    RunResult restored = shell.Run({"-c", advised});
    ASSERT_EQ(restored.exit_code, 0) << advised << "\n" << restored.err;
    EXPECT_EQ(ReadText(path), kTwoProfiles);
    EXPECT_EQ(ReadText(other), kTwoProfiles);
    // The killed run's lock file stays (the next write takes it over); its copy is gone.
    EXPECT_EQ(EntryNames(dir), (std::set<std::string>{c.name, c.name + ".lock"}));
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".lock");
  }
}

// The owner of the configuration, its group, and a group that the file's ACL lets write it.
using fs::testing::kAclGroup;
using fs::testing::kGroup;
using fs::testing::kOwner;

// Another user who may write the owner's configuration in a shared folder whose group new
// files take: a member of the file's group, or a writer allowed only through a group that
// the file's ACL names (of that group besides its own).
struct OtherWriter {
  const char* what;
  uid_t uid;
  gid_t through;
  mode_t file_mode;
};
constexpr OtherWriter kGroupMember{"group member", fs::testing::kMember, kGroup, 0664};
constexpr OtherWriter kAclWriter{"writer through an ACL group", fs::testing::kAclGroupWriter,
                                 kAclGroup, 0644};
constexpr OtherWriter kPrivateAclWriter{
    "writer through an ACL group, of a file others may not read", fs::testing::kAclGroupWriter,
    kAclGroup, 0640};

// The configuration, kTwoProfiles, laid out afresh in `home` for `writer`: the owner's, of
// its group, in the owner's folder of that group (02775), with the ACL entries that let
// the ACL group write the folder and the file where `writer` writes through them. Skips
// the test where there are no ACLs.
void LayOutFor(const NobodysHome& home, const OtherWriter& writer) {
  const std::string dir = home.Path(".quorix");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/config.yaml";
  WriteFile(path, kTwoProfiles);
  ASSERT_EQ(::chown(dir.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);
  ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), writer.file_mode), 0);
  if (writer.through != kAclGroup) return;
  if (::access("/usr/bin/setfacl", X_OK) != 0) GTEST_SKIP() << "setfacl is not installed";
  CliRunner setfacl("/usr/bin/setfacl");
  const std::string entry = "g:" + std::to_string(kAclGroup);
  ASSERT_EQ(setfacl.Run({"-m", entry + ":rwx", dir}).exit_code, 0);
  RunResult acl = setfacl.Run({"-m", entry + ":rw", path});
  if (acl.exit_code != 0) GTEST_SKIP() << "no ACLs here: " << acl.err;
}

// Another user who may write the file, killed at the cut: its copy is that user's, of the
// group it writes through, with the set-group-ID bit the system keeps only for a member,
// and open for reading to exactly the users who may read the file (the others too where
// they may; the owner by an ACL entry where no other class lets it); the copy is named to
// root, to the owner and to that user alike, never a bare parse error of the torn file, and
// the advised restore, run by the owner, puts the file back; a user who may not read the
// file may not read its copy either.
TEST_F(SaveInPlaceTest, AnotherWritersKilledRunNamesItsCopyToEveryone) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as other users needs root";
  struct Case {
    OtherWriter writer;
    mode_t copy_mode;
  };
  for (const Case& c :
       {Case{kGroupMember, 02644}, Case{kAclWriter, 02644}, Case{kPrivateAclWriter, 02640}}) {
    SCOPED_TRACE(c.writer.what);
    LayOutFor(home, c.writer);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string dir = home.Path(".quorix");
    const std::string path = dir + "/config.yaml";
    stepped_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
    RunResult killed = home.RunAs(c.writer.uid, {c.writer.through}, stepped_,
                                  home.Reachable(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)),
                                  {"profile", "delete", "b"});
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
    const std::string copy = CopyIn(dir);
    ASSERT_FALSE(copy.empty());
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.writer.uid);
    EXPECT_EQ(st.st_gid, c.writer.through);
    EXPECT_EQ(st.st_mode & 07777, c.copy_mode) << std::oct << st.st_mode;
    ASSERT_FALSE(Decodes(ReadText(path)));
    const std::string named = "its content before that write is kept in " + copy +
                              ": if the file is incomplete, put that copy back in its place "
                              "(cp -- " +
                              copy + " " + path + " && rm -- " + copy + ")";
    struct Reader {
      uid_t uid;
      std::vector<gid_t> groups;
      std::vector<std::string> args;
    };
    for (const Reader& reader :
         {Reader{0, {}, {"profile", "list"}}, Reader{kOwner, {kGroup}, {"profile", "list"}},
          Reader{c.writer.uid, {c.writer.through}, {"config", "get", "endpoint"}}}) {
      SCOPED_TRACE(reader.uid);
      RunResult r = RunInHomeAs(reader.uid, reader.groups, home, cli_, QuorixBinary(), reader.args);
      EXPECT_EQ(r.exit_code, 4) << r.err;
      EXPECT_THAT(r.err, HasSubstr(named));
    }
    EXPECT_EQ(ReadText(copy), kTwoProfiles);
    RunResult stranger =
        home.RunAs(fs::testing::kAnyone, {}, cli_, "/bin/sh", {"-c", "exec 3< \"$0\"", copy});
    EXPECT_EQ(stranger.exit_code == 0, (c.writer.file_mode & 0004) != 0) << stranger.err;

    // The owner, of no group the file names, runs what it was told.
    RunResult told = RunInHomeAs(kOwner, {}, home, cli_, QuorixBinary(), {"profile", "list"});
    ASSERT_EQ(told.exit_code, 4) << told.err;
    const std::string advised = AdvisedRestore(told.err);
    ASSERT_FALSE(advised.empty()) << told.err;
    RunResult restored = home.RunAs(kOwner, {}, cli_, "/bin/sh", {"-c", advised});
    EXPECT_EQ(restored.exit_code, 0) << restored.err;
    EXPECT_EQ(ReadText(path), kTwoProfiles);
    RunResult listed = RunInHomeAs(kOwner, {}, home, cli_, QuorixBinary(), {"profile", "list"});
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
  }
}

// The owner's run, and root's in the owner's home, killed at the cut of a write in place (a
// second name makes it so): the copy is the owner's, of the file's group and mode, so that
// exactly the users who may read the file may read the copy: a member of the file's group and
// a user of no group it names each read both or neither, whatever the mode gives them.
TEST_F(SaveInPlaceTest, TheOwnersKilledRunLeavesACopyTheFilesReadersMayRead) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as other users needs root";
  const std::string dir = home.Path(".quorix");
  const std::string path = dir + "/config.yaml";
  struct Writer {
    const char* what;
    uid_t uid;
  };
  for (const Writer& writer : {Writer{"the owner", kOwner}, Writer{"root", 0}}) {
    for (const mode_t mode : {0644, 0640, 0604, 0600}) {
      SCOPED_TRACE(std::string(writer.what) + " " + std::to_string(mode));
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      WriteFile(path, kTwoProfiles);
      ASSERT_EQ(::link(path.c_str(), (dir + "/linked.yaml").c_str()), 0);
      ASSERT_EQ(::chown(dir.c_str(), kOwner, kGroup), 0);
      ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
      ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
      ASSERT_EQ(::chmod(path.c_str(), mode), 0);
      stepped_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
      const std::string program = BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN);
      RunResult killed = RunInHomeAs(writer.uid, {kGroup}, home, stepped_,
                                     writer.uid == 0 ? program : home.Reachable(program),
                                     {"profile", "delete", "b"});
      stepped_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", std::nullopt);
      ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
      const std::string copy = CopyIn(dir);
      ASSERT_FALSE(copy.empty());
      struct stat st {};
      ASSERT_EQ(::stat(copy.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, kOwner);
      EXPECT_EQ(st.st_gid, kGroup);
      EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << st.st_mode;
      EXPECT_EQ(ReadText(copy), kTwoProfiles);
      for (const std::vector<gid_t>& groups : {std::vector<gid_t>{kGroup}, std::vector<gid_t>{}}) {
        SCOPED_TRACE(groups.empty() ? "a user of no group the file names" : "a member");
        RunResult reads = home.RunAs(fs::testing::kAnyone, groups, cli_, "/bin/sh",
                                     {"-c",
                                      "if (exec 3< \"$0\") 2>/dev/null; then f=0; else f=1; fi; "
                                      "if (exec 3< \"$1\") 2>/dev/null; then c=0; else c=1; fi; "
                                      "echo \"$f $c\"",
                                      path, copy});
        ASSERT_EQ(reads.exit_code, 0) << reads.err;
        EXPECT_THAT(reads.out, ::testing::AnyOf("0 0\n", "1 1\n"));
      }
    }
  }
}

// A run of another user who may write the file, killed at the cut, leaves its copy and its
// lock file: a member of the file's group, and a writer through a group the file's ACL
// names. Its lock file is open to the file's writers alone (not to a user who may only read
// the file); once the copy is put back as advised, the owner's next write takes the lock
// over, as a run of that user would, and leaves nothing beside the file.
TEST_F(SaveInPlaceTest, ALockAKilledRunOfAnotherWriterLeftIsTakenOver) {
  NobodysHome home;
  if (::geteuid() != 0 || home.Dir().empty()) GTEST_SKIP() << "acting as other users needs root";
  for (const OtherWriter& c : {kGroupMember, kAclWriter}) {
    SCOPED_TRACE(c.what);
    LayOutFor(home, c);
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string dir = home.Path(".quorix");
    const std::string path = dir + "/config.yaml";
    stepped_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
    RunResult killed = home.RunAs(c.uid, {c.through}, stepped_,
                                  home.Reachable(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)),
                                  {"profile", "delete", "b"});
    ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
    const std::string lock = path + ".lock";
    ASSERT_EQ(OwnerOf(lock), c.uid);
    // A user who may only read the file may not open the lock, which holding it would need.
    RunResult reader = home.RunAs(kNobody, {}, cli_, "/bin/sh", {"-c", "exec 3< \"$0\"", lock});
    EXPECT_NE(reader.exit_code, 0) << "a reader opened the lock file";

    RunResult told = RunInHomeAs(kOwner, {kGroup}, home, cli_, QuorixBinary(), {"profile", "list"});
    ASSERT_EQ(told.exit_code, 4) << told.err;
    const std::string advised = AdvisedRestore(told.err);
    ASSERT_FALSE(advised.empty()) << told.err;
    CliRunner shell("/bin/sh");
    ASSERT_EQ(shell.Run({"-c", advised}).exit_code, 0) << advised;

    RunResult next = RunInHomeAs(kOwner, {kGroup}, home, cli_, QuorixBinary(),
                                 {"config", "set", "parent-id", "p-owner"});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_THAT(ReadText(path), HasSubstr("parent-id: p-owner"));
    EXPECT_EQ(EntryNames(dir), std::set<std::string>{"config.yaml"});
  }
}

// A termination signal at the rename that puts the copy in place, or at the sync of the
// folder after it (strace aims it there): the write in place is finished first, then the
// run ends by the signal with no copy left; a hand edit after it and the next run's save
// both stand.
TEST_F(SaveInPlaceTest, ASignalAtTheCopysRenameOrSyncLeavesNoCopy) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  struct Step {
    const char* name;
    const char* inject;
  };
  // In a save in place the copy's rename is the first rename, and the folder's sync after
  // it the second fsync (the first is the copy's own).
  const Step steps[] = {{"rename", "inject=rename:when=1:signal="},
                        {"folder sync", "inject=fsync:when=2:signal="}};
  for (const Step& step : steps) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(step.name) + " " + std::to_string(signal));
      WriteLinkedConfig(kTwoProfiles);
      CliRunner traced("/usr/bin/strace");
      traced.SetEnv("HOME", cli_.Home());
      RunResult r = traced.Run({"-f", "-qq", "-o", "/dev/null", "-e",
                                std::string(step.inject) + std::to_string(signal), "--",
                                QuorixBinary(), "profile", "delete", "b"});
      EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
      vosdk::config::Config saved = vosdk::config::NewConfig();
      ASSERT_TRUE(Decodes(ReadText(cli_.HomePath("linked.yaml")), &saved));
      EXPECT_FALSE(saved.profiles.contains("b"));
      EXPECT_THAT(Leftovers(cli_.HomePath(".quorix")), ::testing::IsEmpty());
      // Changed by hand, then saved by the next run: nothing stops it.
      WriteFile(ConfigPath(), "default: a\nprofiles:\n    a:\n        endpoint: api.hand.test\n");
      RunResult next = cli_.Run({"config", "set", "parent-id", "project-new"});
      EXPECT_EQ(next.exit_code, 0) << next.err;
      EXPECT_THAT(ReadText(cli_.HomePath("linked.yaml")), HasSubstr("api.hand.test"));
    }
  }
}

// Every signal that ends the run (the quit key's, whose core dump is not worth a torn file,
// and each other one a process can catch but the faults) at the steps of a write in place
// that tear the file: the new content written over the old (the third write of the run,
// after the lock's mark and the copy), the file cut to its length, the copy's rename. The
// write is finished first, then the run ends by the signal with the file whole and nothing
// left beside it, and the next run reads it.
TEST_F(SaveInPlaceTest, EverySignalThatEndsTheRunWaitsForTheSaveInPlace) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const char* const steps[] = {"inject=write:when=3:signal=", "inject=ftruncate:when=1:signal=",
                               "inject=rename:when=1:signal="};
  const int signals[] = {SIGQUIT, SIGTERM,   SIGINT,   SIGHUP,       SIGUSR1, SIGUSR2,
                         SIGPIPE, SIGALRM,   SIGXCPU,  SIGVTALRM,    SIGPROF, SIGIO,
                         SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (const char* step : steps) {
    // A sanitizer's runtime makes writes of its own (its checks of memory go through a
    // pipe), so the third write is not the content's there; the cut and the rename still
    // stand inside the write in place.
    if (quorix::testing::AddressSanitized() && std::string_view(step).starts_with("inject=write"))
      continue;
    for (const int signal : signals) {
      SCOPED_TRACE(std::string(step) + std::to_string(signal));
      WriteLinkedConfig(kTwoProfiles);
      // SIGPIPE at its default action, which the test program ignores, and no core dump.
      CliRunner traced("/usr/bin/env");
      traced.SetEnv("HOME", cli_.Home());
      RunResult r = traced.Run({"--default-signal=PIPE", "/usr/bin/prlimit", "--core=0", "--",
                                "/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                std::string(step) + std::to_string(signal), "--", QuorixBinary(),
                                "config", "set", "parent-id", "p-new"});
      EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
      vosdk::config::Config saved = vosdk::config::NewConfig();
      ASSERT_TRUE(Decodes(ReadText(cli_.HomePath("linked.yaml")), &saved))
          << ReadText(ConfigPath());
      EXPECT_THAT(ReadText(ConfigPath()), HasSubstr("parent-id: p-new"));
      EXPECT_THAT(Leftovers(cli_.HomePath(".quorix")), ::testing::IsEmpty());
      RunResult next = cli_.Run({"config", "get", "parent-id"});
      EXPECT_EQ(next.exit_code, 0) << next.err;
    }
  }
}

// A signal that ends the run as its lock file is linked into place, or as the lock file's
// temporary name is removed (the first link and the first unlink of a save), by rename and
// in place: the run ends by it before it writes, with nothing left beside the file, and the
// next run writes at once.
TEST_F(SaveInPlaceTest, ASignalAtTheLockFilesLinkOrNameLeavesNoLock) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  for (const bool in_place : {false, true}) {
    for (const std::string& step : {InjectAtProgramsCall("link", 1, "signal="),
                                    InjectAtProgramsCall("unlink", 1, "signal=")}) {
      for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(std::string(in_place ? "in place " : "by rename ") + step +
                     std::to_string(signal));
        std::filesystem::remove(cli_.HomePath("linked.yaml"));
        if (in_place) {
          WriteLinkedConfig(kTwoProfiles);
        } else {
          cli_.WriteConfig(kTwoProfiles);
        }
        CliRunner traced("/usr/bin/prlimit");
        traced.SetEnv("HOME", cli_.Home());
        RunResult r = traced.Run({"--core=0", "--", "/usr/bin/strace", "-f", "-qq", "-o",
                                  "/dev/null", "-e", std::string(step) + std::to_string(signal),
                                  "--", QuorixBinary(), "config", "set", "parent-id", "p-new"});
        EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
        EXPECT_TRUE(Decodes(ReadText(ConfigPath()))) << ReadText(ConfigPath());
        EXPECT_EQ(EntryNames(cli_.HomePath(".quorix")), std::set<std::string>{"config.yaml"});
        RunResult next = cli_.Run({"config", "set", "parent-id", "p-next"});
        EXPECT_EQ(next.exit_code, 0) << next.err;
      }
    }
  }
}

// A run killed between linking its lock file into place and removing the lock file's
// temporary name leaves both: the next run of the same user takes the lock and removes
// the name, so nothing stays beside the file.
TEST_F(SaveInPlaceTest, ALockNameAKilledRunLeftIsRemovedByTheNextRun) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  cli_.WriteConfig(kTwoProfiles);
  CliRunner traced("/usr/bin/strace");
  traced.SetEnv("HOME", cli_.Home());
  // The program's first unlink in a save is that of the lock file's temporary name, right
  // after the link: it is never made, and the run is killed.
  RunResult killed = traced.Run({"-f", "-qq", "-o", "/dev/null", "-e",
                                 InjectAtProgramsCall("unlink", 1, "error=EIO:signal=KILL"), "--",
                                 QuorixBinary(), "profile", "delete", "b"});
  ASSERT_EQ(killed.exit_code, 128 + SIGKILL) << killed.err;
  const std::string dir = cli_.HomePath(".quorix");
  std::set<std::string> left = EntryNames(dir);
  EXPECT_TRUE(left.contains("config.yaml.lock")) << ::testing::PrintToString(left);
  EXPECT_EQ(
      std::count_if(left.begin(), left.end(),
                    [](const std::string& n) { return n.starts_with("config.yaml.lock.tmp-"); }),
      1)
      << ::testing::PrintToString(left);
  RunResult next = cli_.Run({"profile", "delete", "b"});
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(EntryNames(dir), std::set<std::string>{"config.yaml"});
}

// A save puts the program's ending handler on each ending signal; those at their default
// action, which the kernel tells all at once, take it in one call each (a read of each
// signal's action first would double the calls): what a save makes above a read is at most
// a call a signal and the few of its other handlers.
TEST_F(SaveInPlaceTest, ASavePutsTheEndingHandlerWithOneCallASignal) {
  if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  cli_.WriteConfig(kTwoProfiles);
  CliRunner traced("/usr/bin/strace");
  traced.SetEnv("HOME", cli_.Home());
  const auto actions_put = [&](const std::vector<std::string>& line) {
    const std::string trace = cli_.HomePath("actions.trace");
    std::vector<std::string> args = {"-f", "-qq",         "-o", trace, "-e", "trace=rt_sigaction",
                                     "--", QuorixBinary()};
    args.insert(args.end(), line.begin(), line.end());
    RunResult r = traced.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    int calls = 0;
    std::istringstream lines(ReadText(trace));
    for (std::string l; std::getline(lines, l);) calls += l.find("rt_sigaction(") != l.npos;
    std::filesystem::remove(trace);
    return calls;
  };
  const int read = actions_put({"config", "get", "parent-id"});
  const int save = actions_put({"config", "set", "parent-id", "p-new"});
  const int ending = static_cast<int>(std::size(kEndingSignals)) + SIGRTMAX - SIGRTMIN + 1;
  // The three stops' handlers (read, then put) and the failed writes' SIGXFSZ.
  EXPECT_LE(save - read, ending + 7);
}

// What a file-size limit (ulimit -f) stops: the write fails and is told, the old content
// stays, and nothing is left beside the file, in place and by rename alike.
TEST_F(SaveInPlaceTest, AWritePastTheFileSizeLimitFailsAndLeavesTheOldFile) {
  std::string config = "default: a\nprofiles:\n    a:\n        endpoint: api.a.test\n";
  while (config.size() < 4000) {
    config += "    p" + std::to_string(config.size()) + ":\n        endpoint: e.test\n";
  }
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "in place" : "by rename");
    std::filesystem::remove(cli_.HomePath("linked.yaml"));
    if (in_place) {
      WriteLinkedConfig(config);
    } else {
      cli_.WriteConfig(config);
    }
    CliRunner limited("/usr/bin/prlimit");
    limited.SetEnv("HOME", cli_.Home());
    const std::string limit = "--fsize=" + std::to_string(config.size() + 40);
    RunResult r =
        limited.Run({limit, "--", QuorixBinary(), "profile", "create", "long", "--endpoint",
                     std::string(200, 'e') + ".test", "--token-file", "t", "--skip-auth"});
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_THAT(r.err, HasSubstr(": file too large"));
    EXPECT_EQ(ReadText(ConfigPath()), config);
    EXPECT_THAT(Leftovers(cli_.HomePath(".quorix")), ::testing::IsEmpty());
    RunResult list = cli_.Run({"profile", "list"});
    EXPECT_EQ(list.exit_code, 0) << list.err;
  }
}

}  // namespace
}  // namespace quorix::e2e::save_in_place
