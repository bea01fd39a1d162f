#include "cli/engine/export_branch.h"

#include <optional>

#include "base/text.h"
#include "cli/aiassistant/assistant_config.h"
#include "cli/core/command_run.h"
#include "cli/globals/global_options.h"
#include "cli/output/output_format.h"
#include "cli/output/terraform/export.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

bool ExportRequested(const io::OutputFormat& format) {
  return format.Kind() == io::kFormatTerraform;
}

std::string ExportId(const pb::Message& request) {
  const pb::FieldDescriptor* id = request.GetDescriptor()->FindFieldByName("id");
  if (id == nullptr || id->cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING || id->is_repeated())
    return "";
  return request.GetReflection()->GetString(request, id);
}

Status ExportResource(const CommandRun& cmd, const Deps& deps, const vosdk::conn::CallContext& ctx,
                      std::string_view export_name, std::string_view id) {
  const GlobalOptions& g = deps.globals;
  terraform::ExportEnvironment env;
  terraform::ProviderSettings& s = env.settings;
  if (deps.sdk_config) {
    s.profile_name = deps.sdk_config->CurrentProfileName();
    s.parent_id = deps.sdk_config->ParentID();
  }
  if (deps.config) {
    if (auto path = deps.config->GetConfigPath(); path) {
      s.config_file = *path;
    } else {
      env.config_path_error = path.error();
    }
  }
  s.no_browser_open = g.no_browser;
  s.client_id = aiassistant::ClientID(deps.env);
  s.timeout = FormatDuration(g.timeout);
  s.auth_timeout = FormatDuration(g.auth_timeout);
  s.per_retry_timeout = FormatDuration(g.per_retry_timeout);
  s.retries = g.retries;
  s.impersonate_service_account_id = g.impersonate_service_account_id;
  s.insecure = g.insecure;
  env.bearer_token = [&deps, &ctx]() -> Result<std::string> {
    auto token = deps.BearerToken(ctx);
    if (!token) return Fail(token.error());
    return token->token;
  };
  env.out = &cmd.OutOrStdout();
  env.err = &cmd.ErrOrStderr();
  env.logger = deps.logger;
  env.cancelled = [&ctx]() { return ctx.Done(); };
  env.vars = deps.env;
  return terraform::GetResource(export_name, id, env);
}

}  // namespace quorix::cli::engine
