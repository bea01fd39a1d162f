// The configuration file `~/.quorix/config.yaml`: named profiles and the active one.
//
//   default: prod
//   profiles:
//       prod:
//           endpoint: api.example.net
//           auth-type: federation
//           federation-id: fed-1
//       ci:
//           token-file: ~/.quorix/ci-token
//
// Every profile key is an optional string. Reading is lenient (unknown keys are ignored, a
// missing key leaves the field empty) but a value of the wrong shape (a list where a
// string belongs) is an error, and so is a text that could not be passed on whole (a NUL
// byte, which YAML can write escaped, or invalid UTF-8: base/text_fault.h). Writing lays
// the file out as above: four-space indents, `default` (when set) before `profiles`
// (always present, "{}" when empty), profiles by name, each profile's keys in the order of
// Profile's fields, empty keys left out.
//
//   Config config = NewConfig();
//   Status s = DecodeConfig(text, config);
//   Result<std::shared_ptr<Profile>> p = config.GetDefaultProfile();
#ifndef QUORIX_VOSDK_CONFIG_CONFIG_H_
#define QUORIX_VOSDK_CONFIG_CONFIG_H_

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/configerror/config_error.h"

namespace vosdk::config {

/// The sign-in method of a profile. Only kAuthTypeFederation and kAuthTypeServiceAccount
/// are supported, compared byte for byte.
using AuthType = std::string;
/// Browser sign-in through a federation.
inline constexpr std::string_view kAuthTypeFederation = "federation";
/// A service account's key or federated credentials.
inline constexpr std::string_view kAuthTypeServiceAccount = "service account";

/// One entry of `profiles`.
struct Profile {
  /// The profile's key in `profiles`; never written to the file.
  std::string name{};
  std::string endpoint{};                               ///< endpoint
  std::string token_file{};                             ///< token-file
  std::string token_endpoint{};                         ///< token-endpoint
  AuthType auth_type{};                                 ///< auth-type
  std::string federation_endpoint{};                    ///< federation-endpoint
  std::string federation_id{};                          ///< federation-id
  std::string service_account_id{};                     ///< service-account-id
  std::string public_key_id{};                          ///< public-key-id
  std::string private_key{};                            ///< private-key (PEM text)
  std::string private_key_file_path{};                  ///< private-key-file-path
  std::string service_account_credentials_file_path{};  ///< service-account-credentials-file-path
  std::string
      federated_subject_credentials_file_path{};  ///< federated-subject-credentials-file-path
  std::string parent_id{};                        ///< parent-id
  std::string tenant_id{};                        ///< tenant-id
  std::string impersonate_service_account_id{};   ///< impersonate-service-account-id

  friend bool operator==(const Profile&, const Profile&) = default;
};

/// Profiles by name; an entry may hold no profile (the file names it with no value).
using ProfilesConfig = std::map<std::string, std::shared_ptr<Profile>>;

/// The whole file.
struct Config {
  /// The name of the active profile; may be empty.
  std::string default_profile{};
  /// The profiles.
  ProfilesConfig profiles;

  /// The default profile: the one `default_profile` names; with no default, the only
  /// profile (null when that entry has none). Fails, as a ConfigError over a
  /// GetProfileError, with "no profile configured" (no profiles), "malformed
  /// configuration: default profile is empty" (several, no default) or the error of
  /// GetProfile.
  quorix::Result<std::shared_ptr<Profile>> GetDefaultProfile() const;
  /// Whether `profiles` has an entry `name`, with or without a profile.
  bool HasProfile(std::string_view name) const;
  /// The profile of entry `name` (null for an entry without one); without such an entry
  /// a bare GetProfileError: `get profile: unknown profile "name"`.
  quorix::Result<std::shared_ptr<Profile>> GetProfile(std::string_view name) const;
};

/// A profile field and its key in the file.
struct ProfileField {
  std::string_view key;
  std::string Profile::*member;
};

/// The fifteen fields by file key, in the order of Profile's fields (the order they are
/// written in).
std::span<const ProfileField> ProfileFields();

/// An empty configuration: no default and no profiles.
Config NewConfig();

/// Decodes the YAML `text` into `config`: a `default` in the text replaces the current
/// one, each profile of the text replaces the entry of its name and gets its name, other
/// entries stay. An empty document changes nothing. On failure `config` is unchanged and
/// the error tells the line ("yaml: line 3: endpoint: cannot decode a sequence into a
/// string") or, for a text that cannot be passed on, the profile and key as CheckWritable
/// does and the line and column of the fault itself, the NUL's escape or the byte that is
/// not UTF-8 (the values of unknown keys are not read, so not judged there; a profile name
/// by that line and column alone). A text that YAML refuses (quorix::yaml::ReadStrictly: an
/// unterminated quote, a key given twice, more than one document, a byte that is not UTF-8
/// in an unknown key's value) or that means what a reader of text would miss (a merge key,
/// a tag that changes what a value reads as) is refused with its line and column ("yaml:
/// line 3, column 19: …").
quorix::Status DecodeConfig(std::string_view text, Config& config);
/// The texts DecodeConfig was handed in this process so far: decoding is most of what a
/// read of a large file costs, and the tests hold a save to decoding only a file that
/// changed since it was read.
size_t ConfigsDecoded();

/// The file text of `config`, laid out as the file comment shows.
std::string EncodeConfig(const Config& config);

/// Whether every text of `config` can be written to the file and read back the same: a
/// NUL byte or text that is not UTF-8 cannot. The error names the profile and key
/// ("profile \"dev\": parent-id: the value holds a NUL byte").
quorix::Status CheckWritable(const Config& config);

/// The log form of a profile: a group of the fifteen keys (never the inline private key),
/// all present even when empty; an empty value for a null profile.
quorix::log::Value ProfileLogValue(const Profile* profile);

}  // namespace vosdk::config

#endif  // QUORIX_VOSDK_CONFIG_CONFIG_H_
