#include "cli/commands/ai/values/volume.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "base/text.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

namespace {

constexpr std::string_view kDefaultMode = "rw";

bool IsModeWord(std::string_view word) {
  return word == "rw" || word == "ro" || word == "READ_WRITE" || word == "READ_ONLY";
}

// `text` cut at every colon.
std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> parts;
  for (size_t colon; (colon = text.find(':')) != std::string_view::npos;) {
    parts.push_back(text.substr(0, colon));
    text.remove_prefix(colon + 1);
  }
  parts.push_back(text);
  return parts;
}

// The parts of an S3 volume text, cut by hand rather than by a regular expression (whose
// backtracking engine recurses once per character and overflows the stack on long texts).
struct S3Parts {
  std::string_view bucket, container_path, mode, profile, selector;
};

std::optional<S3Parts> SplitS3(std::string_view text) {
  if (!text.starts_with(kS3Scheme)) return std::nullopt;
  text.remove_prefix(kS3Scheme.size());
  S3Parts parts;
  const size_t bucket_end = text.find_first_of("/:");
  if (bucket_end == 0 || bucket_end == std::string_view::npos) return std::nullopt;
  parts.bucket = text.substr(0, bucket_end);
  text.remove_prefix(bucket_end);
  if (text.starts_with('/')) text.remove_prefix(1);  // one slash, no key prefix
  if (!text.starts_with(':')) return std::nullopt;
  std::vector<std::string_view> segments = SplitColons(text.substr(1));
  parts.container_path = segments[0];
  if (parts.container_path.empty() || segments.size() > 3) return std::nullopt;
  // A segment that is a mode word is the mode whenever what follows still fits; the last
  // segment may then be PROFILE or PROFILE@SELECTOR.
  size_t next = 1;
  if (next < segments.size() && IsModeWord(segments[next])) parts.mode = segments[next++];
  if (next < segments.size()) {
    const std::string_view last = segments[next++];
    const size_t at = last.find('@');
    parts.profile = last.substr(0, at);
    if (at != std::string_view::npos) {
      parts.selector = last.substr(at + 1);
      if (parts.selector.empty()) return std::nullopt;
    }
    if (parts.profile.empty()) return std::nullopt;
  }
  if (next != segments.size()) return std::nullopt;
  return parts;
}

}  // namespace

Result<Volume> ParseVolume(std::string_view text) {
  if (text.starts_with(kS3Scheme)) return ParseS3Volume(text);
  const std::vector<std::string_view> parts = SplitColons(text);
  if (parts.size() < 2 || parts.size() > 3 || parts[0].empty() || parts[1].empty() ||
      (parts.size() == 3 && !IsModeWord(parts[2]))) {
    return Fail(errors::NewInvalidArgumentError(Error("invalid volume format")));
  }
  Volume volume;
  volume.source = parts[0];
  volume.container_path = parts[1];
  volume.mode = parts.size() == 3 ? parts[2] : kDefaultMode;
  return volume;
}

Result<Volume> ParseS3Volume(std::string_view text) {
  std::optional<S3Parts> parts = SplitS3(text);
  if (!parts) {
    return Fail(errors::NewInvalidArgumentError(
        Error("invalid S3 volume format, expected s3://BUCKET:/container_path[:mode[:profile]]")));
  }
  S3Config s3;
  s3.bucket = parts->bucket;
  s3.profile = parts->profile;
  s3.keepcask_secret_selector = parts->selector;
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
  volume.container_path = parts->container_path;
  volume.mode = parts->mode.empty() ? kDefaultMode : parts->mode;
  volume.s3 = std::move(s3);
  return volume;
}

}  // namespace quorix::cli::ai
