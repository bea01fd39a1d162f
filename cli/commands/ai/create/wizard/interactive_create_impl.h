// The state of one interactive `ai create` run, shared by the wizard's command, its
// preview, its field editors, its prompts and pickers and its guarded create:
//
//   auto wizard = NewInteractiveCreate(options, deps);  // the parsed flags, the run's deps
//   auto name = InputRequiredString(wizard, "Application name", wizard.run.name, "...");
//   if (ShouldReturnToPreviewAfterEditError(err)) wizard.Warn(err.Message());
//
// The values shared by the three kinds (job, endpoint, Duzezo) live in `run`, the values
// only a Duzezo has in `duzezo`. A Duzezo's resolution copies the shared values into
// `duzezo` first and the resolved ones back into `run` after, so the preview and the
// editors read `run` for every kind.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_INTERACTIVE_CREATE_IMPL_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_INTERACTIVE_CREATE_IMPL_H_

#include <grpcpp/support/status.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/trim_space.h"
#include "cli/commands/ai/common/workload/run_impl.h"

namespace quorix::cli::ai {

/// The three kinds the wizard creates, as `--type` takes them.
inline constexpr char kKindJob[] = "job";
inline constexpr char kKindEndpoint[] = "endpoint";
inline constexpr char kKindDuzezo[] = "duzezo";

/// The warning of an empty container image answer.
inline constexpr char kImageRequiredMessage[] =
    "container image is required; enter an image in registry/path:tag or registry/path@digest "
    "format";

/// See the file comment. Made once per run from the command's options
/// (InteractiveCreateOptions) and dependencies.
struct InteractiveCreateImpl {
  /// The values of every kind; `run.endpoint` is true exactly for an endpoint. Its --auth
  /// and --restart-policy start unset (number 0).
  RunImpl run{/*endpoint=*/false};
  /// The Duzezo-only values (template, inputs, workspace path, route port, auth token
  /// secret), and a Duzezo's resolution.
  DuzezoRunImpl duzezo;
  /// Whether the Duzezo's workspace path was filled in by resolution rather than chosen.
  bool duzezo_workspace_path_inferred = false;
  /// --type; once resolved exactly one of "job", "endpoint", "duzezo".
  std::string kind;
  /// The flags written on the command line, whatever their value: a value given there is
  /// not asked for, and a project chosen later keeps it.
  std::set<std::string, std::less<>> given;
  /// The region of the project `project_region_parent_id`, looked up once per project.
  std::string project_region;
  std::string project_region_parent_id;

  /// Whether standard input and output are terminals; decided once at the start of a run.
  bool interactive = false;
  /// What the run talks to: the SDK (null: nothing is listed, values are asked for by
  /// hand), the call context, the streams and the prompter, the wait's options.
  CreateDeps deps;

  /// Whether the command line wrote flag `name`.
  bool Given(std::string_view name) const { return given.contains(name); }

  bool IsDuzezo() const { return kind == kKindDuzezo; }
  bool IsEndpoint() const { return kind == kKindEndpoint; }
  bool IsJob() const { return kind == kKindJob; }

  /// One warning line on the run's error stream (yellow when colour is on).
  void Warn(std::string_view text) const;
};

/// One entry of the edit menu: the field's name with its current value ("%s: %s"), and
/// the editor that asks for a new value and stores it.
struct EditableField {
  std::string label;
  std::function<Status()> edit;
};

/// Asks `label` with `initial` pre-filled until the answer is not blank; a blank answer
/// prints `empty_warning` as a warning and asks again. The answer trimmed, or the prompt's
/// error.
Result<std::string> InputRequiredString(InteractiveCreateImpl& wizard, std::string_view label,
                                        std::string_view initial, std::string_view empty_warning);

/// Whether an error of an editor or of a resolution leaves the wizard at its preview (the
/// user can mend the value) rather than ending the run: invalid or bad input, and the gRPC
/// codes that a changed value may cure (invalid argument, not found, permission denied,
/// resource exhausted, failed precondition, out of range). Never for a cancelled or
/// expired context, nor for the user's own cancel.
bool ShouldReturnToPreviewAfterEditError(const Error& err);
/// Whether `err` is the end of the run's context (cancelled or past its deadline), also as
/// the gRPC codes Cancelled and DeadlineExceeded.
bool IsContextDoneError(const Error& err);
/// The gRPC code that `err` carries anywhere in its chain; Unknown when it carries none.
grpc::StatusCode GrpcStatusCode(const Error& err);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_INTERACTIVE_CREATE_IMPL_H_
