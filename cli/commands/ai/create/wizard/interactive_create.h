// `ai create`: creates an AI job, endpoint or Duzezo by asking for whatever the flags leave
// open, showing what it is about to create with the equivalent explicit command, letting
// the user edit any value, and creating only after "Create" and its preflight checks.
//
//   quorix ai create                                   # asks for everything
//   quorix ai create --type job --image ubuntu:24.04   # asks for the rest
//
// It creates nothing by itself: job and endpoint values resolve and create through the
// job create's state (RunImpl), Duzezo values through the Duzezo create's. A run that is
// not at a terminal never creates: it prints the preview and names the command to run
// instead.
//
// The command line is parsed once into InteractiveCreateOptions (ParseInteractiveCreateOptions
// does it alone, for tests); a run starts the wizard's state from them and its
// InteractiveCreateDeps, and every step reads the flags given from that state.
//
// The run, as states: setup (kind, flag checks, first prompts, first resolution), then the
// preview loop: "Create" (preflight, then create: done, or back to the preview), "Edit
// values" (menu, editor, resolution; back to the preview, also after an error the user can
// mend, printed as a warning) or "Cancel".
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_INTERACTIVE_CREATE_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_INTERACTIVE_CREATE_H_

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::ai {

/// The command line of `ai create`, parsed once: the values its flags set and which
/// flags it wrote.
struct InteractiveCreateOptions {
  /// --type, as typed.
  std::string kind;
  /// The values of the flags every kind shares and of the pricing, endpoint and job flags.
  RunImpl run{/*endpoint=*/false};
  /// The values of the Duzezo-only flags.
  DuzezoRunImpl duzezo;
  /// The flags written on the command line, whatever their value.
  std::set<std::string, std::less<>> given;
};

/// What a run talks to.
struct InteractiveCreateDeps {
  /// The SDK (null: nothing is listed, values are asked for by hand), the call context,
  /// --format, the streams, the clock and the prompter, the wait's options.
  CreateDeps create;
  /// Whether standard input and output are terminals.
  bool interactive = false;
};

/// The `create` of the ai group over options of its own.
std::unique_ptr<Command> InteractiveCreateCmd();

/// A set with --type, the flags every kind shares, the pricing, endpoint and job flags, and
/// the Duzezo-only flags, all bound to `options`.
std::unique_ptr<flags::FlagSet> NewInteractiveFlagSet(InteractiveCreateOptions& options);

/// The names of the flags of `fs` that its command line wrote.
std::set<std::string, std::less<>> FlagsGiven(const flags::FlagSet& fs);

/// The options of the command line `argv` (flags only), parsed as the command parses them,
/// without running anything; the parse's error.
Result<InteractiveCreateOptions> ParseInteractiveCreateOptions(std::span<const std::string> argv);

/// The wizard's state at the start of a run of `options` with `deps`.
std::unique_ptr<InteractiveCreateImpl> NewInteractiveCreate(const InteractiveCreateOptions& options,
                                                            const InteractiveCreateDeps& deps);

/// The whole run of `options` with `deps`.
Status RunInteractiveCreate(const InteractiveCreateOptions& options,
                            const InteractiveCreateDeps& deps);
/// The whole run on a state NewInteractiveCreate made, which it leaves as the run ended.
Status RunInteractiveCreate(InteractiveCreateImpl& wizard);

// ---- The steps of the run.

/// Normalises --type, asks for it when empty on a terminal, and refuses an unknown one.
Status ResolveKind(InteractiveCreateImpl& wizard);
/// Refuses the flags given on the command line that the kind does not take.
Status ValidateTypeSpecificFlags(const InteractiveCreateImpl& wizard);
/// Asks for the project, name, image or Duzezo source, platform, preset and subnet as far
/// as the flags leave them open; off a terminal, refuses when a prompt would be needed.
Status PromptMissingValues(InteractiveCreateImpl& wizard);
/// Picks the project when --parent-id is not given; re-picks while the given one is no ID.
Status PromptOrValidateParentProject(InteractiveCreateImpl& wizard);
/// Asks for the container image (the Duzezo's source) unless a usable one was given.
Status PromptOrValidateImage(InteractiveCreateImpl& wizard);
/// Whether the given flags leave a value only a prompt can supply.
bool NeedsPrompt(const InteractiveCreateImpl& wizard);
/// Resolves the values through the kind's create; `generate_token` draws an endpoint's
/// token when --auth is token and none is set.
Status InitWorkload(InteractiveCreateImpl& wizard, bool generate_token);
/// The edit menu: one editor, then a resolution; "Back to preview" changes nothing.
Status EditValue(InteractiveCreateImpl& wizard);
/// Refuses an image that is blank.
Status ValidateInteractiveImage(std::string_view image);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_INTERACTIVE_CREATE_H_
