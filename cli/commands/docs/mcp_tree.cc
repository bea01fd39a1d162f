#include "cli/commands/docs/mcp_tree.h"

#include <sstream>

#include "base/lines.h"
#include "cli/core/annotations.h"
#include "cli/core/line_run.h"
#include "cli/core/output_failure.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::docs {
namespace {

// The longest line read; a longer one ends the reading.
constexpr size_t kMaxLine = 64 * 1024;

template <typename F>
void ForEachLine(std::string_view text, F&& fn) {
  for (std::string_view line : Lines(text)) {
    if (line.size() > kMaxLine) return;
    fn(line);
  }
}

bool Deprecated(const Command& cmd) { return cmd.Annotation(kDeprecated).has_value(); }

Status PrintCommand(Command& cmd, std::ostream& out, const Context* shown_in) {
  if (Deprecated(cmd)) return Ok();
  std::string text = cmd.CommandPath();
  if (!cmd.Short().empty()) text += " - " + std::string(cmd.Short());
  text += "\n";
  if (cmd.HasSubCommands()) {
    for (const auto& child : cmd.Commands()) {
      if (Deprecated(*child)) continue;
      text += "  - " + std::string(child->DisplayName());
      if (!child->Short().empty()) text += " - " + std::string(child->Short());
      text += "\n";
    }
    text += "\n";
  } else {
    text += PruneFlagLines(LocalFlagsUsage(cmd, shown_in));
  }
  out << text;
  if (!out) return Fail(errors::NewInternalError(OutputWriteFailure(out)));
  for (const auto& child : cmd.Commands()) {
    if (Status s = PrintCommand(*child, out, shown_in); !s) return s;
  }
  return Ok();
}

}  // namespace

std::string LocalFlagsUsage(Command& cmd, const Context* shown_in) {
  std::ostringstream buffer;
  {
    LineRun showing(cmd, shown_in != nullptr ? *shown_in : cmd.TreeContext());
    (void)cmd.Help(buffer);
  }
  std::string out;
  bool collecting = false;
  ForEachLine(buffer.str(), [&](std::string_view line) {
    if (line.starts_with("Flags:")) {
      collecting = true;
    } else if (line.starts_with("Global Flags:")) {
      collecting = false;
    } else if (collecting) {
      out += line;
      out += "\n";
    }
  });
  return out.empty() ? "\n" : out;
}

std::string PruneFlagLines(std::string_view text) {
  std::string out;
  ForEachLine(text, [&](std::string_view line) {
    if (line.find("--async") != std::string_view::npos ||
        line.find("--diff") != std::string_view::npos ||
        line.find("--full") != std::string_view::npos) {
      return;
    }
    out += line;
    out += "\n";
  });
  return out;
}

Status PrintMCPCommandsTree(Command& cmd, std::ostream& out, const Context* shown_in) {
  Status s = PrintCommand(cmd.Root(), out, shown_in);
  out.flush();
  if (s && !out) return Fail(errors::NewInternalError(OutputWriteFailure(out)));
  return s;
}

}  // namespace quorix::cli::docs
