// The building half of RequestFlags (request_flags.h): a request type's fields and those of
// its nested messages into flag levels (flag_levels.h), one flag set a level and a oneof
// member, each level with the message its flags write into. Not for use elsewhere.
#ifndef QUORIX_CLI_ENGINE_REQUEST_FLAGS_BUILDER_H_
#define QUORIX_CLI_ENGINE_REQUEST_FLAGS_BUILDER_H_

#include <google/protobuf/descriptor.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/engine/flag_levels.h"
#include "cli/engine/package_profile.h"

namespace quorix::cli::engine {

/// The levels of `request`'s flags as `profile` and `selection` offer them; the texts of
/// JSON-list flags are kept in `json_texts`, relative label flags noted in `labels`.
std::unique_ptr<Level> BuildRequestLevels(const google::protobuf::Descriptor& request,
                                          const PackageProfile& profile, FieldSelection selection,
                                          LabelEdits label_edits,
                                          std::vector<std::unique_ptr<std::string>>* json_texts,
                                          RelativeLabelFlags* labels);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_REQUEST_FLAGS_BUILDER_H_
