#include "cli/core/typed_path.h"

#include <algorithm>
#include <atomic>

#include "cli/core/command_run.h"
#include "cli/core/line_run.h"
#include "cli/core/run_internals.h"

namespace quorix::cli {
namespace {

// A count that only the tests read (TypedPathWordsRead): it spans every line the process
// reads, so no one run can own it.
std::atomic<size_t> g_words_read{0};

// The line of `cmd`'s run or showing in progress; null when none is, or it has none.
const ResolvedLine* LineOfRun(const Command& cmd) {
  const LineRun* run = RunOf(cmd);
  return run != nullptr ? LineOf(run->RunContext()) : nullptr;
}

}  // namespace

std::string_view CalledAs(const ResolvedLine& line, const Command& cmd) {
  if (&cmd == line.request) return line.request_word;
  if (&cmd != line.command) return {};
  for (size_t i = line.words.size(); i-- > 0;) {
    if (line.roles[i] == WordRole::kCommand && line.named[i] == &cmd) return line.words[i];
  }
  return cmd.Name();
}

std::string_view CalledAs(const Command& cmd) {
  const ResolvedLine* line = LineOfRun(cmd);
  return line != nullptr ? CalledAs(*line, cmd) : std::string_view();
}

std::string TypedPath(const ResolvedLine& line, size_t end) {
  std::string path = line.from != nullptr ? line.from->CommandPath() : std::string();
  const size_t last = std::min(end, line.words.size());
  for (size_t i = 0; i < last; ++i) {
    if (line.roles[i] != WordRole::kCommand) continue;
    path += ' ';
    path += line.named[i]->Name();
  }
  g_words_read.fetch_add(last, std::memory_order_relaxed);
  return path;
}

size_t TypedPathWordsRead() { return g_words_read.load(std::memory_order_relaxed); }

std::string TypedPath(const ResolvedLine& line) { return TypedPath(line, line.words.size()); }

namespace {

// The line in the context of `cmd`'s run or showing when it reached `cmd`, else null.
const ResolvedLine* LineThatReached(const Command& cmd) {
  const ResolvedLine* line = LineOfRun(cmd);
  return line != nullptr && line->command == &cmd ? line : nullptr;
}

}  // namespace

std::string TypedPath(const Command& cmd) {
  const ResolvedLine* line = LineThatReached(cmd);
  return line != nullptr ? TypedPath(*line) : cmd.CommandPath();
}

std::vector<const Command*> AliasesPassed(const Command& cmd) {
  std::vector<const Command*> out;
  if (const ResolvedLine* line = LineThatReached(cmd)) {
    for (const PassedAlias& passed : line->aliases) out.push_back(passed.alias);
  }
  return out;
}

std::string_view CalledAs(const CommandRun& run) { return CalledAs(RunInternals::Ran(run)); }

std::string TypedPath(const CommandRun& run) { return TypedPath(RunInternals::Ran(run)); }

std::vector<const Command*> AliasesPassed(const CommandRun& run) {
  return AliasesPassed(RunInternals::Ran(run));
}

}  // namespace quorix::cli
