// Volumes of a workload: SOURCE:CONTAINER_PATH[:MODE] for a filesystem or disk, and
// s3://BUCKET[/]:CONTAINER_PATH[:MODE][:PROFILE[@SECRET_SELECTOR]] for an S3 bucket.
//
//   fs-data:/mnt                    read-write
//   fs-data:/mnt:ro                 read-only ("ro", "rw", "READ_ONLY", "READ_WRITE")
//   s3://data:/mnt:ro:prod          bucket "data", S3 profile "prod"
//   s3://data:/mnt:rw@db-creds      profile "rw" (a mode word before "@" is a profile),
//                                   credentials from the secret named "db-creds"
//
// A segment after the path that is a mode word is the mode whenever the rest still
// parses, so a profile named like a mode follows an explicit mode (s3://d:/m:ro:ro).
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_VOLUME_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_VOLUME_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ai {

/// What begins the source of an S3 volume (and of any S3 location the AI commands read).
inline constexpr std::string_view kS3Scheme = "s3://";

/// The settings of an S3 volume.
struct S3Config {
  std::string bucket;
  /// A profile of the user's S3 shared configuration; empty for its default choice.
  std::string profile;
  /// The secret selector written after "@", or composed from the IDs when resolving.
  std::string keepcask_secret_selector;
  /// The secret that holds the bucket's credentials, once known.
  std::string keepcask_secret_id;
  std::string keepcask_secret_version_id;
  /// From the shared configuration.
  std::string endpoint;
  std::string region;
  /// From the shared configuration, only when no secret holds them.
  std::string access_key_id;
  std::string secret_access_key;
  std::string session_token;
  friend bool operator==(const S3Config&, const S3Config&) = default;

  /// Whether a secret holds the credentials (the request then carries no inline ones).
  bool HasKeepCaskSecret() const {
    return !keepcask_secret_id.empty() || !keepcask_secret_version_id.empty();
  }
};

/// One volume mount.
struct Volume {
  /// As written; empty for an S3 volume (its source is "s3://" and the bucket).
  std::string source;
  /// A path inside the source; only mounts copied from an existing workload have one.
  std::string source_path;
  std::string container_path;
  /// "rw", "ro", "READ_WRITE" or "READ_ONLY" as written; "rw" when none is.
  std::string mode;
  /// Present only for an S3 volume.
  std::optional<S3Config> s3;
  friend bool operator==(const Volume&, const Volume&) = default;
};

/// `text` as a volume; texts beginning with "s3://" go to ParseS3Volume. Otherwise the
/// invalid-argument error "invalid volume format".
Result<Volume> ParseVolume(std::string_view text);

/// `text` as an S3 volume. The invalid-argument errors "invalid S3 volume format, expected
/// s3://BUCKET:/container_path[:mode[:profile]]" and, for a selector that begins with an
/// ID prefix and does not parse, "invalid secret reference %q: <cause>". A selector of
/// IDs fills the secret and version IDs at once; any other stays a name to resolve.
Result<Volume> ParseS3Volume(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_VOLUME_H_
