// References to one version of a secret in the secrets store, and the selectors users
// name them by.
//
// A selector is a secret name, a secret ID ("kcsec-..."), a version ID ("kcsecver-...")
// or a secret ID and a version ID joined by "@". Resolving one through the secrets store
// gives a complete reference (both IDs):
//
//   Result<KeepCaskSecretRef> ref =
//       ResolveKeepCaskSecretSelectorOrName(ctx, sdk, parent_id, "db-password");
//
//   selector               calls
//   kcsec-1@kcsecver-2     none
//   kcsecver-2             the version, for its secret (its parent)
//   kcsec-1                the secret, for its primary version
//   anything else          the secret by name under the parent, for its primary version
//
// Only the prefixes decide: "kcsecX" and "mydb@v1" are names, and an empty or malformed
// ID after a prefix is left to the secrets store to refuse.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_KEEPCASK_SECRET_REF_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_KEEPCASK_SECRET_REF_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "quorix/keepcask/v1/secret.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// The prefix of secret IDs.
inline constexpr std::string_view kKeepCaskSecretPrefix = "kcsec-";
/// The prefix of secret version IDs.
inline constexpr std::string_view kKeepCaskSecretVersionPrefix = "kcsecver-";

/// A reference to one secret version. Parsed references may hold one ID; resolved ones
/// hold both.
struct KeepCaskSecretRef {
  std::string secret_id;
  std::string version_id;
  friend bool operator==(const KeepCaskSecretRef&, const KeepCaskSecretRef&) = default;
};

/// Whether `selector` names IDs (begins with a secret or version ID prefix) rather than a
/// secret name.
bool IsKeepCaskSecretIdSelector(std::string_view selector);

/// One ID: a version ID ("kcsecver-...") or a secret ID ("kcsec-..."), taken whole;
/// anything else is the error "expected kcsec-<id> or kcsecver-<id>".
Result<KeepCaskSecretRef> ParseKeepCaskSecretRef(std::string_view text);

/// An ID selector: one ID, or a secret ID "@" a version ID. Plain errors:
/// "expected kcsec-<id>@kcsecver-<id>" (a side of "@" empty), "expected secret id
/// before @", "expected version id after @", and those of ParseKeepCaskSecretRef.
Result<KeepCaskSecretRef> ParseKeepCaskSecretSelector(std::string_view text);

/// Completes `ref` through the secrets store: a version ID alone is completed by the
/// version's parent, a secret ID alone by the secret's primary version; a complete
/// reference needs no call. A failed call is an auxiliary-call error; a reference still
/// incomplete is the invalid-argument error "keepcask secret reference must include both
/// secret_id and version_id".
Status ResolveKeepCaskSecretRef(const vosdk::conn::CallContext& ctx,
                                const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                KeepCaskSecretRef& ref);

/// The reference to the primary version of the secret named `name` under `parent_id`.
Result<KeepCaskSecretRef> ResolveKeepCaskSecretRefByName(
    const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view parent_id, std::string_view name);

/// The complete reference that `selector` names (see the file comment). A malformed ID
/// selector is the invalid-argument error "invalid KeepCask secret reference %q: <cause>".
Result<KeepCaskSecretRef> ResolveKeepCaskSecretSelectorOrName(
    const vosdk::conn::CallContext& ctx, const std::shared_ptr<vosdk::iface::SDK>& sdk,
    std::string_view parent_id, std::string_view selector);

/// The reference to `secret`'s primary version; without one, the invalid-argument error
/// "keepcask secret %q does not have a primary version" with `label`, the ID or name by
/// which the user named the secret.
Result<KeepCaskSecretRef> KeepCaskSecretRefFromSecret(const quorix::keepcask::v1::Secret& secret,
                                                      std::string_view label);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_KEEPCASK_SECRET_REF_H_
