// The request schema of a generated command (`input_json_schema`): the usage-entry tree
// of the request message as JSON, which help and the docs command read.
//
// An entry's members stand in the order name, is_list, type, tags, comments, oneofs,
// children, enum_values; empty and false members are left out; children are keyed by
// field name in byte order; "<", ">" and "&" are written as \u003c, \u003e, \u0026.
// Text of two-space indentation.
#ifndef QUORIX_CLI_ENGINE_USAGE_ENTRY_H_
#define QUORIX_CLI_ENGINE_USAGE_ENTRY_H_

#include <google/protobuf/descriptor.h>

#include <string>

#include "cli/engine/flag_levels.h"
#include "cli/engine/package_profile.h"

namespace quorix::cli::engine {

/// The entry of the request message: a "structure" whose children are the fields that
/// take flags under `selection`.
/// Tags stand in the order of the help style's `tag_order`.
std::string RequestSchemaText(const google::protobuf::Descriptor& request, FieldSelection selection,
                              const PackageProfile& profile = {});

/// The fields of a list's elements that an entry shows under a command's `selection`: an
/// update's elements are whole messages read from the list's text (a bulk update's new
/// certificate sets its immutable text), so they keep their immutable fields.
FieldSelection ListElementSelection(FieldSelection selection);

/// The entry of the element of a JSON-list flag (its fields by ListElementSelection),
/// with "is_list": true first.
std::string JsonListSchemaText(const google::protobuf::Descriptor& element,
                               FieldSelection selection, const PackageProfile& profile = {});

/// Whether a command of that request carries `input_json_schema`: always, unless the
/// help style omits it for a request without any field that takes a flag under `selection`.
bool WritesRequestSchema(const google::protobuf::Descriptor& request, FieldSelection selection,
                         const PackageProfile& profile);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_USAGE_ENTRY_H_
