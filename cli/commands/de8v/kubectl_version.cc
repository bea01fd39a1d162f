#include "cli/commands/de8v/kubectl_version.h"

#include <fmt/format.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/excerpt.h"
#include "base/exec_environment.h"
#include "base/text.h"
#include "base/text_position.h"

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

// What stands at `at` of `json`: the whole word when the reader stopped inside one (in
// "not", taken for a "null", at its "o"), else the whole character.
std::string_view Unexpected(std::string_view json, size_t at) {
  size_t begin = at;
  size_t end = at + 1;
  if (IsWordByte(json[at])) {
    while (begin > 0 && IsWordByte(json[begin - 1])) --begin;
    while (end < json.size() && IsWordByte(json[end])) ++end;
  } else if (static_cast<unsigned char>(json[at]) >= 0xC0) {
    while (end < json.size() && end < at + 4 &&
           (static_cast<unsigned char>(json[end]) & 0xC0) == 0x80) {
      ++end;
    }
  }
  return json.substr(begin, end - begin);
}

// Where the JSON reader stops reading a text that is no JSON, and why; a reader that
// builds nothing, so that it also finds what the reader refuses with no place of its own
// (a number beyond a double's range).
class StopFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  /// The byte the reader stopped at, counted from 1 (past the end for a text that ends too
  /// soon); 0 while it has not stopped.
  size_t stop = 0;
  /// Whether it stopped at a number beyond a double's range.
  bool out_of_range = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    stop = position;
    out_of_range = dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr;
    return false;
  }
};

// The output of `kubectl version`, which the JSON reader refused: what is wrong and where,
// in the output's own words, escaped.
Error NotJson(std::string_view json) {
  std::string what;
  StopFinder finder;
  nlohmann::json::sax_parse(json, &finder);
  if (TrimAsciiSpace(json).empty()) {
    what = "the output is empty";
  } else {
    size_t at = finder.stop == 0 ? 0 : finder.stop - 1;
    if (at < json.size()) at = static_cast<size_t>(Unexpected(json, at).data() - json.data());
    const TextPosition where = TextPositionAt(json, at);
    what = "line " + std::to_string(where.line) + ", column " + std::to_string(where.column) + ": ";
    if (at >= json.size()) {
      what += "the output ends before its JSON does";
    } else {
      what += (finder.out_of_range ? "a number out of range " : "unexpected ") +
              QuotedExcerpt(Unexpected(json, at));
    }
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
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Fail(NotJson(json));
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
