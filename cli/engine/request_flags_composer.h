// The composing half of RequestFlags (request_flags.h): the flag-bound request made from
// the levels' messages once the flags are parsed: a oneof member only when one of its flags
// was given, a JSON list only when given non-empty, a nested message only when one of its
// flags was given, enums written from their flags. Not for use elsewhere.
#ifndef QUORIX_CLI_ENGINE_REQUEST_FLAGS_COMPOSER_H_
#define QUORIX_CLI_ENGINE_REQUEST_FLAGS_COMPOSER_H_

#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/engine/flag_levels.h"
#include "cli/engine/package_profile.h"

namespace quorix::cli::engine {

/// The request the flags of `root` and its levels compose; the deprecation warnings of the
/// flags given go to `warnings`. Two members of one oneof given is bad input.
Result<std::unique_ptr<google::protobuf::Message>> ComposeRequest(
    const Level& root, const PackageProfile& profile, std::vector<std::string>* warnings);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_REQUEST_FLAGS_COMPOSER_H_
