// Names of generated commands, flags and help headers, derived from schema names.
//
//   KebabCase("GetByName")              -> "get-by-name"
//   KebabCase("NVLInstanceGroup")       -> "nvl-instance-group"
//   SnakeToKebab("size_gibibytes")      -> "size-gibibytes"
//   SnakeToUpperCamel("disk_encryption") -> "DiskEncryption"
#ifndef QUORIX_CLI_ENGINE_NAMING_H_
#define QUORIX_CLI_ENGINE_NAMING_H_

#include <string>
#include <string_view>

namespace quorix::cli::engine {

/// An upper-camel-case schema name (a method, a service) in lower kebab case: a "-" before
/// every capital that follows a lower-case letter or a digit, and before the last capital
/// of a run of capitals that a lower-case letter follows.
std::string KebabCase(std::string_view camel);

/// A snake-case field name in kebab case: every "_" turned into "-".
std::string SnakeToKebab(std::string_view snake);

/// A field name as flag-name words: split at "_" and where a lower-case letter (or a digit)
/// meets an upper-case one, digits staying with the letters before them, in lower case and
/// joined by "-" ("max_price_v1" -> "max-price-v1", "expiresAt" -> "expires-at").
std::string FieldWords(std::string_view name);

/// A snake-case field or oneof name in upper camel case, as the schema's generated code
/// names it: a word after "_", after a digit or at the start begins with a capital, and an
/// "_" before anything but a lower-case letter stays ("source_image_family" ->
/// "SourceImageFamily", "postgresql_config_16" -> "PostgresqlConfig_16", "max_price_v1" ->
/// "MaxPriceV1", "k8s_field" -> "K8SField").
std::string SnakeToUpperCamel(std::string_view snake);

/// The last part of a full name ("quorix.compute.v1.DiskService" -> "DiskService").
std::string_view ShortName(std::string_view full_name);

/// The resource group of a service: its short name without the "Service" suffix, in
/// kebab case ("quorix.compute.v1.DiskSnapshotService" -> "disk-snapshot").
std::string ResourceGroupName(std::string_view service_full_name);

/// `text` with its first letter in upper case.
std::string UpperFirst(std::string_view text);

/// An enum value's name without its enum's prefix: the enum's name in upper snake case
/// followed by "_" ("State", "STATE_ACTIVE" -> "ACTIVE"; "IPVersion", "IP_VERSION_IPV4" ->
/// "IPV4"). A name without the prefix, or that would be left empty, stays whole.
std::string_view StripEnumPrefix(std::string_view enum_name, std::string_view value_name);

/// `name` with a "-" between every letter and the digit that follows it ("ipv4-private" ->
/// "ipv-4-private", "s3-compatible" -> "s-3-compatible"); `name` itself when it has none.
std::string HyphenBeforeDigits(std::string_view name);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_NAMING_H_
