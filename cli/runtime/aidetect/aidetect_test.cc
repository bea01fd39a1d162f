#include "cli/runtime/aidetect/aidetect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace quorix::cli::aidetect {
namespace {

TEST(AgentSlugTest, Values) {
  const std::string v64(64, 'a');
  const std::string v65(65, 'a');
  struct Case {
    std::string value;
    std::string want;
  } cases[] = {
      {" My-Tool@2.0 ", "my-tool/2.0"},
      {"Cursor-Agent", "cursor"},
      {"myagent", "myagent"},
      {"-agent", ""},
      {"two words", ""},
      {"", ""},
      {"   ", ""},
      {v64, v64},
      {v65, ""},
      // The length counts after the suffix is gone.
      {v64 + "-agent", v64},
      {v65 + "-agent", ""},
      {"tool/1.2/extra", "tool/1.2/extra"},
      {"tool@1@2", ""},
      {"tool@1.0/x", "tool/1.0/x"},
      {"tool__agent", "tool"},
      {"tool@agent", "tool"},
      {"tool.agent.agent", "tool.agent"},
      {"/tool", ""},
      {"tool/", ""},
      {"tool\n", "tool"},
      {"tööl", ""},
      {"tool;rm", ""},
      {"TRUE", "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AgentSlug(c.value), c.want) << '"' << c.value << '"';
  }
}

TEST(DetectTest, Environments) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    Env env;
    std::string want;
  } cases[] = {
      {"nothing", {}, ""},
      {"AI_AGENT names itself", {{"AI_AGENT", " My-Tool@2.0 "}}, "my-tool/2.0"},
      {"AI_AGENT wins over tools", {{"AI_AGENT", "mine"}, {"GEMINI_CLI", "1"}}, "mine"},
      {"AI_AGENT yes alone", {{"AI_AGENT", "YES"}}, "unknown"},
      {"AI_AGENT yes and a tool", {{"AI_AGENT", "YES"}, {"GEMINI_CLI", "1"}}, "gemini"},
      {"AI_AGENT true, AGENT names", {{"AI_AGENT", "true"}, {"AGENT", "helper"}}, "helper"},
      {"AGENT alone", {{"AGENT", "Helper-Agent"}}, "helper"},
      {"AGENT generic", {{"AGENT", "on"}}, "unknown"},
      {"AI_AGENT invalid, nothing else", {{"AI_AGENT", "two words"}}, ""},
      {"AI_AGENT invalid, AGENT valid", {{"AI_AGENT", "two words"}, {"AGENT", "x"}}, "x"},
      {"AI_AGENT 0 is no yes", {{"AI_AGENT", "0"}}, "0"},
      {"earlier row wins", {{"CLAUDECODE", "1"}, {"CODEX_CI", "1"}}, "claude-code"},
      {"cowork before code",
       {{"CLAUDE_CODE_IS_COWORK", "1"}, {"CLAUDECODE", "1"}},
       "claude-cowork"},
      {"DSH_SHELL 0 with a session",
       {{"DSH_SHELL", "0"}, {"DSH_SESSION_ID", "s"}},
       "deepseek-harness"},
      {"DSH_SHELL 0 alone", {{"DSH_SHELL", "0"}}, ""},
      {"DSH_SHELL 1", {{"DSH_SHELL", "1"}}, "deepseek-harness"},
      {"openclaw second variable", {{"OPENCLAW_SHELL", "zsh"}}, "openclaw"},
      {"qwen", {{"QWEN_CODE", "1"}}, "qwen-code"},
      {"codex sandbox", {{"CODEX_SANDBOX_NETWORK_DISABLED", "1"}}, "codex"},
      {"grok exact", {{"GROK_AGENT", "1"}}, "grok"},
      {"grok other value", {{"GROK_AGENT", "true"}}, ""},
      {"pi", {{"PI_CODING_AGENT", "true"}}, "pi"},
      {"pi case matters", {{"PI_CODING_AGENT", "True"}}, ""},
      {"crush", {{"CRUSH", "1"}}, "crush"},
      {"goose", {{"GOOSE_TERMINAL", "1"}}, "goose"},
      {"opencode", {{"OPENCODE", "1"}}, "opencode"},
      {"cursor agent", {{"CURSOR_AGENT", "1"}}, "cursor"},
      {"cursor role", {{"CURSOR_EXTENSION_HOST_ROLE", "agent-exec"}}, "cursor"},
      {"cursor role in capitals", {{"CURSOR_EXTENSION_HOST_ROLE", "Agent-Exec"}}, ""},
      {"cline", {{"CLINE_ACTIVE", "true"}}, "cline"},
      {"amp", {{"AMP_CURRENT_THREAD_ID", "t-1"}}, "amp"},
      {"augment", {{"AUGMENT_AGENT", "1"}}, "augment-cli"},
      {"antigravity", {{"ANTIGRAVITY_AGENT", "1"}}, "antigravity"},
      {"trae", {{"TRAE_AI_SHELL_ID", "7"}}, "trae"},
      {"set but empty", {{"GEMINI_CLI", ""}, {"AI_AGENT", ""}}, ""},
  };
  for (const Case& c : cases) {
    auto lookup = [&](std::string_view name) {
      auto it = c.env.find(std::string(name));
      return it == c.env.end() ? std::string() : it->second;
    };
    EXPECT_EQ(Detect(lookup), c.want) << c.name;
  }
}

// Variables() names exactly what Detect reads, each once, so that a caller clearing them
// leaves no agent to find.
TEST(DetectTest, VariablesAreWhatDetectReads) {
  std::vector<std::string> read;
  EXPECT_EQ(Detect([&](std::string_view name) {
              read.emplace_back(name);
              return std::string();
            }),
            "");
  std::vector<std::string> listed;
  for (std::string_view name : Variables()) listed.emplace_back(name);
  std::sort(read.begin(), read.end());
  read.erase(std::unique(read.begin(), read.end()), read.end());
  std::vector<std::string> unique_listed = listed;
  std::sort(unique_listed.begin(), unique_listed.end());
  EXPECT_EQ(std::adjacent_find(unique_listed.begin(), unique_listed.end()), unique_listed.end());
  EXPECT_EQ(unique_listed, read);
}

}  // namespace
}  // namespace quorix::cli::aidetect
