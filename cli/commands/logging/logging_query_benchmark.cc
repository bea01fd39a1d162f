// The whole `quorix logging query` process over the loopback log server: the real binary
// fetches and prints 10,000 and 1,000,000 entries to /dev/null. Reports entries per second
// of wall time and the child's own peak resident memory, which should not grow with the
// total (a page is 1,000 entries whatever the total).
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
#include "tests/fakelogs/fake_log_server.h"

extern char** environ;

namespace quorix::e2e {
namespace {

using tests::fakelogs::FakeLogServer;

constexpr char kConfig[] =
    "default: dev\n"
    "profiles:\n"
    "    dev:\n"
    "        endpoint: api.example.test\n"
    "        parent-id: project-e00bench\n";

// 2024-01-31T12:00:00Z in nanoseconds; the window is an hour either side.
constexpr int64_t kBase = 1706702400'000000000;
constexpr char kSince[] = "2024-01-31T11:00:00Z";
constexpr char kUntil[] = "2024-01-31T13:00:00Z";

struct ChildRun {
  int exit_code = -1;
  double wall_seconds = 0;
  long peak_rss_kib = 0;
  double cpu_seconds = 0;
  std::string err;
};

constexpr char kMeasuredChild[] = "--measured-child";

// The launcher's side: runs argv[3..] with the environment and files it was given, and
// writes "<exit code> <wall seconds> <peak RSS KiB> <CPU seconds>" to argv[2].
//
// The launcher exists because a process started from this one (by vfork or fork) has this
// process's own peak memory, which holds the server's whole store, counted as its peak
// when it execs; a fresh small process in between gives the child a clean count.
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
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::ofstream(argv[2]) << code << ' ' << wall << ' ' << usage.ru_maxrss << ' ' << cpu << '\n';
  return code;
}

// Runs the binary through the launcher with standard output to /dev/null and standard
// error to a file.
ChildRun RunToDevNull(const std::string& home, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  ChildRun run;
  const std::string err_path = home + "/stderr.txt";
  const std::string result_path = home + "/result.txt";
  std::filesystem::remove(result_path);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addchdir_np(&actions, home.c_str());

  std::vector<std::string> argv_text = {"/proc/self/exe", kMeasuredChild, result_path,
                                        QuorixBinary()};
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
  if (!(result >> run.exit_code >> run.wall_seconds >> run.peak_rss_kib >> run.cpu_seconds)) {
    run.exit_code = -1;
    run.err = "the launcher wrote no result\n";
  }
  std::ifstream in(err_path);
  run.err.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

// range(0): entries in the store; range(1): 0 for the text lines, 1 for JSON documents.
void BM_LoggingQueryProcess(benchmark::State& state) {
  const int64_t total = state.range(0);
  const bool json = state.range(1) == 1;
  FakeLogServer server;
  const tests::fakelogs::Labels labels = {{"__bucket__", "b"}, {"app", "bench"}, {"level", "info"}};
  for (int64_t i = 0; i < total; ++i) {
    server.AddEntry(
        labels, kBase + i,
        "GET /api/v1/items?page=" + std::to_string(i) + " 200 0.0042s user-agent=bench");
  }

  std::string home = (std::filesystem::temp_directory_path() / "quorix-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::filesystem::create_directories(home + "/.quorix");
  std::ofstream(home + "/.quorix/config.yaml") << kConfig;
  const char* path = std::getenv("PATH");
  const std::vector<std::string> env = {
      "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
      "HOME=" + home,
      "TERM=dumb",
      "QUORIX_METADATA_HOST=127.0.0.1:1",
      "QUORIX_CLI_TEST=1",
      "QUORIX_IAM_TOKEN=tok-bench",
      "QUORIX_LOGGING_ENDPOINT=" + server.BaseUrl() + "/base/",
  };
  std::vector<std::string> args = {
      "logging", "query",   "--bucket", "b",       "--since",
      kSince,    "--until", kUntil,     "--limit", std::to_string(total)};
  if (json) args.insert(args.end(), {"--format", "json"});

  ChildRun last;
  for (auto _ : state) {
    last = RunToDevNull(home, args, env);
    state.SetIterationTime(last.wall_seconds);
    if (last.exit_code != 0 || !last.err.empty()) {
      state.SkipWithError(
          ("quorix exited " + std::to_string(last.exit_code) + ": " + last.err).c_str());
      break;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);

  state.SetItemsProcessed(total * static_cast<int64_t>(state.iterations()));
  state.counters["entries_per_s"] =
      benchmark::Counter(static_cast<double>(total) / last.wall_seconds);
  state.counters["child_peak_rss_KiB"] = static_cast<double>(last.peak_rss_kib);
  state.counters["child_cpu_s"] = last.cpu_seconds;
  state.counters["requests"] = static_cast<double>(server.RequestCount());
}
BENCHMARK(BM_LoggingQueryProcess)
    ->ArgsProduct({{10'000, 1'000'000}, {0, 1}})
    ->ArgNames({"entries", "json"})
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
