#include "cli/app/warnings/process_warnings.h"

#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "cli/core/run_record.h"
#include "cli/runtime/textsafe/strip.h"
#include "cli/terminal/console.h"

namespace quorix::cli::warnings {
namespace {

using quorix::common::v1::Warning;

// A warning's duplicate key; the summary is not part of it.
using Key = std::tuple<std::string, std::string, std::string, std::string>;

Key Hash(const Warning& w) {
  return {w.path(), w.details(), w.details_fallback(),
          std::to_string(static_cast<int>(w.target()))};
}

// The run's own warnings among the container's, each filed once: two pagers that failed
// alike are two warnings.
using Own = std::set<const Warning*>;

Own OwnWarnings(const headers::Container& container) {
  Own own;
  for (const headers::Trailers& t : container.GetTrailers()) {
    if (!t.Own || !t.Warnings) continue;
    for (const Warning& w : t.Warnings->warnings()) own.insert(&w);
  }
  return own;
}

// An empty template takes its fallback's place; a fallback equal to its template goes.
void Fold(std::string& text, std::string& fallback) {
  if (!text.empty()) {
    if (fallback == text) fallback.clear();
    return;
  }
  text = std::move(fallback);
  fallback.clear();
}

WarningList Clean(const WarningList& warnings, const Own& own) {
  WarningList kept;
  std::set<Key> seen;
  for (Warning* w : warnings) {
    Fold(*w->mutable_summary(), *w->mutable_summary_fallback());
    Fold(*w->mutable_details(), *w->mutable_details_fallback());
    if (w->summary().empty()) continue;
    if (!own.contains(w) && !seen.insert(Hash(*w)).second) continue;
    kept.push_back(w);
  }
  return kept;
}

bool HasText(const Warning& w) {
  return !w.summary().empty() || !w.summary_fallback().empty() || !w.details().empty() ||
         !w.details_fallback().empty();
}

}  // namespace

WarningList CleanWarnings(const WarningList& warnings) { return Clean(warnings, Own()); }

namespace {

// CollectWarnings, the run's own warnings among the container's already known.
std::pair<WarningList, WarningList> Collect(const headers::Container& container, const Own& own) {
  WarningList all;
  for (const headers::Trailers& t : container.GetTrailers()) {
    if (!t.Warnings) continue;
    for (Warning& w : *t.Warnings->mutable_warnings()) {
      if (w.target() != Warning::TARGET_CLI || !HasText(w)) continue;
      all.push_back(&w);
    }
  }
  WarningList warnings, errors;
  for (Warning* w : Clean(all, own)) {
    if (w->code() == Warning::CODE_DEPRECATED_TOOL_VERSION &&
        w->path() != kNewVersionAvailablePath) {
      errors.push_back(w);
    } else {
      warnings.push_back(w);
    }
  }
  return {std::move(warnings), std::move(errors)};
}

}  // namespace

std::pair<WarningList, WarningList> CollectWarnings(const headers::Container& container) {
  return Collect(container, OwnWarnings(container));
}

std::string ApplyTemplate(std::string_view tmpl, std::string_view fallback,
                          const liquid::Engine& engine, const liquid::Value::Map& bindings,
                          const log::Logger& logger) {
  if (tmpl.empty()) return std::string(fallback);
  auto parsed = engine.Parse(tmpl);
  if (!parsed) {
    logger.Error("Failed to parse warning template",
                 {{"template", std::string(tmpl)}, {"error", parsed.error()}});
    return std::string(fallback);
  }
  auto rendered = parsed->Render(bindings);
  if (!rendered) {
    logger.Error("Failed to render warning template",
                 {{"template", std::string(tmpl)}, {"error", rendered.error()}});
    return std::string(fallback);
  }
  return std::move(*rendered);
}

std::string TextWithIndent(std::string_view text) {
  if (text.empty()) return "";
  std::string out = "  ";
  for (char c : text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  return out;
}

std::string WarningText(const Warning* warning, std::string_view prefix,
                        const liquid::Engine& engine, const liquid::Value::Map& bindings,
                        const log::Logger& logger) {
  if (warning == nullptr || warning->target() != Warning::TARGET_CLI) return "";
  return WarningForm(
      prefix,
      ApplyTemplate(warning->summary(), warning->summary_fallback(), engine, bindings, logger),
      ApplyTemplate(warning->details(), warning->details_fallback(), engine, bindings, logger));
}

std::string WarningForm(std::string_view prefix, std::string_view summary,
                        std::string_view details) {
  std::string text(prefix);
  text += summary;
  text += '\n';
  text += TextWithIndent(details);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool ProcessWarnings(Command& cmd, const headers::Container& container, const RunSources& sources) {
  const Own own = OwnWarnings(container);
  auto [warnings, errors] = Collect(container, own);
  if (warnings.empty() && errors.empty()) return false;

  const log::Logger& logger =
      sources.logger ? *sources.logger : RunRecordOf(cmd.GetContext()).logger.Get();
  liquid::Engine engine;
  RegisterFilters(engine, cmd);
  const liquid::Value::Map bindings = BuildBindings(cmd, sources);

  const auto text = [&](const Warning* w, std::string_view prefix) {
    // The run's own texts are told as they are: a local failure is never read as a template.
    // The line end a program's output ends with is no line of its text.
    if (own.contains(w)) {
      std::string_view details = w->details();
      while (details.ends_with('\n')) details.remove_suffix(1);
      return WarningForm(prefix, w->summary(), details);
    }
    return WarningText(w, prefix, engine, bindings, logger);
  };
  std::string warning_block;
  for (size_t i = 0; i < warnings.size(); ++i) {
    warning_block += text(warnings[i], "Warning: ");
    if (i + 1 < warnings.size() || !errors.empty()) warning_block += "\n\n";
  }
  std::string error_block;
  for (size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) error_block += "\n\n";
    error_block += text(errors[i], "Error: ");
  }
  // The texts are the server's or another program's: no escape sequence of theirs reaches
  // the terminal.
  if (!warning_block.empty()) {
    io::PrintWarn(cmd.ErrOrStderr(), io::StylingOf(cmd),
                  textsafe::StripControlSequences(warning_block));
  }
  if (error_block.empty()) return false;
  io::PrintError(cmd.ErrOrStderr(), io::StylingOf(cmd),
                 textsafe::StripControlSequences(error_block));
  return true;
}

}  // namespace quorix::cli::warnings
