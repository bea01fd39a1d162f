// The tree in which RequestFlags (request_flags.h) keeps a request's flags: one level per
// message, with its own flags, its nested levels and its oneofs' members; and which fields
// of a request take flags at all. The readers of the tree (help, the JSON usage, the
// oneof exclusion lists) see these types alone.
#ifndef QUORIX_CLI_ENGINE_FLAG_LEVELS_H_
#define QUORIX_CLI_ENGINE_FLAG_LEVELS_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/flags/duration_flag.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/flag_set.h"
#include "cli/flags/timestamp_flag.h"

namespace quorix::cli::engine {

/// Which fields of a request take flags, by the command's kind.
enum class FieldSelection {
  kAll,     ///< read, list, delete and the other requests: every field but output-only ones
  kCreate,  ///< also without the identifier (`metadata.id`)
  kUpdate,  ///< also without immutable fields (the identifier stays)
};

/// Whether an update's labels take `--labels-add` and `--labels-remove` beside `--labels`:
/// those start from the current labels, so a service without a Get of its resource has
/// only `--labels`.
enum class LabelEdits {
  kRelative,   ///< `--labels`, `--labels-add`, `--labels-remove`
  kWholeOnly,  ///< `--labels` alone
};

/// Whether `field` of a request takes a flag (or, for a message, flags of its fields)
/// under `selection`.
bool TakesFlags(const google::protobuf::FieldDescriptor& field, FieldSelection selection);

/// One field with one flag.
struct FlagField {
  enum class Kind {
    kBound,     ///< the flag writes the field of the level's holder
    kEnum,      ///< an EnumFlag; Apply writes its number
    kEnumList,  ///< a SliceEnumFlag of a repeated enum; Apply writes its numbers, in order
    kJsonList,  ///< a repeated message as a JSON list text; Apply parses it
    /// Update only: pairs added to, or keys removed from, the current labels. Apply leaves
    /// them alone; the update command applies them against the current resource.
    kLabelsAdd,
    kLabelsRemove,
    /// The boolean of a meaningful-empty message (its `field` is the message field):
    /// Apply keeps the message when it is given true and drops it when given "false".
    kPresence,
    kTimestamp,  ///< a TimestampFlag; Apply sets the field when given
    kDuration,   ///< a DurationFlag; Apply sets the field when given
  };
  const google::protobuf::FieldDescriptor* field = nullptr;
  flags::Flag* flag = nullptr;
  Kind kind = Kind::kBound;
  flags::EnumFlag* enum_value = nullptr;            ///< kEnum
  flags::SliceEnumFlag* enum_list_value = nullptr;  ///< kEnumList
  const std::string* json_text = nullptr;           ///< kJsonList
  flags::TimestampFlag* timestamp_value = nullptr;  ///< kTimestamp
  flags::DurationFlag* duration_value = nullptr;    ///< kDuration
  /// The field whose deprecation the flag carries (its own, or under the profile's
  /// dateless warning an enclosing message field's); null when not deprecated.
  const google::protobuf::FieldDescriptor* deprecation = nullptr;
};

struct OneofGroup;

/// The relative label flags of an update request: `--labels-add` and `--labels-remove`,
/// defined right after the flag of the top-level metadata's `labels` map (same
/// `field_mask`; the removal also `force_reset`). Their values are the command's to apply.
struct RelativeLabelFlags {
  /// The labels field (`metadata.labels`); null when the request has no such flags.
  const google::protobuf::FieldDescriptor* field = nullptr;
  flags::Flag* add = nullptr;
  flags::Flag* remove = nullptr;
  std::map<std::string, std::string> add_values;
  std::vector<std::string> remove_values;
};

/// One message level of the request: the root, a nested message, a oneof member
/// message, or (with `json_list` set) the one flag of a repeated message field.
struct Level {
  const google::protobuf::Descriptor* type = nullptr;
  /// The field that holds the level in its parent; null for the root.
  const google::protobuf::FieldDescriptor* field = nullptr;
  /// The field path from the request root in snake case ("spec.disk_encryption").
  std::string path;
  /// Inside a oneof member message (at any depth).
  bool in_oneof_member = false;
  /// The flag-name prefix of the level's fields without its final "-"
  /// ("boot-disk-managed-disk"); empty where the level contributes no name part.
  std::string flag_prefix;
  /// Whether every enclosing message field counts as required (the profile's required
  /// rule), so that the level's own required fields count too.
  bool chain_required = true;
  /// "[required]" on the level's help heading.
  bool heading_required = false;
  /// Whether help may mark anything of the level required: not in an update, whose flags
  /// and headings carry no mark.
  bool marks_required = true;
  /// The nearest deprecated message field at or above the level, whose deprecation its
  /// flags carry (the profile's dateless warning only); null otherwise.
  const google::protobuf::FieldDescriptor* deprecated_by = nullptr;
  /// The boolean of a meaningful-empty message level (profile's `meaningful_empty_flags`).
  std::optional<FlagField> presence;
  bool presence_value = false;
  /// Where the level's own flags write.
  std::unique_ptr<google::protobuf::Message> holder;
  /// Every flag of the level and of the levels below it.
  std::unique_ptr<flags::FlagSet> set;
  /// Own flags: plain fields outside oneofs, in declaration order.
  std::vector<FlagField> own;
  /// Nested message fields and JSON-list fields outside oneofs, in the profile's order.
  std::vector<std::unique_ptr<Level>> nested;
  /// The oneofs, in declaration order.
  std::vector<OneofGroup> oneofs;
  /// Set on the level of a JSON-list field: its one flag.
  std::optional<FlagField> json_list;
};

/// One member of a oneof: a scalar with a flag, or a message level.
struct OneofMember {
  const google::protobuf::FieldDescriptor* field = nullptr;
  /// Scalar members: the holder (a message of the oneof's containing type), the flag and
  /// a set of that one flag.
  std::unique_ptr<google::protobuf::Message> scalar_holder;
  std::optional<FlagField> scalar;
  std::unique_ptr<flags::FlagSet> scalar_set;
  /// Message members.
  std::unique_ptr<Level> message;
  const flags::FlagSet& Set() const { return message ? *message->set : *scalar_set; }
};

struct OneofGroup {
  const google::protobuf::OneofDescriptor* oneof = nullptr;
  /// "[required]" on the group's help heading.
  bool heading_required = false;
  /// False where the request marks nothing required (an update), so that no help rule
  /// gives the heading "[required]".
  bool marks_required = true;
  std::vector<OneofMember> members;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_FLAG_LEVELS_H_
