#include "base/fs/content_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/fs/left_copy.h"
#include "base/fs/rewrite_file.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsOk;
using quorix::Result;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

Change AppendLineOf(std::string line) {
  return [line](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
    return current.value_or("") + line + "\n";
  };
}

int LineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A file and a hard link to it are two names with a lock file each: writers through both,
// at once, still lose nothing, since the file itself is locked too.
TEST(ContentLockTest, WritersThroughTwoHardLinksLoseNothing) {
  TempHome home;
  const std::string names[] = {home.Path("config.yaml"), home.Path("linked.yaml")};
  WriteFile(names[0], "");
  ASSERT_EQ(::link(names[0].c_str(), names[1].c_str()), 0);
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if (!RewriteFile(names[t % 2], AppendLineOf(std::to_string(t) + "-" + std::to_string(i)))) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(LineCount(ReadFile(names[1]).value_or("")), kThreads * kRounds);
}

// A reader of a file written in place at that moment waits for the writer and reads the
// new content whole, saying once what it waits for when the wait is long; one past its
// patience reads nothing and names the writer's copy; a thread that holds the file itself
// reads at once.
TEST(ContentLockTest, AReaderNeverSeesAWriteInPlaceHalfDone) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  const std::string old_text = "profiles:\n    a:\n        endpoint: a-long-old-endpoint.test\n";
  const std::string new_text = "profiles: {}\n";
  WriteFile(path, old_text);
  ASSERT_EQ(::link(path.c_str(), home.Path("second").c_str()), 0);
  std::atomic<bool> cut_reached{false};
  std::atomic<int> cut_pause_ms{0};
  // Called with the new content written over the old and not yet cut: the file is torn.
  RewriteOptions paused;
  paused.save.before_rename = [&](const std::string&, const std::string&) {
    cut_reached = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(cut_pause_ms.load()));
  };

  struct Case {
    int pause;
    std::chrono::milliseconds patience;
    std::chrono::milliseconds notice_after;
    bool whole;  // false: the reader gives up
    int notices;
  };
  using std::chrono::milliseconds;
  for (const Case& c : {Case{400, std::chrono::seconds(10), std::chrono::seconds(5), true, 0},
                        Case{600, std::chrono::seconds(10), milliseconds(50), true, 1},
                        Case{1500, milliseconds(300), milliseconds(50), false, 1}}) {
    SCOPED_TRACE(c.pause);
    WriteFile(path, old_text);
    cut_reached = false;
    cut_pause_ms = c.pause;
    std::thread writer([&] {
      EXPECT_THAT(RewriteFile(
                      path,
                      [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                        return new_text;
                      },
                      paused),
                  IsOk());
    });
    while (!cut_reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Through the other name, but for the one that gives up: the copy is found beside the
    // name it reads, which is the writer's.
    const std::string reader_path = c.whole ? home.Path("second") : path;
    std::vector<std::string> told;
    Result<std::string> read =
        ReadSettledFile(reader_path, kConfigFile,
                        {.patience = c.patience,
                         .notice_after = c.notice_after,
                         .on_wait = [&](const std::string& named) { told.push_back(named); }});
    // The writer's copy is there while it waits at the cut.
    std::string copy;
    for (const std::string& name : vosdk::config::testing::EntryNames(home.Dir())) {
      if (name.starts_with("config.yaml.bak-" + std::to_string(::getpid()) + "-")) {
        copy = home.Path(name);
      }
    }
    writer.join();
    EXPECT_EQ(told, std::vector<std::string>(c.notices, reader_path));
    if (c.whole) {
      ASSERT_THAT(read, IsOk());
      EXPECT_EQ(*read, new_text);
      continue;
    }
    ASSERT_FALSE(read);
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(read.error().Is<WriteUnderWayError>());
    EXPECT_TRUE(read.error().Is<InterruptedWriteError>());
    EXPECT_EQ(read.error().As<WriteUnderWayError>()->copy, copy);
    EXPECT_EQ(read.error().Message(),
              "read " + path +
                  ": another quorix run is writing the file in place and has not finished "
                  "after 1 s; until it does, the file may be incomplete (its content before "
                  "that write is kept in " +
                  copy + "): run the command again once that run has ended");
    EXPECT_EQ(ReadFile(path), new_text);
  }

  // Inside its own rewrite, the writer's thread reads the file it holds without waiting.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_THAT(
      RewriteFile(path,
                  [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                    Result<std::string> again = ReadSettledFile(path, kConfigFile);
                    if (!again) return quorix::Fail(again.error());
                    return *again + "more: 1\n";
                  }),
      IsOk());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(ReadFile(path), new_text + "more: 1\n");
}

// A writer that replaces the file by rename holds its content lock from its read until the
// rename, but leaves the file whole all along: a reader meanwhile reads the old content at
// once, while that writer is still at its rename, and says nothing.
TEST(ContentLockTest, AReaderDoesNotWaitForAWriterThatReplacesTheFile) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  WriteFile(path, "old: 1\n");
  std::atomic<bool> rename_reached{false};
  std::atomic<bool> rename_released{false};
  // Called with the new file complete and synced, before it is renamed over the old one.
  RewriteOptions held;
  held.save.before_rename = [&](const std::string&, const std::string&) {
    rename_reached = true;
    while (!rename_released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::atomic<bool> written{false};
  std::thread writer([&] {
    EXPECT_THAT(RewriteFile(path, AppendLineOf("new: 2"), held), IsOk());
    written = true;
  });
  while (!rename_reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  int notices = 0;
  Result<std::string> read = ReadSettledFile(path, kConfigFile,
                                             {.patience = std::chrono::seconds(30),
                                              .notice_after = std::chrono::milliseconds(0),
                                              .on_wait = [&](const std::string&) { ++notices; }});
  EXPECT_FALSE(written);
  rename_released = true;
  writer.join();
  ASSERT_THAT(read, IsOk());
  EXPECT_EQ(*read, "old: 1\n");
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(ReadFile(path), "old: 1\nnew: 2\n");
}

}  // namespace
}  // namespace quorix::fs
