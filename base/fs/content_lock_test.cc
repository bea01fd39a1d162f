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

#include "base/error_matchers.h"
#include "base/fs/file_io.h"
#include "base/fs/rewrite_file.h"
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
// new content whole; one past its patience reads the file as it is; a thread that holds the
// file itself reads at once.
std::atomic<bool> cut_reached{false};
std::atomic<int> cut_pause_ms{0};

TEST(ContentLockTest, AReaderNeverSeesAWriteInPlaceHalfDone) {
  TempHome home;
  const std::string path = home.Path("config.yaml");
  const std::string old_text = "profiles:\n    a:\n        endpoint: a-long-old-endpoint.test\n";
  const std::string new_text = "profiles: {}\n";
  WriteFile(path, old_text);
  ASSERT_EQ(::link(path.c_str(), home.Path("second").c_str()), 0);
  // Called with the new content written over the old and not yet cut: the file is torn.
  SetBeforeRenameHookForTesting([](const std::string&, const std::string&) {
    cut_reached = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(cut_pause_ms.load()));
  });
  struct Unhook {
    ~Unhook() { SetBeforeRenameHookForTesting(nullptr); }
  } unhook;

  struct Case {
    int pause;
    std::chrono::milliseconds patience;
    bool whole;
  };
  for (const Case& c : {Case{400, std::chrono::seconds(10), true},
                        Case{1500, std::chrono::milliseconds(100), false}}) {
    SCOPED_TRACE(c.pause);
    WriteFile(path, old_text);
    cut_reached = false;
    cut_pause_ms = c.pause;
    std::thread writer([&] {
      EXPECT_THAT(
          RewriteFile(path,
                      [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
                        return new_text;
                      }),
          IsOk());
    });
    while (!cut_reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Result<std::string> read = ReadSettledFile(home.Path("second"), kConfigFile, c.patience);
    writer.join();
    ASSERT_THAT(read, IsOk());
    if (c.whole) {
      EXPECT_EQ(*read, new_text);
    } else {
      EXPECT_EQ(read->substr(0, new_text.size()), new_text);
      EXPECT_EQ(read->size(), old_text.size());
    }
  }

  // Inside its own rewrite, the writer's thread reads the file it holds without waiting.
  cut_pause_ms = 0;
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

}  // namespace
}  // namespace quorix::fs
