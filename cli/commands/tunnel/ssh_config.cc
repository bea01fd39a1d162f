#include "cli/commands/tunnel/ssh_config.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/environment.h"
#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/whole_read.h"
#include "base/lines.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::tunnel {
namespace {

// The lines of `content`, each with its line break; a last line without one is a line.
std::vector<std::string_view> LinesWithBreaks(std::string_view content) {
  std::vector<std::string_view> lines;
  const LineRange all = Lines(content);
  for (auto it = all.begin(); it != all.end(); ++it) lines.push_back(it.whole());
  return lines;
}

// The keyword of an ssh_config line, lower-cased ("" for blank lines and comments).
std::string Keyword(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string word;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '=' || c == '\r' || c == '\n') break;
    word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (word.starts_with('#')) return "";
  return word;
}

std::string AbsoluteClean(std::string_view path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(std::filesystem::path(path), ec);
  if (ec) return std::string(path);
  return abs.lexically_normal().string();
}

// Whether `file` would change: the new content, or none when it stays as it is.
using Transform = std::function<Result<std::string>(std::string_view current)>;

Result<std::optional<std::string>> Changed(const std::optional<std::string>& current,
                                           const Transform& transform) {
  auto next = transform(current.value_or(""));
  if (!next) return Fail(next.error());
  if (*next == current.value_or("")) return std::optional<std::string>();
  return std::optional<std::string>(std::move(*next));
}

// `text` with every asterisk escaped for the Markdown help.
std::string EscapeAsterisks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '*') out += '\\';
    out += c;
  }
  return out;
}

std::string SSHConfigLong() {
  return "Install a managed block into ~/.ssh/config so that SSH to any tunnel route\n"
         "hostname works with no per-tunnel setup:\n"
         "\n"
         "    Host " +
         EscapeAsterisks(kTunnelRouteHostPattern) +
         "\n"
         "        Port 443\n"
         "        ProxyCommand \"\\<path to this binary\\>\" tunnel connect --stdio %h:%p\n"
         "        ServerAliveInterval 30\n"
         "\n"
         "After one run, ssh, scp, sftp, and rsync -e ssh to\n"
         "\\<service\\>-\\<weakid\\>.tunnel.\\<region\\>.quorix.cloud just work: the\n"
         "hostname itself carries everything the tunnel edge needs to route.\n"
         "\n"
         "A re-run replaces the managed block in place and never duplicates it.\n"
         "The block goes above the first Host or Match entry because ssh takes the first\n"
         "obtained value for each option, so an earlier Host or Match block would shadow it;\n"
         "global options and Include lines that lead the file stay above it, so they\n"
         "still apply to every host.";
}

std::string SSHConfigExample() {
  const std::string fence = "```";
  return "\n**Install the block once, then SSH through the tunnel**\n" + fence +
         "\n$ {{ .CLIName }} tunnel ssh-config\n$ ssh ubuntu@" + std::string(kExampleSSHHost) +
         "\n" + fence + "\n\n**Only print the block and change nothing**\n" + fence +
         "\n$ {{ .CLIName }} tunnel ssh-config --print\n" + fence +
         "\n\n**Remove the block; the rest of the file stays the same**\n" + fence +
         "\n$ {{ .CLIName }} tunnel ssh-config --remove\n" + fence + "\n";
}

}  // namespace

Result<std::string> GeneratedBlock(std::string_view cli_name, std::string_view executable) {
  const std::string path = AbsoluteClean(executable);
  std::string quoted;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '$' || c == '`' || c == '\\' || u < 0x20 || u == 0x7f) {
      return Fail(Error("the executable path \"" + path +
                        "\" cannot stand in an ssh_config ProxyCommand: it holds one of "
                        "\" $ ` \\ or a control character; install the program elsewhere"));
    }
    quoted += c;
    if (c == '%') quoted += '%';
  }
  std::string block;
  block += std::string(kBeginMarker) + " (" + std::string(cli_name) + " tunnel ssh-config)\n";
  block += "Host " + std::string(kTunnelRouteHostPattern) + "\n";
  block += "    Port 443\n";
  block += "    ProxyCommand \"" + quoted + "\" tunnel connect --stdio %h:%p\n";
  block += "    ServerAliveInterval 30\n";
  block += std::string(kEndMarker) + "\n";
  return block;
}

bool IsMarkerLine(std::string_view line, std::string_view marker) {
  return TrimUnicodeSpace(line).starts_with(marker);
}

Result<std::string> StripBlocks(std::string_view content) {
  std::string out;
  bool inside = false;
  for (std::string_view line : LinesWithBreaks(content)) {
    if (IsMarkerLine(line, kBeginMarker)) {
      if (inside) {
        return Fail(
            Error("quorix begin marker found inside a managed block, please edit file manually"));
      }
      inside = true;
    } else if (IsMarkerLine(line, kEndMarker)) {
      if (!inside) {
        return Fail(
            Error("quorix end marker found without a begin marker, please edit file manually"));
      }
      inside = false;
    } else if (!inside) {
      out += line;
    }
  }
  if (inside) return Fail(Error("quorix end marker not found, please edit file manually"));
  return out;
}

Result<std::string> RenderInstall(std::string_view content, std::string_view block) {
  auto stripped = StripBlocks(content);
  if (!stripped) return stripped;
  const std::vector<std::string_view> lines = LinesWithBreaks(*stripped);
  // The leading global section ends at the first Host or Match entry; the block goes
  // right after its last option or Include line.
  size_t insert_at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string keyword = Keyword(lines[i]);
    if (keyword == "host" || keyword == "match") break;
    if (!keyword.empty()) insert_at = i + 1;
  }
  std::string out;
  for (size_t i = 0; i < insert_at; ++i) out += lines[i];
  if (!out.empty() && !out.ends_with('\n')) out += '\n';
  out += block;
  for (size_t i = insert_at; i < lines.size(); ++i) out += lines[i];
  return out;
}

Status RunSSHConfig(const SSHConfigOptions& o, const SSHConfigDeps& deps) {
  auto block = GeneratedBlock(deps.cli_name, deps.executable);
  if (!block) return Fail(block.error());
  if (o.print_only) {
    *deps.io.out << *block;
    deps.io.out->flush();
    if (!*deps.io.out) return Fail(Error("write standard output: failed"));
    return Ok();
  }
  auto dir = deps.config_dir();
  if (!dir) return Fail(dir.error());
  const std::string path = (std::filesystem::path(*dir) / "config").string();

  const Transform transform = [&](std::string_view current) -> Result<std::string> {
    if (o.remove) return StripBlocks(current);
    return RenderInstall(current, *block);
  };
  // A first look without the lock: a file that would not change is never written, and
  // its directory never made; the rewrite below reads it again under the lock.
  std::optional<std::string> current;
  if (auto text = quorix::fs::ReadWholeFile(path, quorix::fs::kConfigFile); text) {
    current = std::move(*text);
  } else if (!quorix::fs::IsNotExist(text.error())) {
    return Fail(errors::NewInternalError(Error::Wrap("cannot read " + path, text.error())));
  }
  auto first = Changed(current, transform);
  if (!first) return Fail(first.error());
  if (!*first) return Ok();

  quorix::fs::RewriteOptions rewrite{
      .what = path,
      .new_mode = 0600,
      .keep_mode = false,
      .make_dirs = 0700,
      .on_error = [&](quorix::fs::RewriteStep step, Error e) {
        switch (step) {
          case quorix::fs::RewriteStep::kMakeDirs:
            return errors::NewInternalError(Error::Wrap("cannot create " + *dir, std::move(e)));
          case quorix::fs::RewriteStep::kRead:
            return errors::NewInternalError(Error::Wrap("cannot read " + path, std::move(e)));
          case quorix::fs::RewriteStep::kWrite:
            return errors::NewInternalError(Error::Wrap("cannot write " + path, std::move(e)));
          case quorix::fs::RewriteStep::kLock:
          case quorix::fs::RewriteStep::kUnlock:
            break;
        }
        return errors::NewInternalError(std::move(e));
      }};
  return quorix::fs::RewriteFile(
      path, [&](const std::optional<std::string>& now) { return Changed(now, transform); },
      rewrite);
}

Result<std::string> DefaultConfigDir(const Environment& env) {
  const std::string home = env.Value("HOME");
  if (home.empty()) return Fail(Error("$HOME is not defined"));
  return (std::filesystem::path(home) / ".ssh").string();
}

void AddSSHConfigFlags(flags::FlagSet& fs, SSHConfigOptions& o) {
  fs.SetSortFlags(false);
  fs.BoolVar(&o.print_only, "print", false, "Only print the ssh_config block to stdout.");
  fs.BoolVar(&o.remove, "remove", false, "Remove the managed block.");
}

std::unique_ptr<Command> NewSSHConfigCommand(std::function<Result<std::string>()> config_dir,
                                             std::string cli_name, std::string executable) {
  auto cmd = std::make_unique<Command>("ssh-config");
  cmd->SetShort(
      "Install an ssh_config block that routes tunnel hostnames through `tunnel connect`");
  cmd->SetLong(Text(SSHConfigLong()));
  cmd->SetExample(Text(SSHConfigExample()));
  cmd->SetArgsValidator(NoArgs);
  // The block needs no profile: a machine without a configuration can install it too.
  cmd->SetPreRun([](CommandRun&, Args) { return Ok(); });
  cmd->SetPostRun([](CommandRun&, Args) { return Ok(); });
  auto o = std::make_shared<SSHConfigOptions>();
  cmd->AddFlagsBuilder([o](Command& c) {
    AddSSHConfigFlags(c.Flags(), *o);
    c.MarkFlagsMutuallyExclusive({"print", "remove"});
  });
  cmd->SetRun(RunWithDeps(
      [o, config_dir = std::move(config_dir), cli_name = std::move(cli_name),
       executable = std::move(executable)](CommandRun& c, Args, const Deps&) -> Status {
        const RunIO io = CommandIO(c);
        std::function<Result<std::string>()> dir = config_dir;
        if (!dir) dir = [env = io.env] { return DefaultConfigDir(env); };
        return RunSSHConfig(*o, {.config_dir = std::move(dir),
                                 .cli_name = cli_name,
                                 .executable = executable,
                                 .io = io});
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

}  // namespace quorix::cli::tunnel
