// Completing an S3 volume's settings before a create: the secret that holds its
// credentials, the region and endpoint of the user's S3 shared configuration, and the
// credentials themselves when no secret holds them.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_S3_RESOLVE_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_S3_RESOLVE_H_

#include <memory>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "cli/commands/ai/values/s3_shared_config.h"
#include "cli/commands/ai/values/volume.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// Completes `config` in place: its selector (written, or composed from the IDs of a
/// copied mount as "<secret>@<version>", "<secret>" or "<version>") resolved under
/// `parent_id` (errors unchanged), then ResolveS3Credentials.
Status ResolveS3Config(const vosdk::conn::CallContext& ctx,
                       const std::shared_ptr<vosdk::iface::SDK>& sdk, std::string_view parent_id,
                       S3Config& config, const Environment& env);

/// Loads the shared configuration of `config`'s profile and takes its endpoint (when it
/// names one) and region; then, unless a secret holds the credentials, its credentials.
/// Invalid-argument errors "failed to load AWS config: <cause>" and "failed to retrieve
/// AWS credentials: <cause>".
Status ResolveS3Credentials(S3Config& config, const Environment& env);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_S3_RESOLVE_H_
