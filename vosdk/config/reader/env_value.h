// The SDK's defaults that are documented as read from the process environment (the
// profile's overrides, the credentials' variables): a variable's value without the blanks
// around it, or as it is set for a value with a trimming of its own (the token's,
// auth::TrimToken). The SDK is a library its callers use without the program's entry, so it
// reads the environment itself; the program's own code takes it from a run's RunIO.
#ifndef QUORIX_VOSDK_CONFIG_READER_ENV_VALUE_H_
#define QUORIX_VOSDK_CONFIG_READER_ENV_VALUE_H_

#include <string>
#include <string_view>

namespace vosdk::config::reader {

/// The variable `name` with leading and trailing blanks removed; empty when it is unset.
std::string TrimmedEnvValue(std::string_view name);

/// The variable `name` as it is set; empty when it is unset.
std::string EnvValue(std::string_view name);

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_ENV_VALUE_H_
