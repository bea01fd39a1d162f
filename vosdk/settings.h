// What New gathers from its options (private to the SDK's own files).
#ifndef QUORIX_VOSDK_SETTINGS_H_
#define QUORIX_VOSDK_SETTINGS_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/bearer_token.h"
#include "vosdk/config/reader/config_interface.h"
#include "vosdk/conn/dial_option.h"
#include "vosdk/conn/proxy.h"
#include "vosdk/conn/resolver.h"
#include "vosdk/conn/retry.h"
#include "vosdk/credentials.h"
#include "vosdk/init_hook.h"
#include "vosdk/logging_interceptor.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::internal {

struct Settings {
  std::chrono::nanoseconds timeout = std::chrono::seconds(60);
  std::chrono::nanoseconds auth_timeout = std::chrono::seconds(900);
  std::shared_ptr<config::reader::ConfigInterface> reader;
  conn::RetryOptions retry;
  std::string user_agent_prefix;
  quorix::log::Logger logger;
  bool logger_given = false;
  std::vector<std::shared_ptr<const conn::Resolver>> resolvers;
  conn::DialOptions dial;
  // The SDK's own environment unless its caller hands the rule of its run.
  conn::ProxyRule proxy = conn::ProxyRule(processenv::Variables());
  std::shared_ptr<const Credentials> credentials;
  LoggingOptions logging;
  std::vector<std::shared_ptr<const auth::Option>> auth_options;
  std::optional<std::string> domain;
  std::vector<std::pair<std::string, std::string>> address_templates;
  bool without_keepalive = false;
  std::vector<InitHook> inits;
  bool explicit_init = false;
  std::string parent_id;
  std::string tenant_id;
  bool no_parent_id = false;
};

}  // namespace vosdk::internal

#endif  // QUORIX_VOSDK_SETTINGS_H_
