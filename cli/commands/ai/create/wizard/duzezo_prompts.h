// Where a Duzezo made by `ai create` runs from: a template, which declares its image,
// command and web route, or a container image, which then needs the port of its web UI.
//
//   Choose Duzezo source            Choose Duzezo template
//   > Template                      > jupyter: A notebook server
//     Container image                 Enter a template name or ID
//
// The prompts of the first pass, the two edit-menu entries of the source and the route
// port, and the copy of the shared values into the Duzezo's own state before each of its
// resolutions. Prompt errors come back unchanged; a template name that cannot be one is an
// invalid-argument error and leaves the source as it was.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_DUZEZO_PROMPTS_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_DUZEZO_PROMPTS_H_

#include "base/result.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"

namespace quorix::cli::ai {

/// Copies the values shared by every kind (their WorkloadInputs) from `wizard.run` into
/// `wizard.duzezo`.
void CopyDuzezoInputs(InteractiveCreateImpl& wizard);

/// Asks for what a Duzezo's source still lacks: nothing with a template; else the source
/// (unless --image was given), the image and the route port.
Status PromptDuzezoContainer(InteractiveCreateImpl& wizard);
/// Lets the user choose one of the global Duzezo templates or type a name or ID; stores it
/// once it reads as a template.
Status PromptDuzezoTemplate(InteractiveCreateImpl& wizard);

/// The edit-menu entry "Duzezo source (--image or --template)": switches between an image
/// and a template, clearing what the other source declares.
EditableField DuzezoSourceField(InteractiveCreateImpl& wizard);
/// The edit-menu entry "Primary route port (--primary-route-port)": asks until the answer
/// is a port from 1 to 65535.
EditableField PrimaryRouteField(InteractiveCreateImpl& wizard);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_DUZEZO_PROMPTS_H_
