// The hand-written IAM credential commands: `iam get-access-token` prints a bearer token
// of the current profile; `iam auth-public-key generate` makes a key pair, uploads the
// public key as a service account's authentication key and writes the private key (as
// PEM or as a service account credentials file, 0600) to a file.
//
// Both run with the default hooks, so their dependencies are in the command context. Each
// command function parses its flags into options and calls its Run with deps made of the
// context's SDK and the command's RunIO; tests call Run with fakes.
#ifndef QUORIX_CLI_COMMANDS_IAM_IAM_COMMANDS_H_
#define QUORIX_CLI_COMMANDS_IAM_IAM_COMMANDS_H_

#include <google/protobuf/timestamp.pb.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/commands/iam/iamclient.h"
#include "cli/commands/iam/keypair.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::iam {

inline constexpr char kServiceAccountJSON[] = "service-account-json";
inline constexpr char kPEM[] = "pem";

/// What `get-access-token` runs on.
struct GetAccessTokenDeps {
  /// The current profile's bearer token (Deps::BearerToken in the program).
  std::function<Result<vosdk::auth::BearerToken>()> token;
  RunIO io;
};

/// Prints the token alone on a line of `io.out`.
Status RunGetAccessToken(const GetAccessTokenDeps& deps);

/// The flags of `generate`.
struct GenerateOptions {
  std::string service_account_id;
  /// The service account's own parent when empty.
  std::string parent_id;
  std::optional<google::protobuf::Timestamp> expires_at;
  std::string output;
  /// kServiceAccountJSON or kPEM.
  std::string output_format = kServiceAccountJSON;
};

/// Binds the flags of `generate`, in the order help lists them, to `options`; the value
/// of --expires-at stays in `fs` (see ParsedGenerateOptions).
void AddGenerateFlags(flags::FlagSet& fs, GenerateOptions& options);

/// `bound` with what only the parsed set `fs` holds: the time of --expires-at, when given.
GenerateOptions ParsedGenerateOptions(GenerateOptions bound, const flags::FlagSet& fs);

/// What `generate` runs on.
struct GenerateDeps {
  std::shared_ptr<const iamclient::Client> iam;
  vosdk::conn::CallContext ctx;
  /// A new key pair: 4096-bit RSA in the program.
  std::function<Result<keypair::KeyPair>()> new_key_pair;
};

/// Opens the output first (so that a path that cannot be written fails before anything is
/// uploaded; a new file is created empty, 0600), makes the key pair, uploads its public key
/// and writes the private key. A regular file is replaced atomically by one of mode 0600
/// (through a symbolic link, which stays); anything else (a pipe, a terminal) is written
/// to.
Status RunGenerate(const GenerateOptions& options, const GenerateDeps& deps);

/// `get-access-token`.
std::unique_ptr<Command> GetAccessTokenCommand();

/// `generate` of the auth-public-key group.
std::unique_ptr<Command> AuthPublicKeyGenerate();

/// Adds `get-access-token` under `iam_group`.
void AddGetAccessTokenCommand(Command& iam_group);
/// Adds `generate` under `auth_public_key_group`.
void AddAuthPublicKeyGenerateCommand(Command& auth_public_key_group);

/// Adds both commands to the tree under `root`: `get-access-token` to the `iam` group and
/// `generate` to `iam v1 auth-public-key` (offered as `iam auth-public-key generate` once
/// v1 is lifted). A missing group is an error naming it.
Status AddCustomCommands(Command& root);

}  // namespace quorix::cli::iam

#endif  // QUORIX_CLI_COMMANDS_IAM_IAM_COMMANDS_H_
