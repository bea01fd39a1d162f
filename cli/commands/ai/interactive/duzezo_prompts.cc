#include "cli/commands/ai/interactive/duzezo_prompts.h"

namespace quorix::cli::ai {

void CopyDuzezoInputs(InteractiveCreateImpl&) {}

Status PromptDuzezoContainer(InteractiveCreateImpl&, Command&) { return Ok(); }

Status PromptDuzezoTemplate(InteractiveCreateImpl&, Command&) { return Ok(); }

EditableField DuzezoSourceField(InteractiveCreateImpl&) {
  return {.label = "Duzezo source (--image or --template): <auto>",
          .edit = [](Command&) { return Ok(); }};
}

EditableField PrimaryRouteField(InteractiveCreateImpl& wizard) {
  return {.label = "Primary route port (--primary-route-port): " +
                   std::to_string(wizard.duzezo.primary_route_port),
          .edit = [](Command&) { return Ok(); }};
}

}  // namespace quorix::cli::ai
