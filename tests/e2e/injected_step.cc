#include "tests/e2e/injected_step.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {

int RuntimeCalls(std::string_view syscall) {
  static std::mutex mu;
  static std::map<std::string, int, std::less<>> counted;
  std::lock_guard lock(mu);
  if (auto it = counted.find(syscall); it != counted.end()) return it->second;
  char dir[] = "/tmp/quorix-e2e-trace-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  const std::string trace = std::string(dir) + "/trace";
  CliRunner traced("/usr/bin/strace");
  traced.SetEnv("HOME", dir);
  const RunResult r = traced.Run({"-f", "-qq", "-o", trace, "-e", "trace=" + std::string(syscall),
                                  "--", QuorixBinary(), "version"});
  if (r.exit_code != 0) std::abort();
  int calls = 0;
  std::ifstream in(trace);
  const std::string call = std::string(syscall) + "(";
  for (std::string line; std::getline(in, line);) {
    if (line.find(call) != std::string::npos) ++calls;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  counted.emplace(std::string(syscall), calls);
  return calls;
}

std::string InjectAtProgramsCall(std::string_view syscall, int n, std::string_view action) {
  return "inject=" + std::string(syscall) + ":when=" + std::to_string(n + RuntimeCalls(syscall)) +
         ":" + std::string(action);
}

}  // namespace quorix::e2e
