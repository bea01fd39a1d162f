#include "cli/commands/de8v/exec_credential.h"

#include <chrono>
#include <ostream>

#include "base/json_string.h"
#include "base/text.h"
#include "base/yaml/scalar.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/output/output_format.h"
#include "cli/output/yaml_writer.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::de8v {
namespace {

bool HasExpiry(const vosdk::auth::BearerToken& t) {
  return t.expires_at.time_since_epoch().count() != 0;
}

Timestamp Expiry(const vosdk::auth::BearerToken& t) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(t.expires_at);
}

}  // namespace

std::string ExecCredentialJSON(const vosdk::auth::BearerToken& token) {
  const JsonQuoting html{.html_safe = true};
  std::string out = R"({"kind":"ExecCredential","apiVersion":)";
  AppendJsonString(out, "client.authentication.k8s.io/v1beta1", html);
  out += R"(,"spec":{"interactive":false},"status":{"expirationTimestamp":)";
  if (HasExpiry(token)) {
    AppendJsonString(out, FormatRFC3339(Expiry(token)), html);
  } else {
    out += "null";
  }
  if (!token.token.empty()) {
    out += R"(,"token":)";
    AppendJsonString(out, token.token, html);
  }
  out += "}}\n";
  return out;
}

std::string ExecCredentialYAML(const vosdk::auth::BearerToken& token) {
  const std::string expiry = HasExpiry(token) ? FormatRFC3339(Expiry(token), TimePrecision::kNano)
                                              : std::string("0001-01-01T00:00:00Z");
  std::string out;
  // A document for programs, written by the rule of the files programs read.
  io::YamlWriter w(&out, 4, kConfigFileYaml);
  w.BeginObject(2);
  w.Key("typemeta");
  w.BeginObject(2);
  w.Key("kind");
  w.String("ExecCredential");
  w.Key("apiversion");
  w.String("client.authentication.k8s.io/v1beta1");
  w.EndObject();
  w.Key("spec");
  w.BeginObject(2);
  w.Key("cluster");
  w.Null();
  w.Key("interactive");
  w.Bool(false);
  w.EndObject();
  w.Key("status");
  w.BeginObject(4);
  w.Key("expirationtimestamp");
  w.String(expiry);
  w.Key("token");
  w.String(token.token);
  w.Key("clientcertificatedata");
  w.String("");
  w.Key("clientkeydata");
  w.String("");
  w.EndObject();
  w.EndObject();
  return out;
}

Status RunGetToken(const GetTokenDeps& deps) {
  const bool json = deps.format == io::kFormatJSON;
  if (!json && deps.format != io::kFormatYAML) {
    if (io::OutputFormat::IsKnown(deps.format)) {
      return Fail(errors::NewInvalidArgumentError(Error(deps.format + " format is not supported")));
    }
    return Fail(errors::NewInvalidArgumentError(Error("unknown format: " + deps.format)));
  }
  auto token = deps.token();
  if (!token) return Fail(token.error());
  *deps.io.out << (json ? ExecCredentialJSON(*token) : ExecCredentialYAML(*token));
  deps.io.out->flush();
  if (!*deps.io.out) return Fail(errors::NewInternalError(Error("write the exec credential")));
  return Ok();
}

std::unique_ptr<Command> GetTokenCommand() {
  auto cmd = std::make_unique<Command>("get-token");
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetShort("get token for kubectl");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps& deps) -> Status {
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    return RunGetToken({.format = deps.globals.format->Kind(),
                        .token = [&] { return deps.BearerToken(ctx); },
                        .io = CommandIO(c)});
  }));
  return cmd;
}

}  // namespace quorix::cli::de8v
