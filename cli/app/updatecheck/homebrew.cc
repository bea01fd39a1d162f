#include "cli/app/updatecheck/homebrew.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/exec_environment.h"

namespace quorix::cli::updatecheck {
namespace {

std::string_view LastElement(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view Parent(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Whether `name`, taken as a path, ends in the element "quorix".
bool NamesQuorix(std::string_view name) {
  while (name.size() > 1 && name.ends_with('/')) name.remove_suffix(1);
  return LastElement(name) == "quorix";
}

// brew with `words`, the installation's kind and the formula: standard input closed, both
// outputs read, every signal at its default.
ChildOptions BrewRun(const HomebrewInstallation& installation,
                     std::initializer_list<std::string> words) {
  ChildOptions run;
  run.argv = {installation.brew};
  run.argv.insert(run.argv.end(), words);
  run.argv.emplace_back(installation.KindFlag());
  run.argv.emplace_back("quorix");
  run.env = installation.env;
  run.stdin_from = ChildInput::kNull;
  run.stdout_to = ChildOutput::kRead;
  run.stderr_to = ChildOutput::kRead;
  run.signals = ChildSignals::kAll;
  return run;
}

// `cause` named after the run it ended, "/opt/homebrew/bin/brew upgrade --cask quorix: …",
// as a failed run of terraform is: a brew that is not there is told by its path.
Error NamedAfter(const ChildOptions& run, const Error& cause) {
  std::string name;
  for (const std::string& word : run.argv) name += (name.empty() ? "" : " ") + word;
  return Error::WithCause(name + ": " + cause.Message(), cause);
}

}  // namespace

std::string_view HomebrewInstallation::KindFlag() const {
  return kind == HomebrewKind::kFormula ? "--formula" : "--cask";
}

std::optional<HomebrewInstallation> DetectHomebrew(std::string_view resolved_path,
                                                   const Environment& env) {
  std::string_view dir = Parent(resolved_path);
  while (Parent(dir) != dir) {
    const std::string_view parent = Parent(dir);
    const std::string_view parent_name = LastElement(parent);
    if (LastElement(dir) == "quorix" && (parent_name == "Cellar" || parent_name == "Caskroom")) {
      HomebrewInstallation inst;
      inst.kind = parent_name == "Cellar" ? HomebrewKind::kFormula : HomebrewKind::kCask;
      inst.prefix = std::string(Parent(parent));
      inst.env = env;
      inst.brew = (inst.prefix == "/" ? "" : inst.prefix) + "/bin/brew";
      // The prefix's own brew (a path, so taken as it is), else the first on PATH.
      if (!LookPath(inst.brew, env)) {
        if (Result<std::string> found = LookPath("brew", env)) inst.brew = *found;
      }
      return inst;
    }
    dir = parent;
  }
  return std::nullopt;
}

Result<CheckResult> ParseHomebrewOutdated(std::string_view json, HomebrewKind kind,
                                          int exit_status) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    return Fail(Error::Wrap("decode Homebrew updates", Error("invalid JSON")));
  }
  if (!doc.is_object()) {
    return Fail(Error::Wrap("decode Homebrew updates", Error("not an object")));
  }
  auto formulae = doc.find("formulae");
  auto casks = doc.find("casks");
  if (formulae == doc.end() || casks == doc.end() || formulae->is_null() || casks->is_null()) {
    return Fail("homebrew updates response has no package lists");
  }
  if (!formulae->is_array() || !casks->is_array()) {
    return Fail(Error::Wrap("decode Homebrew updates", Error("package lists are not arrays")));
  }
  const nlohmann::json& list = kind == HomebrewKind::kFormula ? *formulae : *casks;
  for (const nlohmann::json& entry : list) {
    if (!entry.is_object()) continue;
    const auto name = entry.find("name");
    const auto current = entry.find("current_version");
    if (name == entry.end() || !name->is_string() || current == entry.end() ||
        !current->is_string()) {
      continue;
    }
    const std::string version = current->get<std::string>();
    if (!NamesQuorix(name->get_ref<const std::string&>()) || version.empty()) continue;
    const auto pinned = entry.find("pinned");
    if (pinned != entry.end() && pinned->is_boolean() && pinned->get<bool>()) return CheckResult{};
    return CheckResult{.outdated = true, .update_to = version};
  }
  if (exit_status == 1) {
    return Fail(Error::Wrap("query Homebrew updates", Error("exit status 1")));
  }
  return CheckResult{};
}

Result<CheckResult> CheckHomebrew(const vosdk::conn::CallContext& ctx,
                                  const HomebrewInstallation& installation,
                                  std::chrono::milliseconds limit) {
  ChildOptions run = BrewRun(installation, {"outdated", "--json=v2"});
  run.env = installation.env.With("HOMEBREW_NO_AUTO_UPDATE", "1");
  std::string output;
  run.on_stdout = AppendChunksTo(output);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool timed_out = false;
  run.cancelled = [&] {
    if (std::chrono::steady_clock::now() >= deadline) timed_out = true;
    return timed_out || ctx.Done();
  };
  auto result = RunChild(run);
  if (!result) {
    if (timed_out) {
      return Fail(Error::Wrap("query Homebrew updates", vosdk::conn::ContextDeadlineExceeded()));
    }
    if (ctx.Done()) return Fail(Error::Wrap("query Homebrew updates", ctx.Err().error()));
    return Fail(Error::Wrap("query Homebrew updates", NamedAfter(run, result.error())));
  }
  if (!result->exit_status || (*result->exit_status != 0 && *result->exit_status != 1)) {
    return Fail(Error::Wrap("query Homebrew updates", Error(result->Text())));
  }
  return ParseHomebrewOutdated(output, installation.kind, *result->exit_status);
}

Status UpgradeHomebrew(const vosdk::conn::CallContext& ctx,
                       const HomebrewInstallation& installation, std::ostream& out,
                       std::ostream& err_out) {
  ChildOptions run = BrewRun(installation, {"upgrade"});
  run.on_stdout = WriteChunksTo(out);
  run.on_stderr = WriteChunksTo(err_out);
  run.cancelled = [&] { return ctx.Done(); };
  auto result = RunChild(run);
  if (!result) return Fail(NamedAfter(run, result.error()));
  if (!result->Success()) return Fail(NamedAfter(run, Error(result->Text())));
  return Ok();
}

}  // namespace quorix::cli::updatecheck
