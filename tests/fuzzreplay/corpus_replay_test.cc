#include "tests/fuzzreplay/corpus_replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

// Records each input; a null buffer is recorded as such, since libFuzzer never passes one.
int Record(const uint8_t* data, size_t size) {
  Seen().push_back(data == nullptr ? "<null>"
                                   : std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
int Reject(const uint8_t*, size_t) { return -1; }
int ReturnOne(const uint8_t*, size_t size) { return size == 1 ? 1 : 0; }

class CorpusReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "corpus-replay-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Seen().clear();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(CorpusReplayTest, FeedsEachFileOnceInNameOrderWithItsBytes) {
  Write("b", std::string("two\0bytes", 9));
  Write("a", "");
  Write("c", "\xff");
  fs::create_directory(dir_ / "sub");
  Write("sub/ignored", "x");
  EXPECT_THAT(ReplayCorpus(dir_, &Record), IsOk());
  EXPECT_THAT(Seen(), ElementsAre("", std::string("two\0bytes", 9), "\xff"));
}

TEST_F(CorpusReplayTest, RefusesWhatReplaysNothingOrBreaksTheContract) {
  Write("ok", "");
  Write("one", "1");
  fs::create_directory(dir_ / "empty");
  struct Case {
    const char* name;
    fs::path dir;
    FuzzTestOneInput target;
    std::string error;  // empty: the replay succeeds
  };
  const Case cases[] = {
      {"a rejected input is no failure", dir_, &Reject, ""},
      {"a result other than 0 or -1 names its input", dir_, &ReturnOne,
       (dir_ / "one").string() + ": the target returned 1"},
      {"a directory without files", dir_ / "empty", &Record, " holds no input"},
      {"a missing directory", dir_ / "missing", &Record,
       "read corpus " + (dir_ / "missing").string()},
  };
  for (const Case& c : cases) {
    const Status replayed = ReplayCorpus(c.dir, c.target);
    if (c.error.empty()) {
      EXPECT_THAT(replayed, IsOk()) << c.name;
    } else {
      EXPECT_THAT(replayed, IsErrorWithMessage(HasSubstr(c.error))) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorix::testing
