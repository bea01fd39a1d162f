// InteractiveInput: fills a request message by asking the user for its fields.
//
// It works on the request's schema by reflection, so one editor serves every request type.
// It walks `metadata`, then `spec` (the effectively required fields first, the others on
// request), then the other top-level fields. Each field is asked for as its kind calls for:
// a yes/no question for a nested message (then its fields), a selection for a oneof, an
// enum or a boolean, a menu for a map of messages, a text line (typed_value.h) for the
// rest. The current value is the default; the label is the field's flag name and its tags
// ("parent-id (required) (string)"). At the end the request is shown (in the run's
// --format) and the user applies it, answers every question again, or aborts.
//
// Never asked: deprecated fields that are not required, output-only and identifier
// fields, lists of enums, and fields named "resource_version". An empty answer never
// clears a field (except that it sets an optional-keyword string to ""). The request is
// changed in place; on an error or "Abort" it stays partly filled, and the caller does not
// send it.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_INTERACTIVE_INPUT_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_INTERACTIVE_INPUT_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>
#include <vector>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/output/output_format.h"

namespace quorix::cli::interactive {

/// Fills `request`; see the file comment. Errors: an InternalError around a prompt's
/// failure ("^C", "^D") at a field, the failures of the map menus unchanged, the conversion
/// errors of typed_value.h, an InternalError "marshal output: …" for the preview, and a
/// CancelledByUserError "cancelled by the user" for "Abort". The request is shown in
/// `format`.
Status InteractiveInput(const CommandRun& cmd, google::protobuf::Message* request,
                        const io::OutputFormat& format);

/// The flag name of a field path: "metadata" and "spec" dropped, the rest joined by "-" in
/// kebab case ({"network_interfaces", "0", "subnet_id"} gives "network-interfaces-0-subnet-id").
std::string FlagName(const std::vector<std::string>& path);

/// The tags of a field's label, in order: "(required)", "(optional)",
/// "(meaningful_empty)", "(list)" or "(map)", the kind, and a format hint.
std::vector<std::string> FieldTags(const google::protobuf::FieldDescriptor& field);

/// The label of `field` under `path`: its flag name and its tags.
std::string LabelFromField(const std::vector<std::string>& path,
                           const google::protobuf::FieldDescriptor& field);

/// The label of a oneof under `path`: its flag name, "(required)" when it carries the
/// required rule.
std::string LabelFromOneof(const std::vector<std::string>& path,
                           const google::protobuf::OneofDescriptor& oneof);

/// Whether a field is never asked (see the file comment).
bool MustBeSkipped(const google::protobuf::FieldDescriptor& field);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_INTERACTIVE_INPUT_H_
