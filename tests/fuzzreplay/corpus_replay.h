// Fuzz targets as tests of the normal build: each target's entry point, fed every file of
// its corpus once, as libFuzzer feeds a file named on its command line. A target that no
// longer compiles fails the build, and one that crashes or traps on an input of its corpus
// fails its test, whose output names that input last.
//
// quorix_fuzzer (cmake/QuorixTargets.cmake) builds each target's sources into the test
// program of the `fuzz` label with its entry points renamed, and registers its test:
//
//   quorix::testing::RegisterCorpusReplay("vrid_parse_fuzz", &vrid_parse_fuzz_TestOneInput,
//                                         nullptr);
#ifndef QUORIX_TESTS_FUZZREPLAY_CORPUS_REPLAY_H_
#define QUORIX_TESTS_FUZZREPLAY_CORPUS_REPLAY_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/result.h"

namespace quorix::testing {

/// libFuzzer's entry points: LLVMFuzzerTestOneInput and LLVMFuzzerInitialize.
using FuzzTestOneInput = int (*)(const uint8_t* data, size_t size);
using FuzzInitialize = int (*)(int* argc, char*** argv);

/// The regular files of a corpus directory in name order; an error when the directory is
/// missing or holds none (a target without inputs would replay nothing).
Result<std::vector<std::filesystem::path>> CorpusFiles(const std::filesystem::path& dir);

/// Feeds each file of `dir` (CorpusFiles) to `one_input` once, its bytes in a buffer of
/// their own and exactly their size, as libFuzzer does; each file's path is written to
/// standard error before it runs, so a crash leaves its input named. A result other than
/// 0 or -1 (the two libFuzzer allows) is an error naming the file.
Status ReplayCorpus(const std::filesystem::path& dir, FuzzTestOneInput one_input);

/// Registers the GoogleTest test `<fuzzer>.Corpus`: `initialize` (when given) once, then
/// ReplayCorpus over fuzz/corpus/<fuzzer>/ of the checkout. Returns true, for a static
/// initialiser.
bool RegisterCorpusReplay(const char* fuzzer, FuzzTestOneInput one_input,
                          FuzzInitialize initialize);

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_FUZZREPLAY_CORPUS_REPLAY_H_
