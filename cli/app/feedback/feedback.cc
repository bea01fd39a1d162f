#include "cli/app/feedback/feedback.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>

#include "base/environment.h"
#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "base/text.h"
#include "base/yaml/document.h"
#include "cli/app/deps/deps.h"
#include "cli/core/command_run.h"
#include "cli/core/run_record.h"
#include "cli/core/styling.h"
#include "cli/runtime/statefile/state_file.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/term/style.h"
#include "vosdk/browser/browser.h"

namespace quorix::cli::feedback {
namespace {

// The run marker: at most one suggestion per run, whoever asks first.
struct CommandRun {
  std::mutex mu;
  bool printed = false;
};

inline constexpr vosdk::conn::ContextKey<std::shared_ptr<CommandRun>> kCommandRunContextKey;

std::shared_ptr<CommandRun> MarkerOf(const vosdk::conn::CallContext& ctx) {
  const auto* marker = ctx.Value(kCommandRunContextKey);
  return marker != nullptr ? *marker : nullptr;
}

void LogDebug(const log::Logger& logger, std::string_view message, const Error& error) {
  logger.Debug(message, {{"error", error}});
}

Result<Timestamp> DecodeTime(const yaml::Node& node, std::string_view key) {
  if (node.kind != yaml::Node::Kind::kScalar || node.IsNull()) {
    return Fail(fmt::format("decode {}: not a time", key));
  }
  auto t = ParseRFC3339(node.value);
  if (!t) return Fail(Error::Wrap(fmt::format("decode {}", key), t.error()));
  return *t;
}

Status Decode(std::string_view text, State* state) {
  auto doc = yaml::Document::Parse(text, {.first_only = true});
  if (!doc) return Fail(Error::Wrap("decode feedback suggestion state", doc.error()));
  const yaml::Node* root = doc->root();
  if (root == nullptr || root->IsNull()) return Ok();
  if (root->kind != yaml::Node::Kind::kMapping) {
    return Fail("decode feedback suggestion state: not a mapping");
  }
  if (const yaml::Node* d = root->Find("disabled"); d != nullptr && !d->IsNull()) {
    if (d->kind != yaml::Node::Kind::kScalar || (d->value != "true" && d->value != "false")) {
      return Fail("decode feedback suggestion state: disabled is not a boolean");
    }
    state->Disabled = d->value == "true";
  }
  if (const yaml::Node* p = root->Find("last_printed_at"); p != nullptr && !p->IsNull()) {
    auto t = DecodeTime(*p, "last_printed_at");
    if (!t) return Fail(t.error());
    state->LastPrintedAt = *t;
  }
  if (const yaml::Node* list = root->Find("accepted_command_at");
      list != nullptr && !list->IsNull()) {
    if (list->kind != yaml::Node::Kind::kSequence) {
      return Fail("decode feedback suggestion state: accepted_command_at is not a list");
    }
    for (const yaml::Node* item : list->items) {
      auto t = DecodeTime(*item, "accepted_command_at");
      if (!t) return Fail(t.error());
      state->AcceptedCommandAt.push_back(*t);
    }
  }
  return Ok();
}

std::string Encode(const State& state) {
  std::string text;
  if (state.Disabled) text += "disabled: true\n";
  if (state.LastPrintedAt) {
    text += "last_printed_at: " + statefile::FormatLocalTime(*state.LastPrintedAt) + "\n";
  }
  if (!state.AcceptedCommandAt.empty()) {
    text += "accepted_command_at:\n";
    for (const Timestamp& t : state.AcceptedCommandAt) {
      text += "    - " + statefile::FormatLocalTime(t) + "\n";
    }
  }
  // An empty record is an empty mapping, so that the file still reads as YAML.
  return text.empty() ? "{}\n" : text;
}

// Reads the state, or the empty one; the error is returned beside it.
State ReadStateOrDefault(std::optional<Error>* error) {
  State state;
  if (Status s = ReadState(&state); !s) {
    *error = s.error();
    return State{};
  }
  return state;
}

// Whether the suggestion may be printed now (the marker's lock is held by the caller).
bool CanPrint(const std::shared_ptr<CommandRun>& marker, const log::Logger& logger, const RunIO& io,
              const RunRecord& run, State* state) {
  if (!io.interactive()) return false;
  if (run.no_progress) return false;
  if (marker && marker->printed) return false;
  std::optional<Error> error;
  *state = ReadStateOrDefault(&error);
  if (error) LogDebug(logger, "read feedback suggestion state before print failed", *error);
  return !state->Disabled;
}

void PrintSuggestion(std::ostream& out, const RunRecord& run) {
  // A line of the run on its error stream, in the run's styling.
  const bool color = run.styling.On(term::Text::kLines, term::Stream::kStderr);
  out << "\n"
      << term::Paint(color,
                     "Help us improve the Quorix CLI: share feedback, bugs, or missing features: ",
                     {term::kYellow})
      << term::Paint(color, FeedbackFormURL(), {term::kBlue}) << "\n"
      << "To hide this message, run: "
      << term::Paint(color, "$ quorix feedback disable\n\n", {term::kCyan});
  out.flush();
}

}  // namespace

std::string_view FeedbackFormURL() { return QUORIX_FEEDBACK_FORM_URL; }

Status ReadState(State* state) {
  *state = State{};
  auto path = statefile::Path(kStateFileName);
  if (!path) return Fail(path.error());
  auto text = quorix::fs::ReadWholeFile(*path, quorix::fs::kStateFile);
  if (!text) {
    if (quorix::fs::IsNotExist(text.error())) return Ok();
    return Fail(text.error());
  }
  if (TrimAsciiSpace(*text).empty()) return Ok();
  State decoded;
  if (Status s = Decode(*text, &decoded); !s) return s;
  *state = std::move(decoded);
  return Ok();
}

Status WriteState(const State& state) {
  auto path = statefile::Path(kStateFileName);
  if (!path) return Fail(path.error());
  return statefile::Write(*path, Encode(state), 0644);
}

namespace {

// Applies `change` to the state the file holds when the change runs, under the file's
// lock, so that runs at once lose none of each other's counted commands. A state that
// cannot be decoded is taken as the empty one when `over_damaged`, else it is the failure
// and nothing is written.
Status ChangeState(const std::function<void(State&)>& change, bool over_damaged) {
  auto path = statefile::Path(kStateFileName);
  if (!path) return Fail(path.error());
  return statefile::Update(
      *path,
      [&](const std::optional<std::string>& text) -> Result<std::optional<std::string>> {
        State state;
        if (text && !TrimAsciiSpace(*text).empty()) {
          State decoded;
          if (Status s = Decode(*text, &decoded); s) {
            state = std::move(decoded);
          } else if (!over_damaged) {
            return Fail(s.error());
          }
        }
        change(state);
        return Encode(state);
      },
      0644);
}

}  // namespace

Context PrepareContext(const Context& ctx, const log::Logger& logger, const RunIO& io) {
  State state;
  if (!CanPrint(nullptr, logger, io, RunRecordOf(ctx), &state)) return ctx;
  const Timestamp now = io.now();
  if (state.LastPrintedAt && now - *state.LastPrintedAt < kPrintInterval) return ctx;
  std::vector<Timestamp> accepted;
  Status counted = ChangeState(
      [&](State& current) {
        accepted.clear();
        for (const Timestamp& t : current.AcceptedCommandAt) {
          if (t >= now - kCountingWindow) accepted.push_back(t);
        }
        accepted.push_back(now);
        current.AcceptedCommandAt = accepted;
      },
      true);
  if (Status s = counted; !s) {
    LogDebug(logger, "write feedback suggestion state failed", s.error());
    return ctx;
  }
  if (accepted.size() <= 2) return ctx;
  const vosdk::conn::CallContext run = RunCallContext(ctx);
  return WithRunCallContext(ctx,
                            run.WithValue(kCommandRunContextKey, std::make_shared<CommandRun>()));
}

void MaybePrint(const vosdk::conn::CallContext& ctx, const log::Logger& logger, const RunIO& io) {
  std::shared_ptr<CommandRun> marker = MarkerOf(ctx);
  if (!marker) return;
  std::lock_guard lock(marker->mu);
  State state;
  const RunRecord& run = RunRecordOf(ctx);
  if (!CanPrint(marker, logger, io, run, &state)) return;
  PrintSuggestion(*io.err, run);
  marker->printed = true;
  if (Status s = MarkPrinted(io.now()); !s) {
    LogDebug(logger, "write feedback suggestion print state failed", s.error());
  }
}

void MaybePrint(const Context& ctx, const log::Logger& logger, const RunIO& io) {
  MaybePrint(RunCallContext(ctx), logger, io);
}

void MaybePrintUntracked(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                         const RunIO& io) {
  std::shared_ptr<CommandRun> marker = MarkerOf(ctx);
  std::unique_lock<std::mutex> lock;
  if (marker) lock = std::unique_lock(marker->mu);
  State state;
  const RunRecord& run = RunRecordOf(ctx);
  if (!CanPrint(marker, logger, io, run, &state)) return;
  PrintSuggestion(*io.err, run);
  if (marker) marker->printed = true;
}

Status MarkPrinted(Timestamp now) {
  return ChangeState(
      [now](State& state) {
        state.LastPrintedAt = now;
        state.AcceptedCommandAt.clear();
      },
      false);
}

Status Disable() {
  return ChangeState(
      [](State& state) {
        state = State{.Disabled = true, .LastPrintedAt = {}, .AcceptedCommandAt = {}};
      },
      true);
}

Status RunFeedbackCommand(const FeedbackOptions& options, const vosdk::conn::CallContext& ctx,
                          const log::Logger& logger, const RunIO& io) {
  std::ostream& out = *io.out;
  if (Status s = MarkPrinted(io.now()); !s) return s;
  out << "Feedback form:\n" << FeedbackFormURL() << "\n";
  out.flush();
  if (!out) return Fail("write feedback form address: write error");
  if (options.no_browser) return Ok();
  auto command = vosdk::browser::NewCommand(ctx, FeedbackFormURL(), io.env);
  if (!command) {
    LogDebug(logger, "feedback browser command unavailable", command.error());
    return Ok();
  }
  if (Status s = vosdk::browser::Run(ctx, logger, *command); !s) {
    LogDebug(logger, "open feedback form in browser failed", s.error());
  }
  return Ok();
}

bool HasRunMarker(const vosdk::conn::CallContext& ctx) { return MarkerOf(ctx) != nullptr; }

}  // namespace quorix::cli::feedback
