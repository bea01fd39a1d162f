#include "cli/commands/de8v/kubectl_version.h"

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/excerpt.h"
#include "base/exec_environment.h"
#include "base/json_check.h"
#include "base/text.h"
#include "base/text_position.h"
#include "base/utf8.h"

namespace quorix::cli::de8v {
namespace {

// One numeric component of a version.
Result<int> Component(std::string_view part, std::string_view text) {
  if (part.empty()) return Fail(Error("illegal version string " + Quote(text)));
  for (char c : part) {
    if (c < '0' || c > '9') {
      return Fail(Error("illegal non-numeric version component " + Quote(part) + " in " +
                        Quote(text) + ": strconv.ParseUint: parsing " + Quote(part) +
                        ": invalid syntax"));
    }
  }
  if (part.size() > 1 && part[0] == '0') {
    return Fail(
        Error("illegal zero-prefixed version component " + Quote(part) + " in " + Quote(text)));
  }
  if (part.size() > 9) {
    return Fail(Error("illegal non-numeric version component " + Quote(part) + " in " +
                      Quote(text) + ": value out of range"));
  }
  return std::stoi(std::string(part));
}

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What stands at `at` of `json`: the whole word when the check stopped inside one (in
// "1x", at its "x"), else the whole character (one byte where it is no UTF-8).
std::string_view Unexpected(std::string_view json, size_t at) {
  size_t begin = at;
  size_t end = at + DecodeUtf8(json, at).size;
  if (IsWordByte(json[at])) {
    while (begin > 0 && IsWordByte(json[begin - 1])) --begin;
    while (end < json.size() && IsWordByte(json[end])) ++end;
  }
  return json.substr(begin, end - begin);
}

// The number that starts at `at` of `json`, which the check found in JSON's grammar.
std::string_view NumberAt(std::string_view json, size_t at) {
  const size_t end = json.find_first_not_of("+-.eE0123456789", at);
  return json.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// Where the output of `kubectl version` stops being JSON: the first fault of the strict
// check, or the first byte that is no UTF-8 where that comes first; none for JSON.
std::optional<JsonFault> FirstFault(std::string_view json) {
  std::optional<JsonFault> fault = CheckJson(json);
  const size_t bad = InvalidUtf8Offset(json);
  if (bad != std::string_view::npos && (!fault || bad < fault->pos))
    return JsonFault{bad, "a byte that is not UTF-8", JsonFaultKind::kGrammar};
  return fault;
}

// The output of `kubectl version`, which is no JSON from `fault` on: what is wrong and
// where, in the output's own words, escaped.
Error NotJson(std::string_view json, const JsonFault& fault) {
  std::string what;
  if (TrimAsciiSpace(json).empty()) {
    what = "the output is empty";
  } else {
    size_t at = fault.pos;
    std::string problem;
    if (at >= json.size()) {
      problem = "the output ends before its JSON does";
    } else if (fault.kind == JsonFaultKind::kOutOfRange) {
      problem = "a number out of range " + QuotedExcerpt(NumberAt(json, at));
    } else if (fault.kind == JsonFaultKind::kContent) {
      problem = fault.problem;
    } else {
      const std::string_view word = Unexpected(json, at);
      at = static_cast<size_t>(word.data() - json.data());
      problem = "unexpected " + QuotedExcerpt(word);
    }
    const TextPosition where = TextPositionAt(json, at);
    what = "line " + std::to_string(where.line) + ", column " + std::to_string(where.column) +
           ": " + problem;
  }
  return Error("kubectl version printed no valid JSON: " + what);
}

}  // namespace

Result<std::pair<int, int>> ParseKubectlClientVersion(std::string_view major,
                                                      std::string_view minor,
                                                      std::string_view git_version) {
  std::string text(TrimAsciiSpace(git_version));
  if (text.empty()) {
    std::string_view m = TrimAsciiSpace(minor);
    if (!m.empty() && m.back() == '+') m.remove_suffix(1);
    text = "v" + std::string(TrimAsciiSpace(major)) + "." + std::string(m) + ".0";
  }
  std::string_view v = text;
  if (!v.empty() && v[0] == 'v') v.remove_prefix(1);
  if (v.empty()) return Fail(Error("could not parse " + Quote(text) + " as version"));
  const std::size_t suffix = v.find_first_of("-+");
  std::string_view core = v.substr(0, suffix);
  if (suffix != std::string_view::npos) {
    std::string_view extra = v.substr(suffix + 1);
    bool ok = !extra.empty();
    for (char c : extra) {
      const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '+';
      ok = ok && allowed;
    }
    if (!ok) {
      return Fail(Error("could not parse pre-release/metadata (" + std::string(v.substr(suffix)) +
                        ") in version " + Quote(text)));
    }
  }
  int parts[3] = {0, 0, 0};
  int count = 0;
  while (true) {
    const std::size_t dot = core.find('.');
    if (count == 3) return Fail(Error("illegal version string " + Quote(text)));
    auto n = Component(core.substr(0, dot), text);
    if (!n) return Fail(n.error());
    parts[count++] = *n;
    if (dot == std::string_view::npos) break;
    core.remove_prefix(dot + 1);
  }
  if (count != 3) return Fail(Error("illegal version string " + Quote(text)));
  return std::pair<int, int>(parts[0], parts[1]);
}

Status CheckKubectlOutput(std::string_view json, std::string_view kubectl_path,
                          std::ostream& warn) {
  // The strict check decides what is JSON, and names where an output stops being it; the
  // reader then only reads what it passed.
  if (std::optional<JsonFault> fault = FirstFault(json)) return Fail(NotJson(json, *fault));
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Fail(NotJson(json, JsonFault{}));
  auto field = [&](const char* name) -> std::string {
    if (!doc.is_object()) return {};
    auto cv = doc.find("clientVersion");
    if (cv == doc.end() || !cv->is_object()) return {};
    auto f = cv->find(name);
    return f != cv->end() && f->is_string() ? f->get<std::string>() : std::string();
  };
  auto version = ParseKubectlClientVersion(field("major"), field("minor"), field("gitVersion"));
  if (!version) return Fail(version.error());
  auto [major, minor] = *version;
  if (major < 1 || (major == 1 && minor < 11)) {
    warn << "WARN: Current kubectl (" << kubectl_path << ") version is " << major << "." << minor
         << " but version 1.11 or higher required. Please update it.";
    warn.flush();
    if (!warn) return Fail(Error("write the kubectl version warning"));
  }
  return Ok();
}

Status CheckKubectlVersion(std::ostream& warn, const Environment& env,
                           const std::function<bool()>& cancelled) {
  Result<std::string> path = LookPath("kubectl", env);
  if (!path) return Fail(path.error());
  ChildOptions run;
  run.argv = {*path, "version", "--client=true", "-o=json"};
  run.env = env;
  run.stdin_from = ChildInput::kNull;
  run.stdout_to = ChildOutput::kRead;
  run.stderr_to = ChildOutput::kRead;
  std::string output;
  // Its version takes a few hundred bytes: one that prints on and on is no kubectl this
  // can talk to, and is stopped once it has printed more than the bound.
  bool too_long = false;
  run.on_stdout = [&](std::string_view chunk) {
    if (output.size() + chunk.size() > kKubectlVersionOutputBound) {
      too_long = true;
      return;
    }
    output.append(chunk);
  };
  run.signals = ChildSignals::kAll;
  run.cancelled = [&] { return too_long || (cancelled && cancelled()); };
  // One that never ends (a wrapper waiting for input, a hung shim) would hold the run
  // without bound, saying nothing.
  run.time_limit = kKubectlVersionTimeLimit;
  // Its exit ends it, not the end of its output: a child it left running may hold that
  // open for as long as it lives.
  run.read_after_exit = kKubectlAnswerGrace;
  run.output_whole = [&] { return !FirstFault(output).has_value(); };
  auto result = RunChild(run);
  if (!result && result.error().Is<ChildTimedOut>()) {
    return Fail(
        Error(fmt::format("kubectl version did not end within {} s: {} was stopped; it "
                          "is not kubectl, or not one this can use",
                          kKubectlVersionTimeLimit.count(), *path)));
  }
  if (too_long) {
    return Fail(
        Error(fmt::format("kubectl version printed more than {} KiB, more than a version "
                          "takes: {} is not kubectl, or not one this can read",
                          kKubectlVersionOutputBound / 1024, *path)));
  }
  if (!result) return Fail(result.error());
  if (!result->Success()) return Fail(Error(result->Text()));
  return CheckKubectlOutput(output, *path, warn);
}

}  // namespace quorix::cli::de8v
