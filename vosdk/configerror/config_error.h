// The error kinds of the configuration.
//
//   ConfigError         "config: <cause>"                 the file or a profile is unusable
//   MissingConfigError  "missing configuration: <cause>"  there is no configuration file
//   GetProfileError     "get profile: <cause>"            no such profile; lists the names
//
// The command line finds them anywhere in an error's chain: a ConfigError or a
// MissingConfigError makes the failure a configuration problem, a GetProfileError a
// profile-selection problem (it then offers AvailableProfiles, sorted, as hints). A
// ConfigError around a GetProfileError counts as a configuration problem.
//
// They sit below the configuration and the sign-in (vosdk/auth), which both return them
// (a bad federation URL is a configuration error), in the configuration's namespace.
#ifndef QUORIX_VOSDK_CONFIGERROR_CONFIG_ERROR_H_
#define QUORIX_VOSDK_CONFIGERROR_CONFIG_ERROR_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace vosdk::config {

struct Profile;

/// The kind of a configuration error.
struct ConfigError : quorix::ErrorKind {};

/// The kind of a missing configuration.
struct MissingConfigError : quorix::ErrorKind {};

/// The kind of a failed profile lookup, with the profile names known at the time.
struct GetProfileError : quorix::ErrorKind {
  /// The names of the profiles, in no defined order.
  std::vector<std::string> available_profiles;
  /// The names, for a caller that shows them.
  const std::vector<std::string>& AvailableProfiles() const { return available_profiles; }
};

/// "config: <cause>", of kind ConfigError, wrapping `cause`.
quorix::Error NewError(quorix::Error cause);

/// "missing configuration: <cause>", of kind MissingConfigError, wrapping `cause`.
quorix::Error NewMissingConfigError(quorix::Error cause);

/// "get profile: <cause>", of kind GetProfileError listing every name of `profiles`.
quorix::Error NewGetProfileError(quorix::Error cause,
                                 const std::map<std::string, std::shared_ptr<Profile>>& profiles);

}  // namespace vosdk::config

#endif  // QUORIX_VOSDK_CONFIGERROR_CONFIG_ERROR_H_
