// RequestFlags: a request message offered as command-line flags, and the flags turned
// back into the request when the command runs.
//
// Every field of the request and of its nested messages becomes one flag, except
// output-only fields, the identifier on create commands, immutable fields on update
// commands and message fields themselves (which yield the flags of their fields); a
// repeated message field is one flag holding a JSON list. The flag name is the field's
// path in kebab case (by the profile's naming rule), the usage text the field's schema
// comment.
//
// Flags are collected in one flag set per message level (and per oneof member), whose
// flags are the very flag objects of the request set, so the changed state that parsing
// records through the command's set is seen here. A level's set lists its own plain
// fields in declaration order, then the sets of its nested messages and JSON lists, then
// the sets of its oneof members, oneof by oneof.
//
// Each level's flags write into a message of the level's own (the level's holder), and
// each oneof member into a holder of its own; Apply composes the flag-bound request
// from them: a oneof member only when one of its flags was given (two members of one
// oneof is bad input), a JSON list only when given non-empty, a nested message only
// when one of its flags was given, enums (and lists of enum values) written from their
// flags.
//
//   auto rf = RequestFlags::Build(*CreateDiskRequest::descriptor(), profile,
//                                 FieldSelection::kCreate);
//   cmd.Flags().AddFlagSet(rf->Set());
//   ... parse ...
//   std::vector<std::string> warnings;
//   auto bound = rf->Apply(&warnings);   // the flag-bound request
#ifndef QUORIX_CLI_ENGINE_REQUEST_FLAGS_H_
#define QUORIX_CLI_ENGINE_REQUEST_FLAGS_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/engine/flag_levels.h"
#include "cli/engine/package_profile.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::engine {

/// See the file comment.
class RequestFlags {
 public:
  static std::unique_ptr<RequestFlags> Build(const google::protobuf::Descriptor& request,
                                             const PackageProfile& profile,
                                             FieldSelection selection,
                                             LabelEdits label_edits = LabelEdits::kRelative);

  /// The request flag set, unsorted.
  flags::FlagSet& Set() { return *root_->set; }
  const flags::FlagSet& Set() const { return *root_->set; }
  const Level& Root() const { return *root_; }
  FieldSelection Selection() const { return selection_; }
  const PackageProfile& profile() const { return *profile_; }
  /// The relative label flags (kUpdate); `field` null when there are none.
  const RelativeLabelFlags& RelativeLabels() const { return relative_labels_; }
  /// The enum flags and the lists of enum values, in flag order.
  std::vector<const FlagField*> EnumFields() const;

  /// Gives every flag of a oneof member its `quorix_annotation_mutually_exclusive_flag`
  /// list by the help style's `exclusion_lists` (the other members' flags, sorted),
  /// looked up in `command_flags` by name: call after the request set is merged into the
  /// command's set.
  void AnnotateOneofExclusions(flags::FlagSet& command_flags) const;

  /// The flag-bound request composed from the flags; see the file comment. Warnings of
  /// deprecated flags and values given are appended to `warnings`. Fails with a bad-input
  /// error "only one field from oneOf can be set", or the error of a JSON list's text.
  Result<std::unique_ptr<google::protobuf::Message>> Apply(
      std::vector<std::string>* warnings) const;

 private:
  RequestFlags() = default;
  const PackageProfile* profile_ = nullptr;
  FieldSelection selection_ = FieldSelection::kAll;
  std::unique_ptr<Level> root_;
  // Flag objects are shared with the sets; these keep the values that Apply reads alive.
  std::vector<std::unique_ptr<std::string>> json_texts_;
  RelativeLabelFlags relative_labels_;
};

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_REQUEST_FLAGS_H_
