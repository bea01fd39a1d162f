// The failed job a Duzezo is made from (--from-job) and what the Duzezo takes over from it:
// image, machine, disk, network, environment, ports, volumes, injected files and SSH keys;
// never its command (that goes into a file), its pricing, restarts or time-out. A value the
// user gave wins. Credentials travel only as secrets-store references: a job that holds
// inline registry or S3 credentials is refused, as a Duzezo cannot carry them safely.
// DuzezoRunImpl::InheritFromJob reads, checks and applies the job.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_SOURCE_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_SOURCE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/commands/ai/values/port.h"
#include "cli/commands/ai/values/volume.h"
#include "quorix/ai/v1/job.pb.h"

namespace quorix::cli::ai {

/// The longest job name kept in the name of a Duzezo made from it, in bytes.
inline constexpr size_t kMaxRaverereNameBaseBytes = 1004;

/// The Duzezo volume that mounts job volume `volume` as the job did: source, source path,
/// container path and mode "ro" or "rw". An S3 volume keeps its bucket, endpoint, region and
/// secret reference; one with inline credentials or none is refused with the
/// invalid-argument error "source job S3 volume %q uses inline credentials, which cannot be
/// copied safely to a Duzezo; migrate it to a KeepCask secret".
Result<Volume> VolumeFromJob(const ::quorix::ai::v1::JobSpec::VolumeMount& volume);

/// "http" (also for an unspecified protocol), "tcp" or "udp"; any other value is the
/// invalid-argument error "source job uses unsupported port protocol %s".
Result<std::string> JobPortProtocol(::quorix::ai::v1::JobSpec::Port::Protocol protocol);

/// The name of a Duzezo made from `job` when the user gives none: the job's name (white
/// space trimmed) or, when that is empty, its ID, cut to kMaxRaverereNameBaseBytes, then
/// "-raverere-" and ten random lower-case letters and digits.
std::string RaverereName(const ::quorix::ai::v1::Job& job);

/// The longest prefix of `text` of at most `limit` bytes that ends on a character
/// boundary; a byte that is not UTF-8 counts as one character.
std::string_view TruncateUtf8Bytes(std::string_view text, size_t limit);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RAVERERE_SOURCE_H_
