#include "vosdk/configerror/config_error.h"

namespace vosdk::config {

using quorix::Error;

Error NewError(Error cause) {
  return Error::Of(ConfigError{}, Error::Wrap("config", std::move(cause)));
}

Error NewMissingConfigError(Error cause) {
  return Error::Of(MissingConfigError{}, Error::Wrap("missing configuration", std::move(cause)));
}

Error NewGetProfileError(Error cause,
                         const std::map<std::string, std::shared_ptr<Profile>>& profiles) {
  GetProfileError kind;
  kind.available_profiles.reserve(profiles.size());
  for (const auto& [name, profile] : profiles) kind.available_profiles.push_back(name);
  return Error::Of(std::move(kind), Error::Wrap("get profile", std::move(cause)));
}

}  // namespace vosdk::config
