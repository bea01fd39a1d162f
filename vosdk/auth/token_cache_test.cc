#include "vosdk/auth/token_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "base/yaml/document.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/auth/token.h"
#include "vosdk/config/testing/loose_modes.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::auth {
namespace {

using config::testing::FileMode;
using config::testing::LooseModes;
using config::testing::ReadFile;
using config::testing::TempHome;
using config::testing::WriteFile;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::FakeClock;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::LogCapture;
using ::testing::SizeIs;

class TokenCacheTest : public ::testing::Test {
 protected:
  TokenCacheTest() {
    auto [logger, capture] = LogCapture::Make();
    logs = capture;
    cache = std::make_unique<TokenCache>(path, logger, clock.AsClock());
  }
  BearerToken Token(std::string text, seconds left = seconds(3600)) {
    return BearerToken{std::move(text), clock.Now() + left};
  }
  int64_t At(seconds left) { return ExpiryUnixSeconds(Token("", left)); }
  std::string Content() { return ReadFile(path).value_or("<missing>"); }

  TempHome home;
  std::string dir = home.Path(".quorix");
  std::string path = home.Path(".quorix/credentials.yaml");
  FakeClock clock;
  std::shared_ptr<LogCapture> logs;
  std::unique_ptr<TokenCache> cache;
};

TEST_F(TokenCacheTest, WithoutTheDirectoryNothingIsReadOrCreatedUntilASet) {
  EXPECT_EQ(cache->Get({}, "a")->token, "");
  EXPECT_THAT(cache->Remove({}, "a"), IsOk());
  EXPECT_THAT(cache->RemoveIfEqual({}, "a", Token("x")), IsOk());
  EXPECT_FALSE(std::filesystem::exists(dir));

  ::umask(022);
  ASSERT_THAT(cache->Set({}, "federation/f/p", Token("v1.key.sig")), IsOk());
  EXPECT_EQ(FileMode(dir), 0750u);
  EXPECT_EQ(FileMode(path), 0600u);
  EXPECT_EQ(Content(),
            fmt::format(
                "tokens:\n    federation/f/p:\n        token: v1.key.sig\n        expires_at: {}\n",
                At(seconds(3600))));
  EXPECT_TRUE(Equal(*cache->Get({}, "federation/f/p"), Token("v1.key.sig")));
  // The log shows the token masked, never the token.
  for (const std::string& line : logs->Lines()) EXPECT_THAT(line, ::testing::Not(HasSubstr("sig")));
  EXPECT_THAT(logs->Matching("token set in cache"), SizeIs(1));
}

TEST_F(TokenCacheTest, EmptyDocumentsHoldNoEntries) {
  for (const char* text :
       {"", "# nothing\n", "tokens:\n", "tokens: {}\n", "tokens: null\n", "other: 1\n"}) {
    WriteFile(path, text);
    EXPECT_EQ(cache->Get({}, "a")->token, "") << text;
    ASSERT_THAT(cache->Set({}, "a", Token("t", seconds(10))), IsOk());
    EXPECT_EQ(Content(), fmt::format("tokens:\n    a:\n        token: t\n        expires_at: {}\n",
                                     At(seconds(10))))
        << text;
  }
}

TEST_F(TokenCacheTest, AnUnparseableCacheIsPurged) {
  // Texts that YAML refuses count as unparseable: an unterminated quote, a token name given
  // twice, a second document. So do those a reader of text would read as something else: a
  // tagged token as its text (the base64 of a !!binary one would be sent as the token), a
  // merge key as a key named "<<".
  for (const char* text :
       {"- a\n- b\n", "tokens:\n  a:\n    token: t\n    expires_at: soon\n", "tokens: [1]\n",
        "tokens: {\n", "tokens:\n  a: text\n",
        "tokens:\n  a:\n    token: \"t\n  b:\n    token: u\n",
        "tokens:\n  a:\n    token: t\n  a:\n    token: u\n",
        "tokens:\n  a:\n    token: t\n---\nx: 1\n", "tokens:\n  a:\n    token: !!binary djEua2V5\n",
        "tokens:\n  a:\n    token: !!null t\n", "tokens:\n  b: &b {token: t}\n  a: {<<: *b}\n"}) {
    WriteFile(path, text);
    EXPECT_EQ(cache->Get({}, "a")->token, "") << text;
    EXPECT_FALSE(std::filesystem::exists(path)) << text;
    EXPECT_THAT(logs->Matching("failed to unmarshal cache file, purging cache"),
                ::testing::Not(IsEmpty()));
    WriteFile(path, text);
    ASSERT_THAT(cache->Set({}, "b", Token("t", seconds(10))), IsOk());
    EXPECT_EQ(Content(), fmt::format("tokens:\n    b:\n        token: t\n        expires_at: {}\n",
                                     At(seconds(10))));
  }
  // Only the cache is left: the lock file went with the lock.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path());
  EXPECT_EQ(left, std::vector<std::string>{path});
}

TEST_F(TokenCacheTest, ExpiredAndEmptyEntriesLeaveAtTheNextWrite) {
  ASSERT_THAT(cache->Set({}, "old", Token("o", seconds(10))), IsOk());
  ASSERT_THAT(cache->Set({}, "keep", Token("k", seconds(100))), IsOk());
  clock.Advance(seconds(11));
  EXPECT_EQ(cache->Get({}, "old")->token, "o");  // still returned as stored
  ASSERT_THAT(cache->Set({}, "new", Token("n", seconds(100))), IsOk());
  EXPECT_EQ(cache->Get({}, "old")->token, "");
  EXPECT_EQ(cache->Get({}, "keep")->token, "k");
  ASSERT_THAT(cache->Set({}, "gone", Token("g", seconds(-1))), IsOk());
  EXPECT_EQ(cache->Get({}, "gone")->token, "");
  ASSERT_THAT(cache->Set({}, "keep", BearerToken{}), IsOk());  // an empty token removes
  EXPECT_EQ(cache->Get({}, "keep")->token, "");
  ASSERT_THAT(cache->Remove({}, "new"), IsOk());
  EXPECT_EQ(Content(), "tokens: {}\n");
}

TEST_F(TokenCacheTest, TokensWithoutExpiryAreKeptAndWrittenWithoutIt) {
  ASSERT_THAT(cache->Set({}, "p", BearerToken{"t", {}}), IsOk());
  clock.Advance(std::chrono::hours(1000));
  ASSERT_THAT(cache->Set({}, "q", BearerToken{"u", {}}), IsOk());
  EXPECT_EQ(Content(), "tokens:\n    p:\n        token: t\n    q:\n        token: u\n");
}

TEST_F(TokenCacheTest, RemoveIfEqualComparesToTheSecond) {
  const BearerToken stored = Token("same");
  ASSERT_THAT(cache->Set({}, "a", stored), IsOk());
  // Another second: kept, and both tokens are logged.
  ASSERT_THAT(cache->RemoveIfEqual({}, "a", BearerToken{"same", stored.expires_at + seconds(1)}),
              IsOk());
  EXPECT_EQ(cache->Get({}, "a")->token, "same");
  EXPECT_THAT(logs->Matching("token not removed from cache as it is not equal to the provided one"),
              ::testing::ElementsAre(
                  ::testing::AllOf(HasSubstr("existing_token="), HasSubstr("provided_token="))));
  ASSERT_THAT(cache->RemoveIfEqual({}, "a", BearerToken{"other", stored.expires_at}), IsOk());
  EXPECT_EQ(cache->Get({}, "a")->token, "same");
  // The same second with a fraction (the token as acquired, before the file dropped it).
  ASSERT_THAT(
      cache->RemoveIfEqual({}, "a", BearerToken{"same", stored.expires_at + milliseconds(400)}),
      IsOk());
  EXPECT_EQ(cache->Get({}, "a")->token, "");
  ASSERT_THAT(cache->RemoveIfEqual({}, "absent", stored), IsOk());
  EXPECT_THAT(logs->Matching("token not found in cache, nothing to remove"), SizeIs(1));
}

TEST_F(TokenCacheTest, HandWrittenKeysAreGoneAfterTheNextChange) {
  WriteFile(path, "comment: hello\ntokens:\n  a:\n    token: t\n    colour: red\n");
  EXPECT_EQ(cache->Get({}, "a")->token, "t");
  ASSERT_THAT(cache->Remove({}, "b"), IsOk());
  EXPECT_EQ(Content(), "tokens:\n    a:\n        token: t\n");
}

// Whatever bit lets others in, a read makes the cache private again and so does a write;
// a read leaves a mode for the owner alone as it is.
TEST_F(TokenCacheTest, ALooseCacheIsMadePrivate) {
  WriteFile(path, "tokens: {}\n");
  for (mode_t mode : LooseModes()) {
    ::chmod(path.c_str(), mode);
    ASSERT_THAT(cache->Get({}, "a"), IsOk()) << std::oct << mode;
    EXPECT_EQ(FileMode(path), 0600u) << "read at " << std::oct << mode;
    ::chmod(path.c_str(), mode);
    ASSERT_THAT(cache->Set({}, "a", Token("t")), IsOk());
    EXPECT_EQ(FileMode(path), 0600u) << "written at " << std::oct << mode;
  }
  for (mode_t mode : {0400, 0600, 0700}) {
    ::chmod(path.c_str(), mode);
    EXPECT_EQ(cache->Get({}, "a")->token, "t") << std::oct << mode;
    EXPECT_EQ(FileMode(path), mode) << std::oct << mode;
  }
}

TEST_F(TokenCacheTest, FailuresAreWrapped) {
  std::filesystem::create_directories(path);  // the cache path is a directory
  EXPECT_THAT(cache->Get({}, "a"),
              IsErrorWithMessage("load cache: read \"" + path + "\": read " + path +
                                 ": not a regular file but a directory"));
  std::filesystem::remove(path);
  std::filesystem::remove_all(dir);
  WriteFile(dir, "a file where the directory belongs");
  EXPECT_THAT(cache->Get({}, "a"),
              IsErrorWithMessage("lock cache file: open " + path + ".lock: not a directory"));
  EXPECT_THAT(
      cache->Set({}, "a", Token("t")),
      IsErrorWithMessage("create cache file directory: mkdir " + dir + ": not a directory"));
}

TEST_F(TokenCacheTest, AFailedWriteLeavesTheOldContent) {
  ASSERT_THAT(cache->Set({}, "a", Token("first")), IsOk());
  const std::string before = Content();
  // Writes beyond a few bytes fail while the limit holds.
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {16, old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &small);
  quorix::Status s = cache->Set({}, "b", Token("second"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_THAT(s, IsErrorWithMessage(
                     ::testing::StartsWith("save cache: write to \"" + path + "\": write ")));
  EXPECT_EQ(Content(), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);  // the cache alone: no temporary or lock file left behind
}

// Processes that write at once: every entry survives, and a reader that does not lock
// never sees a half-written file.
TEST_F(TokenCacheTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kWriters = 2;
  constexpr int kEntries = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TokenCache own(path, quorix::log::Logger(), SystemClock());
      bool ok = true;
      for (int i = 0; i < kEntries; ++i) {
        ok = ok && own.Set({}, fmt::format("writer-{}/{}", w, i),
                           BearerToken{fmt::format("t{}-{}", w, i),
                                       std::chrono::system_clock::now() + std::chrono::hours(1)})
                       .has_value();
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  // Meanwhile: the file, whenever it exists, is a whole document.
  int reads = 0;
  bool all_parsed = true;
  std::vector<int> statuses(children.size(), -1);
  for (;;) {
    bool running = false;
    for (size_t k = 0; k < children.size(); ++k) {
      if (statuses[k] != -1) continue;
      int status = 0;
      if (::waitpid(children[k], &status, WNOHANG) == children[k]) {
        statuses[k] = status;
      } else {
        running = true;
      }
    }
    if (std::optional<std::string> text = ReadFile(path)) {
      ++reads;
      auto doc = quorix::yaml::Document::Parse(*text);
      all_parsed = all_parsed && doc &&
                   (doc->root() == nullptr ||
                    (doc->root()->Find("tokens") != nullptr &&
                     doc->root()->Find("tokens")->kind == quorix::yaml::Node::Kind::kMapping));
    }
    if (!running) break;
  }
  for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(all_parsed);
  EXPECT_GT(reads, 0);
  TokenCache reader(path, quorix::log::Logger(), SystemClock());
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kEntries; ++i) {
      EXPECT_EQ(reader.Get({}, fmt::format("writer-{}/{}", w, i))->token,
                fmt::format("t{}-{}", w, i));
    }
  }
}

// A cache linked from a dotfiles checkout stays a link: the write goes to the file it
// leads to, and nothing is left beside that file but it.
TEST_F(TokenCacheTest, ASymlinkedCacheIsWrittenThrough) {
  const std::string target = home.Path("dotfiles/credentials.yaml");
  ASSERT_TRUE(std::filesystem::create_directories(home.Path("dotfiles")));
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  WriteFile(target, "tokens: {}\n");
  ASSERT_EQ(::symlink("../dotfiles/credentials.yaml", path.c_str()), 0);
  ASSERT_THAT(cache->Set({}, "a", Token("tok-a")), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_THAT(*ReadFile(target), HasSubstr("tok-a"));
  EXPECT_EQ(FileMode(target), 0600u);
  EXPECT_EQ(cache->Get({}, "a")->token, "tok-a");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home.Path("dotfiles")))
    ++entries;
  EXPECT_EQ(entries, 1u);

  // A damaged target is purged, not the link: the next write goes to the target again.
  WriteFile(target, "tokens: [\n");
  EXPECT_EQ(cache->Get({}, "a")->token, "");
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_THAT(cache->Set({}, "b", Token("tok-b")), IsOk());
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_THAT(*ReadFile(target), HasSubstr("tok-b"));
  EXPECT_EQ(FileMode(target), 0600u);
}

TEST(DefaultCacheFileNameTest, IsInTheClientsDirectory) {
  TempHome home;
  EXPECT_EQ(*GetDefaultCacheFileName(), home.Path(".quorix/credentials.yaml"));
}

// A copy that a write in place cut short left beside the cache, its content other than the
// cache's: every operation drops both, as a cache may be, instead of failing; the token is
// signed in for again (Get finds none) and the next Set writes a cache of its own; the drop
// is logged and nothing is left beside the file.
TEST_F(TokenCacheTest, ACopyACutShortWriteLeftIsDroppedWithTheCache) {
  struct Case {
    const char* op;
    std::function<quorix::Status()> run;
  };
  for (const Case& c : std::vector<Case>{
           {"get",
            [&]() -> quorix::Status {
              quorix::Result<BearerToken> got = cache->Get({}, "a");
              if (!got) return quorix::Fail(got.error());
              EXPECT_EQ(got->token, "");
              return quorix::Ok();
            }},
           {"remove", [&] { return cache->Remove({}, "a"); }},
           {"set", [&] { return cache->Set({}, "b", Token("v1.new")); }},
       }) {
    SCOPED_TRACE(c.op);
    ASSERT_THAT(cache->Set({}, "a", Token("v1.old")), IsOk());
    // A writer that is gone: no process has pid 2^22 + 1, above any pid_max.
    const std::string copy = path + ".bak-4194305-0123456789abcdef";
    WriteFile(copy, "tokens: {}\n");
    ::chmod(copy.c_str(), 0600);
    const size_t logged = logs->Matching("dropping cache file left by an interrupted write").size();
    EXPECT_THAT(c.run(), IsOk());
    EXPECT_EQ(logs->Matching("dropping cache file left by an interrupted write").size(),
              logged + 1);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_THAT(Content(), ::testing::Not(HasSubstr("v1.old")));
  }
  EXPECT_THAT(Content(), HasSubstr("v1.new"));
}

}  // namespace
}  // namespace vosdk::auth
