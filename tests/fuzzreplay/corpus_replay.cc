#include "tests/fuzzreplay/corpus_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "tests/buildtree/build_tree.h"

namespace quorix::testing {

namespace fs = std::filesystem;

Result<std::vector<fs::path>> CorpusFiles(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (ec) return Fail("read corpus " + dir.string() + ": " + ec.message());
  if (files.empty()) return Fail("corpus " + dir.string() + " holds no input");
  std::sort(files.begin(), files.end());
  return files;
}

Status ReplayCorpus(const fs::path& dir, FuzzTestOneInput one_input) {
  auto files = CorpusFiles(dir);
  if (!files) return Fail(files.error());
  for (const fs::path& file : *files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("open " + file.string());
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of the input's size, never null: reading past its end is the target's fault.
    auto data = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "replay %s\n", file.c_str());
    const int result = one_input(data.get(), bytes.size());
    if (result != 0 && result != -1) {
      return Fail(file.string() + ": the target returned " + std::to_string(result));
    }
  }
  return Ok();
}

namespace {

class CorpusReplayTest : public ::testing::Test {
 public:
  CorpusReplayTest(std::string fuzzer, FuzzTestOneInput one_input, FuzzInitialize initialize)
      : fuzzer_(std::move(fuzzer)), one_input_(one_input), initialize_(initialize) {}

  void TestBody() override {
    if (initialize_ != nullptr) {
      char name[] = "corpus-replay";
      char* args[] = {name, nullptr};
      int argc = 1;
      char** argv = args;
      ASSERT_EQ(initialize_(&argc, &argv), 0);
    }
    const Status replayed = ReplayCorpus(SourceTreePath("fuzz/corpus/" + fuzzer_), one_input_);
    if (!replayed) ADD_FAILURE() << replayed.error().Message();
  }

 private:
  std::string fuzzer_;
  FuzzTestOneInput one_input_;
  FuzzInitialize initialize_;
};

}  // namespace

bool RegisterCorpusReplay(const char* fuzzer, FuzzTestOneInput one_input,
                          FuzzInitialize initialize) {
  ::testing::RegisterTest(
      fuzzer, "Corpus", nullptr, nullptr, __FILE__, __LINE__,
      [=]() -> ::testing::Test* { return new CorpusReplayTest(fuzzer, one_input, initialize); });
  return true;
}

}  // namespace quorix::testing
