#include "cli/runtime/aidetect/aidetect.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>

#include "base/environment.h"
#include "base/text.h"

namespace quorix::cli::aidetect {
namespace {

constexpr size_t kMaxSlugBytes = 64;

// Compiled on first use, so start-up pays nothing for a run that builds no user agent.
const RE2& NamePattern() {
  static const RE2* const re = new RE2("^[a-z0-9._-]+(@[a-z0-9._-]+)?(/[a-z0-9._-]+)*$");
  return *re;
}

const RE2& AgentSuffixPattern() {
  static const RE2* const re = new RE2("[^a-z0-9]+agent$");
  return *re;
}

bool IsGenericYes(std::string_view slug) {
  static constexpr std::array<std::string_view, 6> kYes = {"1", "t", "y", "on", "yes", "true"};
  for (std::string_view yes : kYes) {
    if (slug == yes) return true;
  }
  return false;
}

enum class Test { kNotEmpty, kEquals };

struct Row {
  std::array<std::string_view, 4> variables;  // unused places stay empty
  Test test;
  std::string_view value;  // for kEquals
  std::string_view slug;
};

// Known agent tools in the order they are tested; the first row that holds wins.
constexpr Row kRows[] = {
    {{"OPENCLAW_CLI", "OPENCLAW_SHELL"}, Test::kNotEmpty, "", "openclaw"},
    {{"QWEN_CODE"}, Test::kNotEmpty, "", "qwen-code"},
    {{"DSH_SHELL"}, Test::kEquals, "1", "deepseek-harness"},
    {{"DSH_SESSION_ID", "DSH_SESSION_JSONL"}, Test::kNotEmpty, "", "deepseek-harness"},
    {{"CLAUDE_CODE_IS_COWORK"}, Test::kNotEmpty, "", "claude-cowork"},
    {{"CLAUDECODE", "CLAUDE_CODE", "CLAUDE_CODE_ENTRYPOINT", "CLAUDE_CODE_SESSION_ID"},
     Test::kNotEmpty,
     "",
     "claude-code"},
    {{"CODEX_THREAD_ID", "CODEX_CI", "CODEX_SANDBOX", "CODEX_SANDBOX_NETWORK_DISABLED"},
     Test::kNotEmpty,
     "",
     "codex"},
    {{"GEMINI_CLI"}, Test::kNotEmpty, "", "gemini"},
    {{"GROK_AGENT"}, Test::kEquals, "1", "grok"},
    {{"PI_CODING_AGENT"}, Test::kEquals, "true", "pi"},
    {{"CRUSH"}, Test::kEquals, "1", "crush"},
    {{"GOOSE_TERMINAL"}, Test::kNotEmpty, "", "goose"},
    {{"OPENCODE"}, Test::kNotEmpty, "", "opencode"},
    {{"CURSOR_AGENT"}, Test::kNotEmpty, "", "cursor"},
    {{"CURSOR_EXTENSION_HOST_ROLE"}, Test::kEquals, "agent-exec", "cursor"},
    {{"CLINE_ACTIVE"}, Test::kEquals, "true", "cline"},
    {{"AMP_CURRENT_THREAD_ID"}, Test::kNotEmpty, "", "amp"},
    {{"AUGMENT_AGENT"}, Test::kNotEmpty, "", "augment-cli"},
    {{"ANTIGRAVITY_AGENT"}, Test::kNotEmpty, "", "antigravity"},
    {{"TRAE_AI_SHELL_ID"}, Test::kNotEmpty, "", "trae"},
};

bool RowHolds(const Row& row, const Lookup& lookup) {
  for (std::string_view name : row.variables) {
    if (name.empty()) break;
    const std::string value = lookup(name);
    if (row.test == Test::kNotEmpty ? !value.empty() : value == row.value) return true;
  }
  return false;
}

}  // namespace

std::string AgentSlug(std::string_view value) {
  while (!value.empty() && IsAsciiSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsAsciiSpace(value.back())) value.remove_suffix(1);
  std::string slug = AsciiLowered(value);
  if (!RE2::PartialMatch(slug, NamePattern())) return "";
  RE2::GlobalReplace(&slug, AgentSuffixPattern(), "");
  if (slug.size() > kMaxSlugBytes || !RE2::PartialMatch(slug, NamePattern())) return "";
  if (size_t at = slug.find('@'); at != std::string::npos) slug[at] = '/';
  return slug;
}

std::vector<std::string_view> Variables() {
  std::vector<std::string_view> names = {"AI_AGENT", "AGENT"};
  for (const Row& row : kRows) {
    for (std::string_view name : row.variables) {
      if (name.empty()) break;
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

std::string Detect(const Lookup& lookup) {
  std::string fallback;
  for (std::string_view generic : {"AI_AGENT", "AGENT"}) {
    std::string slug = AgentSlug(lookup(generic));
    if (slug.empty()) continue;
    if (!IsGenericYes(slug)) return slug;
    fallback = "unknown";
  }
  for (const Row& row : kRows) {
    if (RowHolds(row, lookup)) return std::string(row.slug);
  }
  return fallback;
}

std::string DetectFromEnv(const Environment& env) {
  return Detect([&env](std::string_view name) { return env.Value(name); });
}

}  // namespace quorix::cli::aidetect
