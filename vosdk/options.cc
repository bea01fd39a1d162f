#include "vosdk/options.h"

#include "vosdk/settings.h"

namespace vosdk {

using internal::Settings;
using quorix::Status;

Option WithTimeout(std::chrono::nanoseconds timeout) {
  return Option([timeout](Settings& s) -> Status {
    if (timeout == std::chrono::nanoseconds::zero()) return quorix::Fail("zero timeout provided");
    if (timeout < std::chrono::nanoseconds::zero()) {
      return quorix::Fail("negative timeout provided");
    }
    s.timeout = timeout;
    return quorix::Ok();
  });
}

Option WithAuthTimeout(std::chrono::nanoseconds timeout) {
  return Option([timeout](Settings& s) -> Status {
    if (timeout == std::chrono::nanoseconds::zero()) {
      return quorix::Fail("zero auth timeout provided");
    }
    if (timeout < std::chrono::nanoseconds::zero()) {
      return quorix::Fail("negative auth timeout provided");
    }
    s.auth_timeout = timeout;
    return quorix::Ok();
  });
}

Option WithConfigReader(std::shared_ptr<config::reader::ConfigInterface> reader) {
  return Option([reader = std::move(reader)](Settings& s) {
    s.reader = reader;
    return quorix::Ok();
  });
}

Option WithRetryOptions(conn::RetryOptions options) {
  return Option([options = std::move(options)](Settings& s) {
    s.retry.insert(s.retry.end(), options.begin(), options.end());
    return quorix::Ok();
  });
}

Option WithUserAgentPrefix(std::string prefix) {
  return Option([prefix = std::move(prefix)](Settings& s) {
    s.user_agent_prefix = prefix;
    return quorix::Ok();
  });
}

Option WithLogger(quorix::log::Logger logger) {
  return Option([logger = std::move(logger)](Settings& s) {
    s.logger = logger;
    s.logger_given = true;
    return quorix::Ok();
  });
}

Option WithLoggerHandler(std::shared_ptr<quorix::log::Handler> handler) {
  return WithLogger(quorix::log::Logger(std::move(handler)));
}

Option WithResolvers(std::vector<std::shared_ptr<const conn::Resolver>> resolvers) {
  return Option([resolvers = std::move(resolvers)](Settings& s) {
    s.resolvers.insert(s.resolvers.end(), resolvers.begin(), resolvers.end());
    return quorix::Ok();
  });
}

Option WithProxyRule(conn::ProxyRule proxy) {
  return Option([proxy = std::move(proxy)](Settings& s) {
    s.proxy = proxy;
    return quorix::Ok();
  });
}

Option WithDialOptions(conn::DialOptions options) {
  return Option([options = std::move(options)](Settings& s) {
    s.dial.insert(s.dial.end(), options.begin(), options.end());
    return quorix::Ok();
  });
}

Option WithCredentials(std::shared_ptr<const Credentials> credentials) {
  return Option([credentials = std::move(credentials)](Settings& s) {
    s.credentials = credentials;
    return quorix::Ok();
  });
}

Option WithLoggingOptions(LoggingOptions options) {
  return Option([options = std::move(options)](Settings& s) {
    s.logging.insert(s.logging.end(), options.begin(), options.end());
    return quorix::Ok();
  });
}

Option WithAuthOptions(std::vector<std::shared_ptr<const auth::Option>> options) {
  return Option([options = std::move(options)](Settings& s) {
    s.auth_options.insert(s.auth_options.end(), options.begin(), options.end());
    return quorix::Ok();
  });
}

Option WithDomain(std::string domain) {
  return Option([domain = std::move(domain)](Settings& s) -> Status {
    if (domain.empty()) return quorix::Fail("empty domain provided");
    s.domain = domain;
    return quorix::Ok();
  });
}

Option WithAddressTemplate(std::string find, std::string replace) {
  return Option([find = std::move(find), replace = std::move(replace)](Settings& s) {
    for (auto& [f, r] : s.address_templates) {
      if (f == find) {
        r = replace;
        return quorix::Ok();
      }
    }
    s.address_templates.emplace_back(find, replace);
    return quorix::Ok();
  });
}

Option WithoutKeepalive() {
  return Option([](Settings& s) {
    s.without_keepalive = true;
    return quorix::Ok();
  });
}

Option WithInit(InitHook hook) {
  return Option([hook = std::move(hook)](Settings& s) {
    s.inits.push_back(hook);
    return quorix::Ok();
  });
}

Option WithExplicitInit(bool explicit_init) {
  return Option([explicit_init](Settings& s) {
    s.explicit_init = explicit_init;
    return quorix::Ok();
  });
}

Option WithParentID(std::string parent_id) {
  return Option([parent_id = std::move(parent_id)](Settings& s) {
    s.parent_id = parent_id;
    s.no_parent_id = false;
    return quorix::Ok();
  });
}

Option WithTenantID(std::string tenant_id) {
  return Option([tenant_id = std::move(tenant_id)](Settings& s) {
    s.tenant_id = tenant_id;
    return quorix::Ok();
  });
}

Option WithNoParentID(bool no_parent_id) {
  return Option([no_parent_id](Settings& s) {
    s.no_parent_id = no_parent_id;
    return quorix::Ok();
  });
}

}  // namespace vosdk
