#include "cli/commands/ai/values/volume.h"

#include <fmt/format.h>

#include <regex>

#include "base/text.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

namespace {

using Match = std::match_results<std::string_view::const_iterator>;

constexpr std::string_view kS3Scheme = "s3://";
constexpr std::string_view kDefaultMode = "rw";

// std::regex's alternation prefers its first alternative and backtracks, so an optional
// mode group takes a mode word only when the rest of the text still matches.
const std::regex& VolumePattern() {
  static const std::regex pattern(R"(([^:]+):([^:]+)(?::(rw|ro|READ_WRITE|READ_ONLY))?)");
  return pattern;
}

const std::regex& S3VolumePattern() {
  static const std::regex pattern(
      R"(s3://([^/:]+)/?:([^:]+)(?::(rw|ro|READ_WRITE|READ_ONLY))?(?::([^:@]+)(?:@([^:]+))?)?)");
  return pattern;
}

std::string ModeOrDefault(const Match& match, int group) {
  return match[group].matched ? match[group].str() : std::string(kDefaultMode);
}

}  // namespace

Result<Volume> ParseVolume(std::string_view text) {
  if (text.starts_with(kS3Scheme)) return ParseS3Volume(text);
  Match match;
  if (!std::regex_match(text.begin(), text.end(), match, VolumePattern())) {
    return Fail(errors::NewInvalidArgumentError(Error("invalid volume format")));
  }
  Volume volume;
  volume.source = match[1].str();
  volume.container_path = match[2].str();
  volume.mode = ModeOrDefault(match, 3);
  return volume;
}

Result<Volume> ParseS3Volume(std::string_view text) {
  Match match;
  if (!std::regex_match(text.begin(), text.end(), match, S3VolumePattern())) {
    return Fail(errors::NewInvalidArgumentError(
        Error("invalid S3 volume format, expected s3://BUCKET:/container_path[:mode[:profile]]")));
  }
  S3Config s3;
  s3.bucket = match[1].str();
  s3.profile = match[4].str();  // empty when unmatched
  s3.keepcask_secret_selector = match[5].str();
  if (IsKeepCaskSecretIdSelector(s3.keepcask_secret_selector)) {
    Result<KeepCaskSecretRef> ref = ParseKeepCaskSecretSelector(s3.keepcask_secret_selector);
    if (!ref) {
      Error cause = std::move(ref).error();
      return Fail(errors::NewInvalidArgumentError(
          Error::WithCause(fmt::format("invalid secret reference {}: {}",
                                       Quote(s3.keepcask_secret_selector), cause.Message()),
                           cause)));
    }
    s3.keepcask_secret_id = std::move(ref->secret_id);
    s3.keepcask_secret_version_id = std::move(ref->version_id);
  }
  Volume volume;
  volume.container_path = match[2].str();
  volume.mode = ModeOrDefault(match, 3);
  volume.s3 = std::move(s3);
  return volume;
}

}  // namespace quorix::cli::ai
