#include "cli/commands/ai/create/wizard/duzezo_prompts.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/ai/common/duzezo/template_lookup.h"
#include "vosdk/services/quorix/applications/v1alpha1/services.h"

namespace quorix::cli::ai {

namespace {

constexpr char kChooseSource[] = "Choose Duzezo source";
constexpr char kSourceTemplate[] = "Template";
constexpr char kSourceImage[] = "Container image";
constexpr char kImageLabel[] = "Container image (registry/path:tag or registry/path@digest)";
constexpr char kEnterTemplate[] = "Enter a template name or ID";
constexpr char kPortWarning[] = "Enter a port from 1 to 65535.";

// The source menu; whether the user chose the template.
Result<bool> ChooseTemplateSource(InteractiveCreateImpl& wizard) {
  auto chosen = wizard.deps.io.prompter->Select(kChooseSource, {kSourceTemplate, kSourceImage});
  if (!chosen) return Fail(chosen.error());
  return *chosen == 0;
}

Status AskImage(InteractiveCreateImpl& wizard) {
  auto image = InputRequiredString(wizard, kImageLabel, wizard.run.image, kImageRequiredMessage);
  if (!image) return Fail(image.error());
  wizard.run.image = std::move(*image);
  return Ok();
}

// A decimal integer, optionally signed, and nothing else.
std::optional<int64_t> ParseSignedDecimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Status EditPrimaryRoutePort(InteractiveCreateImpl& wizard) {
  while (true) {
    auto answer = wizard.deps.io.prompter->Input("Primary route port (1-65535)",
                                                 std::to_string(wizard.duzezo.primary_route_port));
    if (!answer) return Fail(answer.error());
    std::optional<int64_t> port = ParseSignedDecimal(TrimSpace(*answer));
    if (port && *port >= 1 && *port <= 65535) {
      wizard.duzezo.primary_route_port = static_cast<int>(*port);
      return Ok();
    }
    wizard.Warn(kPortWarning);
  }
}

}  // namespace

void CopyDuzezoInputs(InteractiveCreateImpl& wizard) {
  static_cast<WorkloadInputs&>(wizard.duzezo) = wizard.run;
}

Status PromptDuzezoContainer(InteractiveCreateImpl& wizard) {
  if (!wizard.duzezo.template_id.empty()) return Ok();
  if (wizard.run.image.empty() && !wizard.Given("image")) {
    auto use_template = ChooseTemplateSource(wizard);
    if (!use_template) return Fail(use_template.error());
    if (*use_template) return PromptDuzezoTemplate(wizard);
  }
  if (TrimSpace(wizard.run.image).empty()) {
    if (Status s = AskImage(wizard); !s) return s;
  }
  const int port = wizard.duzezo.primary_route_port;
  if (port < 1 || port > 65535) return EditPrimaryRoutePort(wizard);
  return Ok();
}

Status PromptDuzezoTemplate(InteractiveCreateImpl& wizard) {
  std::vector<std::string> names;
  std::vector<std::string> items;
  if (wizard.deps.sdk != nullptr) {
    auto client =
        ::vosdk::services::applications::v1alpha1::NewVmAppTemplateService(wizard.deps.sdk);
    auto templates = ListGlobalDuzezoTemplates(wizard.deps.ctx, *client);
    if (!templates) {
      if (IsContextDoneError(templates.error())) return Fail(templates.error());
      wizard.Warn(fmt::format("Cannot list Duzezo templates: {}. Enter a template name or ID.",
                              templates.error().Message()));
    } else {
      for (const auto& t : *templates) {
        names.push_back(DuzezoTemplateName(t.metadata().id()));
        items.push_back(names.back() + ": " + t.status().description());
      }
    }
  }

  std::string chosen;
  if (!items.empty()) {
    items.emplace_back(kEnterTemplate);
    auto picked = wizard.deps.io.prompter->Select("Choose Duzezo template", items);
    if (!picked) return Fail(picked.error());
    if (*picked < names.size()) chosen = names[*picked];
  }
  if (chosen.empty()) {
    auto typed = InputRequiredString(wizard, "Duzezo template name or ID",
                                     wizard.duzezo.template_id, "Enter a template name or ID.");
    if (!typed) return Fail(typed.error());
    chosen = std::move(*typed);
  }
  if (auto id = ResolveDuzezoTemplateId(chosen); !id) return Fail(id.error());
  // The name stays as chosen; the resolution turns it into the full ID.
  wizard.duzezo.template_id = std::move(chosen);
  return Ok();
}

EditableField DuzezoSourceField(InteractiveCreateImpl& wizard) {
  std::string source = TrimSpace(wizard.run.image + " " + wizard.duzezo.template_id);
  if (source.empty()) source = "<auto>";
  return {.label = "Duzezo source (--image or --template): " + source,
          .edit = [&wizard]() -> Status {
            auto use_template = ChooseTemplateSource(wizard);
            if (!use_template) return Fail(use_template.error());
            if (!*use_template) {
              if (Status s = AskImage(wizard); !s) return s;
              wizard.duzezo.template_id.clear();
              wizard.duzezo.input_strings.clear();
              if (wizard.duzezo.primary_route_port == 0) return EditPrimaryRoutePort(wizard);
              return Ok();
            }
            if (Status s = PromptDuzezoTemplate(wizard); !s) return s;
            // A path the resolution filled in gives way to the template's own; one the user
            // chose stays.
            if (wizard.duzezo_workspace_path_inferred) {
              wizard.duzezo.workspace_path.clear();
              wizard.duzezo_workspace_path_inferred = false;
            }
            // The template declares these.
            wizard.run.image.clear();
            wizard.run.container_command.clear();
            wizard.run.container_args.clear();
            wizard.run.working_dir.clear();
            wizard.duzezo.primary_route_port = 0;
            return Ok();
          }};
}

EditableField PrimaryRouteField(InteractiveCreateImpl& wizard) {
  return {.label = fmt::format("Primary route port (--primary-route-port): {}",
                               wizard.duzezo.primary_route_port),
          .edit = [&wizard]() { return EditPrimaryRoutePort(wizard); }};
}

}  // namespace quorix::cli::ai
