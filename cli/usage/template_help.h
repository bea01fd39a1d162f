// Template help: the older help form (QUORIX_OLD_HELP), the default template of commands
// that carry none, and the functions help templates call.
//
//   SetTemplateFuncSource(RegisterHelpTemplateFuncs);   // at start; made at the first lookup
//   HelpTemplate::Parse("top", kDefaultHelpTemplate)->Execute(TemplateValue(&cmd));
#ifndef QUORIX_CLI_USAGE_TEMPLATE_HELP_H_
#define QUORIX_CLI_USAGE_TEMPLATE_HELP_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::usage {

/// The help template of commands without one of their own.
extern const std::string_view kDefaultHelpTemplate;
/// Its two parts: everything up to the local flags, and the global flags section.
/// Generated commands' templates put their request flag lines between them.
extern const std::string_view kDefaultHelpTemplateHead;
extern const std::string_view kDefaultHelpTemplateTail;

/// The flag lines of template help: every visible flag, in the set's order, as an
/// unnamed block at the empty indent (each line starts with two spaces and ends in "\n").
std::string PrintFlags(const flags::FlagSet& set);

/// A new set of the flags whose `generated_from_proto` annotation does not start with
/// exactly "true"; and of those whose does. The flags are shared; the new set is sorted by
/// name unless `set` is marked unsorted and holds no such flag (a hand-written command's,
/// listed in its table's order), when it keeps `set`'s definition order. A generated
/// command's set is unsorted for its own template's flag block; its help goes by name.
std::shared_ptr<flags::FlagSet> ExcludeProtoFlags(const flags::FlagSet& set);
std::shared_ptr<flags::FlagSet> OnlyProtoFlags(const flags::FlagSet& set);

/// "[deprecated: supported until <date>] <Description.> " from a DeprecationDetails JSON;
/// "" when it does not parse.
std::string DeprecatedInfoForSubcommand(std::string_view details);

/// The lines of `text` joined by "\n" and `width` spaces; a first empty line when
/// `details` is not empty (the description then starts below the deprecation marker).
std::string PrintMultilineWithPadding(std::string_view text, int64_t width,
                                      std::string_view details);

/// The longest "name, aliases" text among the command and its siblings.
int64_t NameAndAliasesPadding(const Command& cmd);

/// The `deprecated` annotation of the command or its nearest ancestor that has one
/// (present even when empty); "" when none has it or there is no command.
std::string DeprecatedMessage(const Command* cmd);

/// Runs an example text as a template ({{.CLIName}} is the first word of `used_path`);
/// with `indent`, every line that is neither empty nor "```" gets four spaces in front.
/// Errors: "no example provided", the template's parse and execution errors.
Result<std::string> RenderExamples(bool indent, std::string_view example,
                                   std::string_view used_path);

/// Registers printFlags, excludeProtoFlags, deprecatedInfoForSubcommand,
/// printMultilineWithPadding, nameAndAliasesPadding, aliasesUsed, usedPath, printJSON and
/// sum in the framework's template function registry.
void RegisterHelpTemplateFuncs();

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_TEMPLATE_HELP_H_
