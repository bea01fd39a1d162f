// The whole `quorix update` process over a loopback release server: a copy of the real
// binary updates itself to a release of 100 or 400 MiB (a sparse file made in a temporary
// directory, streamed from disk by the server, removed at the end). Reports the child's
// own peak resident memory, which should not grow with the release (the download is
// copied to its file a buffer at a time), beside that of `quorix version`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/fakerelease/fake_release_server.h"

extern char** environ;

namespace quorix::e2e {
namespace {

namespace fs = std::filesystem;
using tests::fakerelease::FakeReleaseServer;

struct ChildRun {
  int exit_code = -1;
  double wall_seconds = 0;
  long peak_rss_kib = 0;
  std::string err;
};

constexpr char kMeasuredChild[] = "--measured-child";

// The launcher's side: runs argv[3..] with the environment and files it was given, and
// writes "<exit code> <wall seconds> <peak RSS KiB>" to argv[2].
//
// The launcher exists because a process started from this one (by vfork or fork) has this
// process's own peak memory counted as its peak when it execs; a fresh small process in
// between gives the child a clean count.
int MeasuredChildMain(int argc, char** argv) {
  if (argc < 4) return 2;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) return 127;
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ofstream(argv[2]) << code << ' ' << wall << ' ' << usage.ru_maxrss << '\n';
  return code;
}

// Runs `args` through the launcher with standard output to /dev/null and standard error to
// a file in `dir`.
ChildRun Run(const std::string& dir, const std::vector<std::string>& args,
             const std::vector<std::string>& env) {
  ChildRun run;
  const std::string err_path = dir + "/stderr.txt";
  const std::string result_path = dir + "/result.txt";
  fs::remove(result_path);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> argv_text = {"/proc/self/exe", kMeasuredChild, result_path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.err = "posix_spawn failed";
    return run;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream result(result_path);
  if (!(result >> run.exit_code >> run.wall_seconds >> run.peak_rss_kib)) {
    run.exit_code = -1;
    run.err = "the launcher wrote no result\n";
  }
  if (run.exit_code != 0) {
    std::ifstream in(err_path);
    run.err.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return run;
}

// range(0): the release's size in MiB.
void BM_UpdateProcess(benchmark::State& state) {
  const int64_t mib = state.range(0);
  std::string dir = (fs::temp_directory_path() / "quorix-bench-update-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  struct Remove {
    std::string dir;
    ~Remove() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  } remove{dir};

  // A sparse file: only the download itself writes the disk.
  const std::string release = dir + "/release";
  const int fd = ::open(release.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool sized = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(mib) << 20) == 0;
  if (fd >= 0) ::close(fd);
  if (!sized) {
    state.SkipWithError("cannot make the release file");
    return;
  }
  FakeReleaseServer server;
  server.SetFile("/cli/release/stable", "99.0.0\n");
  server.SetReleaseFromFile("99.0.0", release, FakeReleaseServer::FileSha256Hex(release));
  fs::create_directories(dir + "/bin");
  fs::create_directories(dir + "/tmp");
  const std::string copy = dir + "/bin/quorix";
  const char* path = std::getenv("PATH");
  const std::vector<std::string> env = {
      "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
      "HOME=" + dir,
      "TMPDIR=" + dir + "/tmp",
      "TERM=dumb",
      "QUORIX_RELEASE_BASE_URL=" + server.BaseURL(),
  };

  ChildRun version, update;
  for (auto _ : state) {
    // Each run updates a fresh copy of the program from its first check.
    fs::remove_all(dir + "/.quorix");
    fs::copy_file(QuorixBinary(), copy, fs::copy_options::overwrite_existing);
    version = Run(dir, {copy, "version"}, env);
    update = Run(dir, {copy, "update"}, env);
    state.SetIterationTime(update.wall_seconds);
    if (version.exit_code != 0 || update.exit_code != 0) {
      state.SkipWithError(("quorix exited " + std::to_string(version.exit_code) + ", " +
                           std::to_string(update.exit_code) + ": " + version.err + update.err)
                              .c_str());
      break;
    }
    if (fs::file_size(copy) != static_cast<uintmax_t>(mib) << 20) {
      state.SkipWithError("the updated executable is not the release");
      break;
    }
  }
  state.SetBytesProcessed((mib << 20) * static_cast<int64_t>(state.iterations()));
  state.counters["child_peak_rss_KiB"] = static_cast<double>(update.peak_rss_kib);
  state.counters["version_peak_rss_KiB"] = static_cast<double>(version.peak_rss_kib);
}
BENCHMARK(BM_UpdateProcess)
    ->Arg(100)
    ->Arg(400)
    ->ArgName("release_MiB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace
}  // namespace quorix::e2e

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == quorix::e2e::kMeasuredChild) {
    return quorix::e2e::MeasuredChildMain(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
