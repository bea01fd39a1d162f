// The edit menu of the interactive create: one entry for every value the workload's kind
// can still change, each with the editor that asks for the new value, and the setters that
// change related values together.
//
//   std::vector<EditableField> fields = EditableFields(wizard);   // labels show the values
//   Status s = fields[i].edit();                                  // asks, then stores
//
// An editor stores what the user answered without checking it; the resolution that follows
// every edit reports what is wrong, and the value stays for the next edit.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_EDITABLE_FIELDS_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_EDITABLE_FIELDS_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"

namespace quorix::cli::ai {

/// The question of the container image.
inline constexpr char kImagePromptLabel[] =
    "Container image (registry/path:tag or registry/path@digest)";

/// The entries of the edit menu for the wizard's kind and values, in menu order.
std::vector<EditableField> EditableFields(InteractiveCreateImpl& wizard);

// ---- The editors, each an entry labelled "<label>: <current value>".

/// A text: "<label> (empty clears)" pre-filled with the value; the trimmed answer.
EditableField StringField(InteractiveCreateImpl& wizard, std::string label,
                          const std::string& current, std::function<void(std::string)> set);
/// A text that must not stay blank, asked under `prompt`.
EditableField RequiredStringField(InteractiveCreateImpl& wizard, std::string label,
                                  const std::string& current, std::string prompt,
                                  std::function<void(std::string)> set);
/// A secret: shown as "<set>" or "<none>", never pre-filled; a set value can be kept,
/// replaced or cleared.
EditableField SensitiveStringField(InteractiveCreateImpl& wizard, std::string label,
                                   const std::string& current,
                                   std::function<void(std::string)> set);
/// A list typed on one line with "\n" between values; shown as "<n> set" or "<none>".
EditableField StringListField(InteractiveCreateImpl& wizard, std::string label,
                              const std::vector<std::string>& current,
                              std::function<void(std::vector<std::string>)> set);
/// A switch chosen from "false" and "true".
EditableField BoolField(InteractiveCreateImpl& wizard, std::string label, bool current,
                        std::function<void(bool)> set);
/// One of `options`, the current one marked.
EditableField EnumField(InteractiveCreateImpl& wizard, std::string label, std::string current,
                        std::vector<std::string> options,
                        std::function<Status(const std::string&)> set);
/// A duration such as 90m or 1h30m; shown in hours, minutes and seconds.
EditableField DurationField(InteractiveCreateImpl& wizard, std::string label,
                            std::chrono::nanoseconds current,
                            std::function<void(std::chrono::nanoseconds)> set);
/// The platform and the preset, through the pickers when the project's platforms can be
/// listed, by hand otherwise.
EditableField PlatformField(InteractiveCreateImpl& wizard);
EditableField PresetField(InteractiveCreateImpl& wizard);

/// The editors of PlatformField and PresetField.
Status EditPlatform(InteractiveCreateImpl& wizard);
Status EditPreset(InteractiveCreateImpl& wizard);

// ---- Setters that change related values together.

/// Stores the project; a different one clears the region, subnet, platform, preset and the
/// project-region cache, which belonged to the old project.
void SetParentID(InteractiveCreateImpl& wizard, std::string parent_id);
/// Stores the Duzezo's workspace path as the user's own choice.
void SetDuzezoWorkspacePath(InteractiveCreateImpl& wizard, std::string path);
/// Sets --auth by name; "none" clears the token and the token secret.
Status SetAuth(InteractiveCreateImpl& wizard, std::string_view value);

/// The items of a switch's menu, false first, the current one marked " (current)".
std::pair<std::string, std::string> BoolChoiceLabels(bool current);
/// "true" or "false" for `value`, with " (current)" when it is `current`.
std::string BoolChoiceLabel(bool value, bool current);
/// The values of a one-line list answer: split at line feeds, each trimmed, blanks dropped.
std::vector<std::string> SplitInputValues(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_EDITABLE_FIELDS_H_
