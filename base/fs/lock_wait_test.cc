// The one bounded wait, on a clock of the test's own (a pause moves it on at once), with the
// schedule it keeps recorded: when it says what it waits for, when it gives up. Then every
// road through it: a reader's wait for a write in place, and a writer's for each thing a
// reader or another writer may hold of the file (a read lock on the in-place mark, a reader
// stopped while it reads, a shared flock, the lock of the file's name, the content lock
// taken through a hard link), with what stays of the file when the writer gives up or is
// ended by a signal meanwhile.
#include "base/fs/lock_wait.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/fs/content_lock.h"
#include "base/fs/file_lock.h"
#include "base/fs/in_place_mark.h"
#include "base/fs/rewrite_file.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::lock_wait_test {
namespace {

using quorix::IsOk;
using quorix::Result;
using std::chrono::milliseconds;
using vosdk::config::testing::EntryNames;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

using Duration = std::chrono::steady_clock::duration;

// The waits' clock while it lives: it starts at 0 and a pause moves it on at once. What a
// wait says is recorded with the time on this clock; what is due at a time runs in the
// pause that reaches it (a holder that lets go then), and `in_pause` in every pause (to
// look at the file while the wait goes on).
class RecordedWaits : public WaitCalls {
 public:
  struct Said {
    Duration at;
    std::string line;
  };

  RecordedWaits() { SetWaitCallsForTesting(this); }
  ~RecordedWaits() override { SetWaitCallsForTesting(nullptr); }

  void At(Duration when, std::function<void()> run) { due_.push_back({when, std::move(run)}); }
  std::function<void()> in_pause;

  std::chrono::steady_clock::time_point Now() override {
    std::lock_guard lock(mu_);
    return std::chrono::steady_clock::time_point(now_);
  }
  void Pause(Duration length) override {
    {
      std::lock_guard lock(mu_);
      now_ += length;
      longest_pause_ = std::max(longest_pause_, length);
    }
    for (Due& d : due_) {
      if (d.run && d.when <= Elapsed()) std::exchange(d.run, nullptr)();
    }
    if (in_pause) in_pause();
  }
  void Say(std::string_view line) override {
    std::lock_guard lock(mu_);
    said_.push_back({now_, std::string(line)});
  }

  Duration Elapsed() const {
    std::lock_guard lock(mu_);
    return now_;
  }
  Duration LongestPause() const {
    std::lock_guard lock(mu_);
    return longest_pause_;
  }
  std::vector<Said> SaidSoFar() const {
    std::lock_guard lock(mu_);
    return said_;
  }

 private:
  struct Due {
    Duration when;
    std::function<void()> run;
  };
  mutable std::mutex mu_;
  Duration now_{};
  Duration longest_pause_{};
  std::vector<Said> said_;
  std::vector<Due> due_;
};

// Whether `at` is `expected`, or at most one pause after it (50 ms).
::testing::AssertionResult AtAbout(Duration at, milliseconds expected) {
  if (at >= expected && at <= expected + milliseconds(50)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << std::chrono::duration_cast<milliseconds>(at).count() << " ms, not "
         << expected.count() << " ms";
}

// A lock busy until the clock reaches `free_at` (never, when none), tried through `wait`.
LockWait::Try BusyUntil(LockWait& wait, const RecordedWaits& clock, std::optional<Duration> free_at,
                        int& notices) {
  return wait.Until(
      [&] {
        return free_at && clock.Elapsed() >= *free_at ? LockWait::Try::kTaken
                                                      : LockWait::Try::kBusy;
      },
      [&] {
        ++notices;
        SayWhileWaiting("waiting\n");
      });
}

// The notice comes once the wait has lasted a second and the wait gives up at 10 s, both
// counted over every lock of one wait (a rewrite waits for several); a lock let go earlier
// is taken with no notice, or with the one notice; no pause is longer than 50 ms, so a
// lock let go is taken soon.
TEST(LockWaitTest, SaysOnceAfterASecondAndGivesUpAfterTenCountingEveryLock) {
  using std::chrono::seconds;
  struct Case {
    const char* name;
    std::vector<std::optional<Duration>> locks;  // each busy until then; none: for good
    std::vector<LockWait::Try> outcomes;
    std::vector<milliseconds> notices;  // when the one notice comes, if it does
    milliseconds ends;                  // the clock when the last lock is taken or given up
  };
  const Case cases[] = {
      {"held for good",
       {std::nullopt},
       {LockWait::Try::kBusy},
       {milliseconds(1000)},
       milliseconds(10000)},
      {"let go before the notice",
       {milliseconds(600)},
       {LockWait::Try::kTaken},
       {},
       milliseconds(600)},
      {"let go after the notice",
       {seconds(3)},
       {LockWait::Try::kTaken},
       {milliseconds(1000)},
       milliseconds(3000)},
      {"free at once", {Duration{}}, {LockWait::Try::kTaken}, {}, milliseconds(0)},
      {"two locks of 0.6 s each: one notice, in the second",
       {milliseconds(600), milliseconds(1200)},
       {LockWait::Try::kTaken, LockWait::Try::kTaken},
       {milliseconds(1000)},
       milliseconds(1200)},
      {"six seconds for one lock, then four for the next",
       {seconds(6), std::nullopt},
       {LockWait::Try::kTaken, LockWait::Try::kBusy},
       {milliseconds(1000)},
       milliseconds(10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedWaits clock;
    LockWait wait;
    int notices = 0;
    for (size_t i = 0; i < c.locks.size(); ++i) {
      EXPECT_EQ(BusyUntil(wait, clock, c.locks[i], notices), c.outcomes[i]) << i;
    }
    const std::vector<RecordedWaits::Said> said = clock.SaidSoFar();
    ASSERT_EQ(said.size(), c.notices.size());
    EXPECT_EQ(notices, static_cast<int>(c.notices.size()));
    for (size_t i = 0; i < said.size(); ++i) {
      EXPECT_TRUE(AtAbout(said[i].at, c.notices[i]));
      EXPECT_EQ(said[i].line, "waiting\n");
    }
    EXPECT_TRUE(AtAbout(clock.Elapsed(), c.ends));
    EXPECT_LE(clock.LongestPause(), milliseconds(50));
  }
  RecordedWaits clock;
  LockWait wait({.patience = milliseconds(300), .notice_after = milliseconds(100)});
  int notices = 0;
  EXPECT_EQ(BusyUntil(wait, clock, std::nullopt, notices), LockWait::Try::kBusy);
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(AtAbout(clock.Elapsed(), milliseconds(300)));
  EXPECT_EQ(wait.PatienceSeconds(), 1);
}

// A file with a second name, so that it is written in place: config.yaml and linked.yaml.
struct LinkedFile {
  LinkedFile() {
    WriteFile(path, kOld);
    EXPECT_EQ(::link(path.c_str(), linked.c_str()), 0);
  }
  static constexpr const char* kOld = "profiles:\n    a:\n        endpoint: api.old.test\n";
  TempHome home;
  std::string path = home.Path("config.yaml");
  std::string linked = home.Path("linked.yaml");
};

// The names beside the file that a write leaves only while it is under way, or when it is
// cut short: its copy, its temporary files.
int WritersFiles(const std::string& dir) {
  int n = 0;
  for (const std::string& name : EntryNames(dir)) {
    n += name.find(".bak-") != std::string::npos || name.find(".tmp-") != std::string::npos;
  }
  return n;
}

// A reader of the program's own (ReadSettledFile) that stops itself once it holds the mark,
// as a reader stopped midway (kill -STOP) holds it.
void StopTheReader(const std::string&) { ::raise(SIGSTOP); }

// What holds the file while it lives, as another process would.
using Holder = std::shared_ptr<void>;

// A descriptor of `path` open with `flags` that `take` gives a lock, closed (the lock let
// go) when the holder goes, with `path` removed first when `remove`, as the program's own
// lock file is.
Holder HeldOpen(const std::string& path, int flags, const std::function<bool(int fd)>& take,
                bool remove = false) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_TRUE(take(fd));
  return Holder(nullptr, [fd, path, remove](void*) {
    if (remove) ::unlink(path.c_str());
    ::close(fd);
  });
}

// Each thing another process may hold of the file that a writer waits for, and what the
// writer says of it.
struct Road {
  const char* name;
  std::function<Holder(const LinkedFile&)> hold;
  std::function<std::string(const std::string& target)> notice;
  std::function<std::string(const std::string& target)> error;
  bool reaches_the_write;  // whether the change runs: the wait is for the write in place
};

std::vector<Road> Roads() {
  auto reading = [](const std::string& target) {
    return "Warning: waiting for another process reading " + target + " to finish\n";
  };
  auto reading_error = [](const std::string& target) {
    return "write " + target +
           ": another process is reading the file and has not finished after 10 s; the file is "
           "left as it was: run the command again once that process has ended";
  };
  auto locked = [](const std::string& target) {
    return "Warning: waiting for another process to let go of its lock on " + target + "\n";
  };
  auto locked_error = [](const std::string& target) {
    return "lock file: lock " + target +
           ": another process holds it and has not let go of it after 10 s";
  };
  return {
      {"a read lock on the in-place mark",
       [](const LinkedFile& f) {
         return HeldOpen(f.linked, O_RDONLY,
                         [](int fd) { return TryReadMark(fd) == ReadMark::kTaken; });
       },
       reading, reading_error, true},
      {"a reader stopped while it reads",
       [](const LinkedFile& f) -> Holder {
         const pid_t reader = ::fork();
         if (reader == 0) {
           SetSettledReadHookForTesting(&StopTheReader);
           ::_exit(ReadSettledFile(f.linked, kConfigFile) ? 0 : 1);
         }
         int status = 0;
         EXPECT_EQ(::waitpid(reader, &status, WUNTRACED), reader);
         EXPECT_TRUE(WIFSTOPPED(status)) << status;
         // Let go on, it reads the file whole.
         return Holder(nullptr, [reader](void*) {
           ::kill(reader, SIGCONT);
           int status = 0;
           EXPECT_EQ(::waitpid(reader, &status, 0), reader);
           EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
         });
       },
       reading, reading_error, true},
      {"a shared flock of a user who may read the file",
       [](const LinkedFile& f) {
         return HeldOpen(f.linked, O_RDONLY, [](int fd) { return ::flock(fd, LOCK_SH) == 0; });
       },
       locked, locked_error, false},
      {"the content lock of a writer through the other name",
       [](const LinkedFile& f) -> Holder {
         // Taken and let go on a thread of its own, as another process would hold it: this
         // thread would find it as its own.
         auto held = std::make_shared<std::optional<ContentLock>>();
         std::thread([&] {
           Result<ContentLock> lock = ContentLock::Exclusive(f.linked);
           EXPECT_THAT(lock, IsOk());
           if (lock) held->emplace(std::move(*lock));
         }).join();
         return Holder(nullptr, [held](void*) { std::thread([&] { held->reset(); }).join(); });
       },
       locked, locked_error, false},
      {"the lock of the name, held by another run",
       [](const LinkedFile& f) {
         // The lock file as a run of the program makes it, marked and locked.
         return HeldOpen(
             f.path + ".lock", O_RDWR | O_CREAT | O_EXCL,
             [](int fd) {
               return ::write(fd, "quorix lock\n", 12) == 12 && ::flock(fd, LOCK_EX) == 0;
             },
             /*remove=*/true);
       },
       [](const std::string& target) {
         return "Warning: waiting for another quorix write of " + target + " to finish\n";
       },
       [](const std::string& target) {
         return "lock file: lock file " + target +
                ".lock is held by another process, which has not let go of it after 10 s";
       },
       false},
  };
}

Change Replace(std::string text, bool* ran) {
  return [text, ran](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
    *ran = true;
    return text;
  };
}

// A writer held on each road for good: it says once, after a second of waiting, what it
// waits for, and gives up at 10 s with an error of its own kind that names the file. It
// waits before it makes anything: no copy or temporary file is there at any pause, and the
// file is left as it was, with nothing beside it. Let go at 3 s, the writer goes on and
// writes.
TEST(LockWaitTest, AWriterWaitsForEachHolderOfTheFileTenSecondsAtMost) {
  for (const Road& road : Roads()) {
    for (const bool let_go : {false, true}) {
      SCOPED_TRACE(std::string(road.name) + (let_go ? ", let go at 3 s" : ", held for good"));
      LinkedFile f;
      const std::set<std::string> names = EntryNames(f.home.Dir());
      Holder held = road.hold(f);
      const std::set<std::string> held_names = EntryNames(f.home.Dir());
      RecordedWaits clock;
      int made_meanwhile = 0;
      clock.in_pause = [&] { made_meanwhile += WritersFiles(f.home.Dir()); };
      if (let_go) clock.At(std::chrono::seconds(3), [&] { held.reset(); });
      bool ran = false;
      const Status s = RewriteFile(f.path, Replace("profiles: {}\n", &ran));
      const std::vector<RecordedWaits::Said> said = clock.SaidSoFar();
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(AtAbout(said[0].at, milliseconds(1000)));
      EXPECT_EQ(said[0].line, road.notice(f.path));
      EXPECT_EQ(made_meanwhile, 0);
      if (let_go) {
        EXPECT_THAT(s, IsOk());
        EXPECT_TRUE(AtAbout(clock.Elapsed(), milliseconds(3000)));
        EXPECT_EQ(ReadFile(f.linked), "profiles: {}\n");
        EXPECT_EQ(EntryNames(f.home.Dir()), names);
        continue;
      }
      ASSERT_FALSE(s);
      EXPECT_TRUE(s.error().Is<LockWaitExpired>()) << s.error().Message();
      EXPECT_EQ(s.error().Message(), road.error(f.path));
      EXPECT_TRUE(AtAbout(clock.Elapsed(), milliseconds(10000)));
      EXPECT_EQ(ran, road.reaches_the_write);
      EXPECT_EQ(ReadFile(f.linked), LinkedFile::kOld);
      EXPECT_EQ(EntryNames(f.home.Dir()), held_names);
      held.reset();
      EXPECT_EQ(EntryNames(f.home.Dir()), names);
    }
  }
}

// Another program's lock file at the file's lock (kubectl's: made with O_EXCL while it
// writes) is waited for as every holder of the file is: said once after a second, then,
// still there after its five seconds, refused and left as it is, the file as it was.
TEST(LockWaitTest, AnotherProgramsLockFileIsSaidAfterASecondAndRefusedAtFive) {
  LinkedFile f;
  const std::string lock = f.path + ".lock";
  const int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  ::close(fd);
  RecordedWaits clock;
  bool ran = false;
  const Status s = RewriteFile(f.path, Replace("profiles: {}\n", &ran));
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<LockFileRefused>()) << s.error().Message();
  const std::vector<RecordedWaits::Said> said = clock.SaidSoFar();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(AtAbout(said[0].at, milliseconds(1000)));
  EXPECT_EQ(said[0].line, "Warning: waiting for the lock file " + lock +
                              ", which another program or user holds\n");
  EXPECT_GE(clock.Elapsed(), kForeignLockPatience);
  EXPECT_LE(clock.Elapsed(), kForeignLockPatience + milliseconds(200));
  EXPECT_FALSE(ran);
  EXPECT_EQ(ReadFile(f.linked), LinkedFile::kOld);
  EXPECT_TRUE(std::filesystem::exists(lock));
}

// A termination signal while a writer waits on each road ends it at once, by the signal:
// no signal is held while it waits (the wait goes no further), and it leaves nothing: no
// copy, no lock file, the file as it was.
TEST(LockWaitTest, ASignalWhileAWriterWaitsEndsItAtOnceWithNothingLeft) {
  for (const Road& road : Roads()) {
    for (const int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(road.name) + ", signal " + std::to_string(signal));
      LinkedFile f;
      Holder held = road.hold(f);
      const std::set<std::string> held_names = EntryNames(f.home.Dir());
      int went_on[2];
      ASSERT_EQ(::pipe(went_on), 0);
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(went_on[0]);
        RecordedWaits clock;
        // Once the wait has said what it waits for, as a user's Ctrl-C would come then.
        clock.in_pause = [&] {
          if (clock.SaidSoFar().empty()) return;
          ::raise(signal);
          // A checker that defers a signal to the next call it intercepts acts on it here.
          ::usleep(1000);
          // Still here: the signal was held.
          (void)!::write(went_on[1], "x", 1);
          ::_exit(3);
        };
        bool ran = false;
        (void)RewriteFile(f.path, Replace("profiles: {}\n", &ran));
        ::_exit(4);
      }
      ASSERT_GT(pid, 0);
      ::close(went_on[1]);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      char byte;
      EXPECT_EQ(::read(went_on[0], &byte, 1), 0) << "the wait went on with the signal held";
      ::close(went_on[0]);
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), signal);
      EXPECT_EQ(ReadFile(f.linked), LinkedFile::kOld);
      EXPECT_EQ(EntryNames(f.home.Dir()), held_names);
    }
  }
}

// A reader of the file while a write in place is under way, with the default patience and
// notice that every reader of the program uses: it says once, a second into its wait, which
// file it waits for, and gives up at 10 s; a writer that ends at 3 s or at 0.6 s is waited
// for, with the notice or without it, and the file read whole.
TEST(LockWaitTest, AReaderSaysWhatItWaitsForAfterASecondAndGivesUpAtTen) {
  struct Case {
    std::optional<milliseconds> writer_ends;
    int notices;
    milliseconds ends;
  };
  for (const Case& c :
       {Case{std::nullopt, 1, milliseconds(10000)}, Case{milliseconds(3000), 1, milliseconds(3000)},
        Case{milliseconds(600), 0, milliseconds(600)}}) {
    SCOPED_TRACE(c.writer_ends ? c.writer_ends->count() : -1);
    LinkedFile f;
    // The mark of a write in place, on a descriptor of its own as another process holds it.
    const int writer = ::open(f.path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    {
      LockWait wait;
      ASSERT_THAT(InPlaceWriteMark::Take(writer, f.path, wait), IsOk());
    }
    bool open = true;
    auto let_go = [&] {
      if (std::exchange(open, false)) ::close(writer);
    };
    RecordedWaits clock;
    if (c.writer_ends) clock.At(*c.writer_ends, let_go);
    const Result<std::string> read = ReadSettledFile(f.linked, kConfigFile);
    let_go();
    const std::vector<RecordedWaits::Said> said = clock.SaidSoFar();
    ASSERT_EQ(said.size(), static_cast<size_t>(c.notices));
    if (c.notices > 0) {
      EXPECT_TRUE(AtAbout(said[0].at, milliseconds(1000)));
      EXPECT_EQ(said[0].line,
                "Warning: waiting for another quorix write of " + f.linked + " to finish\n");
    }
    EXPECT_TRUE(AtAbout(clock.Elapsed(), c.ends));
    if (c.writer_ends) {
      EXPECT_THAT(read, IsOk());
      EXPECT_EQ(read.value_or(""), LinkedFile::kOld);
    } else {
      ASSERT_FALSE(read);
      EXPECT_TRUE(read.error().Is<WriteUnderWayError>()) << read.error().Message();
      EXPECT_THAT(read.error().Message(),
                  ::testing::HasSubstr("has not finished after 10 s; until it does"));
    }
  }
}

}  // namespace
}  // namespace quorix::fs::lock_wait_test
