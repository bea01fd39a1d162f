#include "cli/usage/help.h"

#include <fmt/format.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/lines.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/app/deps/deps.h"
#include "cli/core/annotations.h"
#include "cli/core/run_environment.h"
#include "cli/core/styling.h"
#include "cli/core/typed_path.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/textsafe/strip.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/term/escapes.h"
#include "cli/usage/flag_usage.h"
#include "cli/usage/help_markdown.h"
#include "cli/usage/help_template.h"
#include "cli/usage/template_help.h"

namespace quorix::cli::usage {
namespace {

std::string Lower(std::string_view s) { return AsciiLowered(s); }

// Process-wide: the program's page renderer, installed once at start-up and the same for
// every run; what a page is styled and written with is its command's run's.
MarkdownSource& Source() {
  static MarkdownSource source;
  return source;
}

struct StoredPages {
  int width = 0;
  StoredPageWriter write;
};

// Process-wide: the pages this build stored, read-only data installed once at start-up.
StoredPages& Stored() {
  static StoredPages pages;
  return pages;
}

// Writes `cmd`'s plain page from the stored pages, when they hold it for this width and
// the path typed.
bool WriteStoredPage(Command& cmd, std::ostream& out) {
  const StoredPages& stored = Stored();
  if (!stored.write || stored.width != HelpWidth()) return false;
  const std::string path = cmd.CommandPath();
  if (AliasesPassed(cmd).empty()) return stored.write(path, path, out);
  // A page through aliases names them; stored, it is found by the path they make.
  const std::string used = TypedPath(cmd);
  return used != path && stored.write(path, used, out);
}

}  // namespace

std::string NamePage(Command& cmd) {
  std::string page = "## NAME\n    **" + TypedPath(cmd) + "**";
  const std::string_view text = cmd.Long().empty() ? cmd.Short() : cmd.Long();
  if (!text.empty()) {
    const std::string normalised = FormatUsage(text);
    for (std::string_view piece : SplitLines(normalised)) {
      page += piece.empty() ? "\n" : "\n      ";
      page += piece;
    }
  }
  return PrepareMarkdownText(page + "\n\n");
}

namespace {

// Template help: the command's template (or the default one) through the help template
// language, else the help function the command had.
// The template of the help of `cmd`: its own old one, else the default one, except for a
// generated command, which shows the template its tree set (none: the previous help).
std::string_view HelpTemplateOf(const Command& cmd) {
  if (std::optional<std::string_view> own = cmd.Annotation(kHelpOldTemplate)) return *own;
  if (!AnnotationIs(cmd, kGeneratedFromProto, "true")) return kDefaultHelpTemplate;
  return cmd.HelpTemplate();
}

void TemplateHelp(Command& cmd, Args args, const HelpFunc& previous, std::ostream& out) {
  const std::string_view text = HelpTemplateOf(cmd);
  if (text.empty()) {
    if (previous) previous(cmd, args, out);
    return;
  }
  Result<HelpTemplate> t = HelpTemplate::Parse("top", text);
  Result<std::string> page = t ? t->Execute(TemplateValue(&cmd)) : std::unexpected(t.error());
  if (!page) {
    cmd.PrintErrln(page.error().Message());
    return;
  }
  out << *page;
}

// Writes `cmd`'s page to `out`: styled, or plain (the stored page where it holds it).
void WritePage(Command& cmd, bool styled, std::ostream& out) {
  if (styled) {
    out << GenerateHelp(cmd);
  } else if (!WriteStoredPage(cmd, out)) {
    out << PlainHelpPage(cmd);
  }
}

void PagedHelp(Command& cmd, const Environment& env, bool styled) {
  std::ostringstream buffer;
  WritePage(cmd, styled, buffer);
  const std::string text = buffer.str();
  for (const char* name : {"QUORIX_PAGER", "MANPAGER", "PAGER"}) {
    const std::string line = env.Value(name);
    if (line.empty()) continue;
    const PagerResult r = TryPager(line, text, env);
    if (r.ok) return;
    if (!r.error_output.empty()) {
      AppendWarningToContainer(cmd, fmt::format("Pager from env {} tried and failed.", Quote(name)),
                               r.error_output);
    }
  }
  const PagerResult r = TryPager("less -r", text, env);
  if (r.ok) return;
  if (!r.error_output.empty()) {
    AppendWarningToContainer(cmd, fmt::format("Pager {} tried and failed.", Quote("less -r")),
                             r.error_output);
  }
  cmd.OutOrStdout() << text;
}

}  // namespace

int ComputeHelpWidth(bool is_terminal, int columns) {
  // A terminal of 0 columns has had no size set (a fresh pseudo-terminal): no width to follow.
  if (!is_terminal || columns < 1) return 140;
  return std::min(140, columns - 20);
}

// The process holds the width, asked once as it first shows help: it is the terminal's as
// the program runs, the same for every page of the process (a run shows one; `docs` lays out
// many at one width), and a resize meanwhile does not re-lay a page already begun.
int HelpWidth() {
  static const int kWidth = [] {
    // The size's own query answers whether standard output is a terminal too.
    winsize ws{};
    const bool tty = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0;
    return ComputeHelpWidth(tty, tty ? ws.ws_col : -1);
  }();
  return kWidth;
}

int WordWrapColumn() { return HelpWidth() + 20; }

void SetMarkdownSource(MarkdownSource source) { Source() = std::move(source); }

std::string GenerateHelp(Command& cmd) {
  const std::string page = Source() ? Source()(cmd) : NamePage(cmd);
  Result<std::string> rendered = RenderHelpMarkdown(page, WordWrapColumn());
  return rendered ? *rendered : page;
}

std::string PlainHelpPage(Command& cmd) {
  return textsafe::StripControlSequences(GenerateHelp(cmd));
}

void SetStoredHelpPages(int width, StoredPageWriter write) {
  Stored() = {.width = width, .write = std::move(write)};
}

namespace {

enum class HelpKind { kTemplate, kPaged, kStyled, kPlain };

// How the installed help shows `cmd`'s page on `out` in this run: a stream other than the
// command's own output (a caller's buffer) is no terminal.
HelpKind KindOfHelp(const Command& cmd, const Environment& env, const std::ostream& out) {
  const std::string old_help = env.Value("QUORIX_OLD_HELP");
  // Until a source gives the whole Markdown page, the template help is the full one.
  if (Lower(old_help) == "true" || old_help == "1" || !Source()) return HelpKind::kTemplate;
  if (&out != &cmd.OutOrStdout()) return HelpKind::kPlain;
  const term::Styling styling = io::StylingOf(cmd);
  if (styling.stdout_terminal && term::AlternateScreenAllowed(env)) return HelpKind::kPaged;
  // Styles are for a terminal; a pipe or a file gets the plain page.
  return styling.On(term::Text::kOutput, term::Stream::kStdout) ? HelpKind::kStyled
                                                                : HelpKind::kPlain;
}

}  // namespace

void InstallHelp(Command& cmd) {
  HelpFunc previous = cmd.GetHelpFunc();
  cmd.SetHelpFunc([previous = std::move(previous)](Command& c, Args args, std::ostream& out) {
    const Environment& env = EnvironmentOf(c.GetContext());
    const HelpKind kind = KindOfHelp(c, env, out);
    if (kind == HelpKind::kTemplate) {
      TemplateHelp(c, args, previous, out);
      return;
    }
    if (kind == HelpKind::kPaged) {
      // The pager shows what the terminal would: the pager, not the command's stream, is
      // the terminal here.
      PagedHelp(c, env, io::StylingOf(c).On(term::Text::kOutput, term::Stream::kTerminal));
      return;
    }
    WritePage(c, kind == HelpKind::kStyled, out);
  });
}

bool WriteStoredHelp(Command& cmd) {
  return KindOfHelp(cmd, EnvironmentOf(cmd.GetContext()), cmd.OutOrStdout()) == HelpKind::kPlain &&
         WriteStoredPage(cmd, cmd.OutOrStdout());
}

std::vector<std::string> PagerArgv(std::string_view line) {
  std::vector<std::string> argv;
  const size_t space = line.find(' ');
  argv.emplace_back(line.substr(0, space));
  if (space == std::string_view::npos) return argv;
  const std::string_view rest = line.substr(space + 1);
  if (rest.empty()) return argv;
  size_t start = 0;
  while (true) {
    const size_t at = rest.find(' ', start);
    argv.emplace_back(rest.substr(start, at == std::string_view::npos ? rest.npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return argv;
}

PagerResult TryPager(std::string_view line, std::string_view input, const Environment& env) {
  const std::vector<std::string> words = PagerArgv(line);
  if (words.empty() || words[0].empty()) return {};
  PagerResult result;
  ChildOptions run;
  run.argv = words;
  run.env = env;
  run.stdin_from = ChildInput::kFeed;
  run.input = input;
  run.stderr_to = ChildOutput::kRead;
  // Read to its end, so that the pager never blocks on a full pipe; kept to one byte past
  // the bound, which tells that there was more.
  run.on_stderr = [&](std::string_view chunk) {
    result.error_output.append(chunk.substr(0, kPagerErrorLimit + 1 - result.error_output.size()));
  };
  // The pager has the terminal and its keys (Ctrl-C among them) until it ends.
  run.owns_terminal = true;
  const Result<ChildExit> exit = RunChild(run);
  // A pager that cannot start (one found only in the working folder among them) leaves the
  // help to be printed directly.
  if (!exit) return {};
  result.ok = exit->Success();
  if (result.error_output.size() > kPagerErrorLimit) {
    result.error_output =
        std::string(Utf8Truncate(result.error_output, kPagerErrorLimit)) + kPagerErrorCut;
  }
  return result;
}

void AppendWarningToContainer(const Command& cmd, std::string summary, std::string details) {
  std::shared_ptr<headers::Container> container =
      headers::ContainerFromContext(RunCallContext(cmd.GetContext()));
  if (container == nullptr) return;
  auto warnings = std::make_shared<quorix::common::v1::Warnings>();
  quorix::common::v1::Warning* w = warnings->add_warnings();
  w->set_target(quorix::common::v1::Warning::TARGET_CLI);
  w->set_summary(std::move(summary));
  w->set_details(std::move(details));
  container->AddOwnWarnings(std::move(warnings));
}

}  // namespace quorix::cli::usage
