// The file operations of a rewrite, recorded in order through the seam: what a reader or a
// crash could see between them (a temporary file readable by others, a rename of data not
// yet on disk, a lock file removed after it was let go) is what these tests look for.
#include "base/fs/file_calls.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs/dirs.h"
#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/whole_read.h"
#include "base/signal_chain.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::file_calls_test {
namespace {

using quorix::Result;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// One call: its name, the file it was on ("lock", "new lock", "temp", "target", "dir" by
// the file's role), and its flags or mode.
struct Call {
  std::string op;
  std::string file;
  int flags = 0;
  mode_t mode = 0;
};

// Records every call with the role of its file and forwards it, or fails the first call
// named `fail_op` (on the file of the role `fail_on`, when set) with EIO.
class RecordingCalls : public FileCalls {
 public:
  explicit RecordingCalls(std::string target) : target_(std::move(target)) {
    SetFileCallsForTesting(this);
  }
  ~RecordingCalls() override { SetFileCallsForTesting(nullptr); }

  std::optional<std::string> fail_op;
  std::string fail_on;
  std::vector<Call> calls;

  // A signal the process sends itself once the `nth` call `op` on `file` is done, as one
  // sent from outside would arrive right after the system call.
  struct SignalAt {
    std::string op;
    std::string file;
    int nth = 1;
    int signal = 0;
  };
  std::optional<SignalAt> signal_at;

  // A call looked for among those recorded: the first `op` on `file`, the first after the
  // step before it (in InOrder), or the last.
  enum class Which { kFirst, kAfterPrevious, kLast };
  struct Step {
    std::string op;
    std::string file;
    Which which = Which::kFirst;
  };

  // The index of each of `steps`, each found and after the one before it; none, with a
  // failure for each step missing or out of order, where they are not so.
  std::optional<std::vector<int>> InOrder(const std::vector<Step>& steps) const {
    std::vector<int> at;
    bool ordered = true;
    for (const Step& step : steps) {
      const int from = step.which == Which::kAfterPrevious && !at.empty() ? at.back() : 0;
      const int i = step.which == Which::kLast ? FindLast(step.op, step.file)
                                               : Find(step.op, step.file, from);
      if (i < 0 || (!at.empty() && i <= at.back())) {
        ADD_FAILURE() << step.op << " " << step.file
                      << (i < 0 ? " is missing" : " comes before the step before it");
        ordered = false;
      }
      at.push_back(i);
    }
    if (!ordered) return std::nullopt;
    return at;
  }

  // The index of the first call `op` on `file`, or -1.
  int Find(std::string_view op, std::string_view file, int from = 0) const {
    for (int i = from; i < static_cast<int>(calls.size()); ++i) {
      if (calls[i].op == op && calls[i].file == file) return i;
    }
    return -1;
  }
  int FindLast(std::string_view op, std::string_view file) const {
    for (int i = static_cast<int>(calls.size()) - 1; i >= 0; --i) {
      if (calls[i].op == op && calls[i].file == file) return i;
    }
    return -1;
  }

  int Open(const char* path, int flags, mode_t mode) override {
    if (Failing("open")) return -1;
    const int fd = FileCalls::Open(path, flags, mode);
    if (fd >= 0) {
      files_[fd] = Role(path);
      paths_[fd] = path;
    }
    calls.push_back({fd >= 0 ? "open" : "failed open", Role(path), flags, mode});
    return After(fd);
  }
  // A file linked into place takes the role of its new name (the lock file, made and
  // locked under a temporary one).
  int Link(const char* from, const char* to) override {
    calls.push_back({"link", Role(from) + ">" + Role(to)});
    const int rc = FileCalls::Link(from, to);
    if (rc == 0) {
      for (auto& [fd, path] : paths_) {
        if (path == from) files_[fd] = Role(to);
      }
    }
    return After(rc);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    calls.push_back({"write", files_[fd]});
    if (Failing("write", files_[fd])) return -1;
    return After(FileCalls::Write(fd, data, size));
  }
  int Fchmod(int fd, mode_t mode) override {
    calls.push_back({"fchmod", files_[fd], 0, mode});
    if (Failing("fchmod")) return -1;
    return After(FileCalls::Fchmod(fd, mode));
  }
  int Ftruncate(int fd, off_t length) override {
    calls.push_back({"truncate", files_[fd]});
    if (Failing("truncate", files_[fd])) return -1;
    return After(FileCalls::Ftruncate(fd, length));
  }
  int Fsync(int fd) override {
    calls.push_back({"fsync", files_[fd]});
    if (Failing("fsync", files_[fd])) return -1;
    return After(FileCalls::Fsync(fd));
  }
  int Flock(int fd, int operation) override {
    calls.push_back({operation == LOCK_UN ? "unlock" : "lock", files_[fd], operation});
    return After(FileCalls::Flock(fd, operation));
  }
  int Close(int fd) override {
    calls.push_back({"close", files_[fd]});
    files_.erase(fd);
    paths_.erase(fd);
    return After(FileCalls::Close(fd));
  }
  int Rename(const char* from, const char* to) override {
    calls.push_back({"rename", Role(from) + ">" + Role(to)});
    if (Failing("rename")) return -1;
    return After(FileCalls::Rename(from, to));
  }
  int Unlink(const char* path) override {
    calls.push_back({"unlink", Role(path)});
    return After(FileCalls::Unlink(path));
  }

 private:
  template <typename T>
  T After(T result) {
    if (signal_at && !calls.empty() && calls.back().op == signal_at->op &&
        calls.back().file == signal_at->file && --signal_at->nth == 0) {
      const int saved = errno;
      const int signal = signal_at->signal;
      signal_at.reset();
      ::raise(signal);
      errno = saved;
    }
    return result;
  }
  bool Failing(std::string_view op, std::string_view role = "") {
    if (fail_op != op || (!fail_on.empty() && role != fail_on)) return false;
    fail_op.reset();
    errno = EIO;
    return true;
  }
  std::string Role(std::string_view path) const {
    if (path == target_) return "target";
    if (path == target_ + ".lock") return "lock";
    if (path.starts_with(target_ + ".lock.tmp-")) return "new lock";
    if (path.starts_with(target_ + ".tmp-")) return "temp";
    if (path.starts_with(target_ + ".bak-")) return "copy";
    if (path == DirName(target_)) return "dir";
    return std::string(path);
  }

  std::string target_;
  std::map<int, std::string> files_;
  std::map<int, std::string> paths_;
};

Change Replace(std::string text) {
  return [text](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
    return text;
  };
}

// A rewrite's order: the lock first (its file appears at its name already locked); a
// temporary file open to its owner alone whatever
// the final mode; its data written, given its mode, on disk and closed before the rename;
// the directory synced after it; the lock file removed while still locked, at the end.
TEST(RewriteCallsTest, TheStepsOfARewriteComeInTheirOrder) {
  struct Case {
    mode_t existing;  // 0 for none
    bool keep_mode;
    mode_t final_mode;
  };
  const Case cases[] = {
      {0644, true, 0644},  {0755, true, 0755}, {0666, true, 0666},
      {0644, false, 0600}, {0, true, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    TempHome home;
    const std::string path = home.Path("f.yaml");
    if (c.existing != 0) {
      WriteFile(path, "old\n");
      ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
    }
    RecordingCalls rec(path);
    RewriteOptions options;
    options.new_mode = 0600;
    options.keep_mode = c.keep_mode;
    ASSERT_THAT(RewriteFile(path, Replace("new\n"), options), quorix::IsOk());
    EXPECT_EQ(ReadFile(path).value_or(""), "new\n");
    EXPECT_EQ(FileMode(path), c.final_mode);

    using Which = RecordingCalls::Which;
    // Never at its name unlocked: another writer would take it for another program's.
    // Complete, given its mode and on disk before it is closed and renamed.
    const std::optional<std::vector<int>> at = rec.InOrder({{"lock", "new lock"},
                                                            {"link", "new lock>lock"},
                                                            {"open", "temp", Which::kAfterPrevious},
                                                            {"write", "temp", Which::kLast},
                                                            {"fchmod", "temp"},
                                                            {"fsync", "temp"},
                                                            {"close", "temp"},
                                                            {"rename", "temp>target"},
                                                            {"fsync", "dir"},
                                                            {"unlink", "lock"},
                                                            {"unlock", "lock"}});
    ASSERT_TRUE(at);
    const Call& made = rec.calls[(*at)[2]];
    // Never readable by others before it is complete, nor ever a mode the file does not get.
    EXPECT_EQ(made.mode & ~mode_t{0600}, 0u) << std::oct << made.mode;
    EXPECT_NE(made.flags & O_EXCL, 0);
    EXPECT_EQ(rec.calls[(*at)[4]].mode, c.final_mode);
  }
}

// A step of the replacement that fails: no rename follows it (or the rename itself failed),
// the temporary file is removed and the lock let go, and the file keeps its text.
TEST(RewriteCallsTest, AFailedStepRenamesNothingAndLeavesNothing) {
  for (const char* op : {"open", "write", "fchmod", "fsync", "rename"}) {
    SCOPED_TRACE(op);
    TempHome home;
    const std::string path = home.Path("f.yaml");
    WriteFile(path, "old\n");
    RecordingCalls rec(path);
    // Set once the lock is held, so that the failure is the replacement's.
    int changes = 0;
    Status s = RewriteFile(
        path, [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
          rec.fail_op = op;
          ++changes;
          return std::string("new\n");
        });
    ASSERT_FALSE(s);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ReadFile(path).value_or(""), "old\n");
    const int renamed = rec.Find("rename", "temp>target");
    if (std::string_view(op) != "rename") EXPECT_EQ(renamed, -1);
    if (std::string_view(op) != "open") {
      EXPECT_GE(rec.Find("unlink", "temp"), 0);
      EXPECT_GE(rec.Find("close", "temp"), 0);
    }
    EXPECT_GE(rec.Find("unlock", "lock"), 0);
    EXPECT_EQ(EntryNames(home.Dir()), std::set<std::string>{"f.yaml"});
  }
}

// Whichever step of a save fails, each file it opened through the seam is closed through
// it: the temporary file, the copy of a write in place and the file written in place.
TEST(RewriteCallsTest, EveryFileOpenedIsClosedWhicheverStepFails) {
  struct Case {
    bool linked;  // written in place
    const char* op;
    const char* on;
  };
  const Case cases[] = {
      {false, "write", "temp"}, {false, "fsync", "temp"},  {false, "rename", ""},
      {true, "write", "temp"},  {true, "fchmod", ""},      {true, "fsync", "temp"},
      {true, "rename", ""},     {true, "write", "target"}, {true, "truncate", "target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.linked ? "in place, " : "by rename, ") + c.op + " " + c.on);
    TempHome home;
    const std::string path = home.Path("f.yaml");
    WriteFile(path, "old\n");
    if (c.linked) ASSERT_EQ(::link(path.c_str(), home.Path("g.yaml").c_str()), 0);
    RecordingCalls rec(path);
    Status s = RewriteFile(
        path, [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
          rec.fail_op = c.op;
          rec.fail_on = c.on;
          return std::string("new\n");
        });
    ASSERT_FALSE(s);
    EXPECT_EQ(ReadFile(path).value_or(""), "old\n");
    std::map<std::string, int> open;
    for (const Call& call : rec.calls) {
      if (call.op == "open") ++open[call.file];
      if (call.op == "close") --open[call.file];
      // The lock file is opened under its temporary name and closed under its own.
      if (call.op == "link" && call.file == "new lock>lock") {
        --open["new lock"];
        ++open["lock"];
      }
    }
    for (const auto& [file, count] : open) EXPECT_EQ(count, 0) << file;
  }
}

// What is no file of its kind is refused before any call: no lock file beside it, nothing
// opened, nothing written.
TEST(RewriteCallsTest, AnUnfitFileIsRefusedBeforeAnyCall) {
  TempHome home;
  const std::string fifo = home.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = home.Path("link");
  std::filesystem::create_symlink("/dev/zero", link);
  for (const std::string& path : {fifo, link, home.Dir()}) {
    SCOPED_TRACE(path);
    RecordingCalls rec(path);
    bool changed = false;
    Status s = RewriteFile(
        path, [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
          changed = true;
          return std::string("x");
        });
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().Is<UnfitFileError>()) << s.error().Message();
    EXPECT_FALSE(changed);
    EXPECT_TRUE(rec.calls.empty()) << rec.calls.front().op << " " << rec.calls.front().file;
  }
  EXPECT_FALSE(std::filesystem::exists("/dev/zero.lock"));
}

// A write in place (the file has a second link): the complete copy is on disk under its
// name, the folder synced, before the file is touched; the file is written from its start
// without truncation, cut to its length and on disk before the copy goes; all under the
// lock.
TEST(RewriteCallsTest, TheStepsOfAWriteInPlaceComeInTheirOrder) {
  TempHome home;
  const std::string path = home.Path("f.yaml");
  WriteFile(path, "old content, longer than the new\n");
  ASSERT_EQ(::link(path.c_str(), home.Path("g.yaml").c_str()), 0);
  RecordingCalls rec(path);
  ASSERT_THAT(RewriteFile(path, Replace("new\n")), quorix::IsOk());
  EXPECT_EQ(ReadFile(home.Path("g.yaml")).value_or(""), "new\n");
  EXPECT_EQ(EntryNames(home.Dir()), (std::set<std::string>{"f.yaml", "g.yaml"}));

  using Which = RecordingCalls::Which;
  ASSERT_TRUE(rec.InOrder({{"link", "new lock>lock"},
                           {"fsync", "temp"},
                           {"rename", "temp>copy"},
                           {"fsync", "dir", Which::kAfterPrevious},
                           {"write", "target"},
                           {"truncate", "target"},
                           {"fsync", "target"},
                           {"unlink", "copy"},
                           {"unlock", "lock"}}));
  const int opened = rec.Find("open", "target");
  ASSERT_GE(opened, 0);
  EXPECT_EQ(rec.calls[opened].flags & (O_TRUNC | O_CREAT), 0);
  EXPECT_EQ(rec.Find("rename", "temp>target"), -1);
}

// A step of a write in place that fails once the file is touched (a full disk): the old
// content is put back from the copy, the copy goes, and the error is the step's.
TEST(RewriteCallsTest, AFailedWriteInPlacePutsTheOldContentBack) {
  for (const char* op : {"write", "truncate", "fsync"}) {
    SCOPED_TRACE(op);
    TempHome home;
    const std::string path = home.Path("f.yaml");
    const std::string old_text = "old content, longer than the new\n";
    WriteFile(path, old_text);
    ASSERT_EQ(::link(path.c_str(), home.Path("g.yaml").c_str()), 0);
    RecordingCalls rec(path);
    rec.fail_op = op;
    rec.fail_on = "target";
    Status s = RewriteFile(path, Replace("new\n"));
    ASSERT_FALSE(s);
    EXPECT_TRUE(s.error().Is<SysError>());
    EXPECT_THAT(s.error().Message(), ::testing::HasSubstr(path + ": input/output error"));
    EXPECT_EQ(ReadFile(home.Path("g.yaml")).value_or(""), old_text);
    EXPECT_EQ(EntryNames(home.Dir()), (std::set<std::string>{"f.yaml", "g.yaml"}));
  }
}

// Whether `sig` at its default action ends a process, tried in a child that raises it.
bool DefaultEnds(int sig) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const struct rlimit no_core {};
    ::setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
    ::raise(sig);
    ::_exit(0);
  }
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, WUNTRACED) != pid) return false;
  if (WIFSTOPPED(status)) {
    // A stop signal: the child is stopped, not ended.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
  }
  return WIFSIGNALED(status);
}

// The signals a save must hold: every one whose default action ends the process and that a
// process can catch, but the faults (a step of the program itself gone wrong, which cannot
// be gone on from) and SIGXFSZ, which the program turns into a failed write. The C
// library's own (between 31 and SIGRTMIN) are no program's.
std::vector<int> SignalsASaveHolds() {
  std::vector<int> held;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig > 31 && sig < SIGRTMIN) continue;
    switch (sig) {
      case SIGKILL:
      case SIGSEGV:
      case SIGBUS:
      case SIGFPE:
      case SIGILL:
      case SIGTRAP:
      case SIGSYS:
      case SIGABRT:
      case SIGXFSZ:
        continue;
      default:
        if (DefaultEnds(sig)) held.push_back(sig);
    }
  }
  return held;
}

TEST(RewriteCallsTest, TheSignalsASaveHoldsAreEveryOneThatEndsTheProcess) {
  const std::vector<int> held = SignalsASaveHolds();
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                        SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX}) {
    EXPECT_THAT(held, ::testing::Contains(sig)) << strsignal(sig);
  }
  for (const int sig : held) EXPECT_TRUE(IsEndingSignal(sig)) << strsignal(sig);
}

// Whether a rewrite of `path` to "new\n", in a child process that sends itself a signal
// at the step `at` names, ends by that signal; the child dumps no core.
::testing::AssertionResult ARewriteEndsBySignalAt(const std::string& path,
                                                  const RecordingCalls::SignalAt& at) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const struct rlimit no_core {};
    ::setrlimit(RLIMIT_CORE, &no_core);
    RecordingCalls rec(path);
    rec.signal_at = at;
    const Status s = RewriteFile(path, Replace("new\n"));
    // Still here: the signal never came (the step was not taken), or was lost.
    ::_exit(rec.signal_at ? 3 : s ? 0 : 1);
  }
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) {
    return ::testing::AssertionFailure() << "no child to wait for";
  }
  if (!WIFSIGNALED(status)) return ::testing::AssertionFailure() << "exit " << WEXITSTATUS(status);
  if (WTERMSIG(status) != at.signal) {
    return ::testing::AssertionFailure() << "ended by " << strsignal(WTERMSIG(status));
  }
  return ::testing::AssertionSuccess();
}

// A signal that ends the process (each of them: the quit key's, whose core dump is not
// worth a torn file, and every other) at any step of a write in place, from the making of
// the copy to its removal: the write is finished first, with the signal held, and then the
// process ends by it. The file holds the whole new content through both names, and neither
// the copy, its temporary name nor the lock stays: a copy left even of what the file held
// would stop every later write once the file changed by hand.
TEST(RewriteCallsTest, AnEndingSignalAtAnyStepOfAWriteInPlaceWaitsForItsEnd) {
  struct Step {
    const char* op;
    const char* file;
    int nth;
  };
  const Step steps[] = {
      {"open", "temp", 1},    {"write", "temp", 1},      {"fchmod", "temp", 1},
      {"fsync", "temp", 1},   {"close", "temp", 1},      {"rename", "temp>copy", 1},
      {"open", "dir", 1},     {"fsync", "dir", 1},       {"close", "dir", 1},
      {"write", "target", 1}, {"truncate", "target", 1}, {"fsync", "target", 1},
      {"unlink", "copy", 1},  {"fsync", "dir", 2},
  };
  // Every signal at the steps that make, tear and mend the file; the commonest at every step.
  const std::set<std::string> some = {"rename temp>copy", "write target", "truncate target",
                                      "unlink copy"};
  const std::set<int> every_step = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  const std::string old_text = "old content, longer than the new\n";
  for (const int signal : SignalsASaveHolds()) {
    for (const Step& step : steps) {
      if (!every_step.contains(signal) && !some.contains(std::string(step.op) + " " + step.file)) {
        continue;
      }
      SCOPED_TRACE(std::string(strsignal(signal)) + " after " + step.op + " " + step.file + " #" +
                   std::to_string(step.nth));
      TempHome home;
      const std::string path = home.Path("f.yaml");
      WriteFile(path, old_text);
      ASSERT_EQ(::link(path.c_str(), home.Path("g.yaml").c_str()), 0);
      ASSERT_TRUE(ARewriteEndsBySignalAt(path, {step.op, step.file, step.nth, signal}));
      EXPECT_EQ(ReadFile(path).value_or(""), "new\n");
      EXPECT_EQ(ReadFile(home.Path("g.yaml")).value_or(""), "new\n");
      EXPECT_EQ(EntryNames(home.Dir()), (std::set<std::string>{"f.yaml", "g.yaml"}));
    }
  }
}

// A signal that ends the process as the lock file is linked into place, as its temporary
// name is removed, or as the lock is let go, in a rewrite by rename and in place: the
// process ends by the signal and leaves neither the lock file nor its temporary name, and
// the file holds its old content or its new one, whole.
TEST(RewriteCallsTest, AnEndingSignalAtTheLockFilesStepsLeavesNoLock) {
  struct Step {
    const char* op;
    const char* file;
  };
  const Step steps[] = {{"link", "new lock>lock"}, {"unlink", "new lock"}, {"unlink", "lock"}};
  const std::string old_text = "old content, longer than the new\n";
  for (const bool in_place : {false, true}) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
      for (const Step& step : steps) {
        SCOPED_TRACE(std::string(in_place ? "in place, " : "by rename, ") + strsignal(signal) +
                     " after " + step.op + " " + step.file);
        TempHome home;
        const std::string path = home.Path("f.yaml");
        WriteFile(path, old_text);
        std::set<std::string> names = {"f.yaml"};
        if (in_place) {
          ASSERT_EQ(::link(path.c_str(), home.Path("g.yaml").c_str()), 0);
          names.insert("g.yaml");
        }
        ASSERT_TRUE(ARewriteEndsBySignalAt(path, {step.op, step.file, 1, signal}));
        EXPECT_THAT(ReadFile(path).value_or(""), ::testing::AnyOf(old_text, "new\n"));
        EXPECT_EQ(EntryNames(home.Dir()), names);
      }
    }
  }
}

// Records as RecordingCalls does and counts the reads and settings of an ACL
// (`system.posix_acl_access`): a read asks its size first, once for each read.
class AclCountingCalls : public RecordingCalls {
 public:
  using RecordingCalls::RecordingCalls;
  int acl_reads = 0;
  int acl_sets = 0;
  ssize_t Fgetxattr(int fd, const char* name, void* value, size_t size) override {
    if (std::string_view(name) == kAclName && value == nullptr) ++acl_reads;
    return FileCalls::Fgetxattr(fd, name, value, size);
  }
  int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override {
    if (std::string_view(name) == kAclName) ++acl_sets;
    return FileCalls::Fsetxattr(fd, name, value, size, flags);
  }

 private:
  static constexpr std::string_view kAclName = "system.posix_acl_access";
};

// The bytes of an access ACL: the owner's rw-, a user 2001 who may write (rw-), the
// group's r--, the mask rw- and the others' r--.
std::vector<char> AclNamingAWriter() {
  std::vector<char> bytes;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(2, 4);
  const uint32_t entries[][3] = {
      {0x01, 6, 0xFFFFFFFF}, {0x02, 6, 2001},       {0x04, 4, 0xFFFFFFFF},
      {0x10, 6, 0xFFFFFFFF}, {0x20, 4, 0xFFFFFFFF},
  };
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
  }
  return bytes;
}

// Who may write the file is asked once for all of a rewrite (FileWriters), and a file with
// no ACL costs no ACL work: where neither its group class nor the others may write, its ACL
// is not read (it could let no one else write), and the lock file, made owner-only, is
// given neither a mode nor an ACL. Where the group may write, the ACL is read once, and the
// lock gets the group's bits; where an ACL names a writer, it is read once and the lock
// gets an ACL of its own.
TEST(RewriteCallsTest, AFileWithNoACLCostsNoACLWork) {
  struct Case {
    const char* what;
    mode_t mode;
    bool acl;
    bool linked;  // written in place
    int acl_reads;
    int acl_sets;
    mode_t lock_mode;  // given by fchmod, or 0 for none
  };
  const Case cases[] = {
      {"owner-only, by rename", 0600, false, false, 0, 0, 0},
      {"owner-only, in place", 0600, false, true, 0, 0, 0},
      {"readable by all", 0644, false, false, 0, 0, 0},
      {"the group may write", 0660, false, false, 1, 0, 0660},
      {"an ACL names a writer", 0640, true, false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    const std::string path = home.Path("f.yaml");
    WriteFile(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.acl) {
      const std::vector<char> acl = AclNamingAWriter();
      if (::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        continue;  // no ACLs on this file system
      }
    }
    if (c.linked) ASSERT_EQ(::link(path.c_str(), home.Path("g.yaml").c_str()), 0);
    AclCountingCalls rec(path);
    ASSERT_THAT(RewriteFile(path, Replace("new\n")), quorix::IsOk());
    EXPECT_EQ(ReadFile(path).value_or(""), "new\n");
    EXPECT_EQ(rec.acl_reads, c.acl_reads);
    EXPECT_EQ(rec.acl_sets, c.acl_sets);
    const int lock_mode = rec.Find("fchmod", "new lock");
    if (c.lock_mode == 0) {
      EXPECT_EQ(lock_mode, -1) << "the lock file was given a mode";
    } else {
      ASSERT_GE(lock_mode, 0);
      EXPECT_EQ(rec.calls[lock_mode].mode, c.lock_mode) << std::oct << rec.calls[lock_mode].mode;
    }
  }
}

}  // namespace
}  // namespace quorix::fs::file_calls_test
