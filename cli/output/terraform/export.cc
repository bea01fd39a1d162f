#include "cli/output/terraform/export.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/fs/whole_read.h"
#include "base/net/write_all.h"
#include "base/text.h"
#include "cli/output/terraform/hcl_text.h"

namespace quorix::cli::terraform {
namespace {

constexpr std::string_view kTokenVariable = "QUORIX_IAM_TOKEN";
constexpr std::string_view kAutomationVariable = "TF_IN_AUTOMATION";

std::string Reason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

// Removes the workspace with everything in it when the export ends, whichever way.
class Workspace {
 public:
  Workspace(std::string path, const log::Logger& logger)
      : path_(std::move(path)), logger_(logger) {}
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) {
      logger_.Warn("failed to remove terraform temp directory",
                   {{"path", path_}, {"error", error.message()}});
    }
  }
  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
  const log::Logger& logger_;
};

Result<std::string> MakeWorkspace(const Environment& vars) {
  std::string pattern = vars.Value("TMPDIR");
  if (pattern.empty()) pattern = "/tmp";
  if (pattern.back() != '/') pattern.push_back('/');
  pattern += "quorix-terraform-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return Fail(Reason(errno));  // mode 0700
  return std::string(buffer.data());
}

// Writes a new file that only the user can read.
Status WritePrivateFile(const std::string& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Fail(fmt::format("open {}: {}", path, Reason(errno)));
  if (const int error = quorix::net::WriteAll(fd, contents); error != 0) {
    ::close(fd);
    return Fail(fmt::format("write {}: {}", path, Reason(error)));
  }
  if (::close(fd) != 0) return Fail(fmt::format("close {}: {}", path, Reason(errno)));
  return Ok();
}

// The run's environment with the two variables set here in place of inherited ones.
Environment ChildEnvironment(const Environment& run, const std::string& token) {
  return run.With(std::string(kAutomationVariable), "1").With(std::string(kTokenVariable), token);
}

struct Run {
  std::vector<std::string> args;
  bool capture;
  std::vector<int> accepted;
};

}  // namespace

std::string ResourceTypeName(std::string_view name) {
  if (name.starts_with("quorix_")) return std::string(name);
  return "quorix_" + std::string(name);
}

Status GetResource(std::string_view type_name, std::string_view id, const ExportEnvironment& env) {
  if (type_name.empty()) return Fail("service terraform name is empty");
  if (id.empty()) return Fail("service id is empty");
  const std::string type = ResourceTypeName(type_name);
  // The type stands unquoted in the import block.
  if (!IsResourceTypeName(type))
    return Fail(fmt::format("invalid terraform resource type {}", Quote(type)));

  const log::Logger logger =
      env.logger.With({{"resource", type}, {"resource_id", std::string(id)}});
  logger.Info("starting terraform get resource flow");
  if (env.config_path_error) {
    logger.Debug("failed to resolve config path for terraform provider",
                 {{"error", *env.config_path_error}});
  }

  if (!env.bearer_token) return Fail("obtain IAM token: no token source");
  auto token = env.bearer_token();
  if (!token) return Fail(Error::Wrap("obtain IAM token", token.error()));
  if (token->empty()) return Fail("received empty IAM token");

  std::string program = env.vars.Value("TERRAFORM_BIN");
  if (program.empty()) program = "terraform";

  auto created = MakeWorkspace(env.vars);
  if (!created) return Fail(Error::Wrap("create temp dir", created.error()));
  const Workspace workspace(*created, logger);
  logger.Debug("created temporary terraform workspace", {{"directory", workspace.path()}});

  const std::string main_tf = workspace.File("main.tf");
  if (Status s = WritePrivateFile(main_tf, ProviderConfig(env.settings)); !s) {
    return Fail(Error::Wrap("write terraform provider config", s.error()));
  }
  logger.Debug("wrote terraform provider configuration", {{"path", main_tf}});
  const Environment child_env = ChildEnvironment(env.vars, *token);
  // The token's variable is in no log.
  logger.Debug("prepared terraform environment variables",
               {{"env_overrides", fmt::format("[{}=1]", kAutomationVariable)}});

  std::ostream* err = env.err != nullptr ? env.err : &std::cerr;
  const auto run = [&](const Run& r) -> Result<std::string> {
    ChildOptions options;
    options.argv = {program};
    options.argv.insert(options.argv.end(), r.args.begin(), r.args.end());
    options.env = child_env;
    options.dir = workspace.path();
    options.stdin_from = ChildInput::kNull;
    options.stdout_to = ChildOutput::kRead;
    options.stderr_to = ChildOutput::kRead;
    std::string output;
    if (r.capture) {
      options.on_stdout = AppendChunksTo(output);
    } else if (env.logger.Enabled(log::Level::kDebug)) {
      options.on_stdout = WriteChunksTo(*err);
    }
    options.on_stderr = WriteChunksTo(*err);
    options.signals = ChildSignals::kAll;
    options.cancelled = env.cancelled;
    std::string joined;
    for (const std::string& a : r.args) joined += (joined.empty() ? "" : " ") + a;
    const auto failed = [&](Error cause) {
      return Fail(
          Error::WithCause(fmt::format("{} {}: {}", program, joined, cause.Message()), cause));
    };
    auto result = RunChild(options);
    err->flush();
    if (!result) return failed(result.error());
    // Ended by a signal, or by a status the step does not accept.
    if (!result->exit_status ||
        std::find(r.accepted.begin(), r.accepted.end(), *result->exit_status) == r.accepted.end()) {
      return failed(Error(result->Text()));
    }
    return output;
  };

  logger.Info("initializing terraform workspace", {{"directory", workspace.path()}});
  if (auto init = run(Run{{"init", "-input=false", "-no-color"}, false, {0}}); !init)
    return Fail(init.error());
  logger.Info("retrieving provider schema", {{"directory", workspace.path()}});
  auto schema_text = run(Run{{"providers", "schema", "-json"}, true, {0}});
  if (!schema_text) return Fail(schema_text.error());

  const nlohmann::json schema = nlohmann::json::parse(*schema_text, nullptr, false);
  if (schema.is_discarded() || !schema.is_object()) {
    return Fail(Error::Wrap("parse terraform provider schema", Error("not a JSON object")));
  }
  bool available = false;
  if (auto providers = schema.find("provider_schemas");
      providers != schema.end() && !providers->is_null()) {
    if (!providers->is_object()) {
      return Fail(Error::Wrap("parse terraform provider schema",
                              Error("provider_schemas is not an object")));
    }
    for (const auto& [address, provider] : providers->items()) {
      if (provider.is_null()) continue;
      if (!provider.is_object()) {
        return Fail(Error::Wrap("parse terraform provider schema",
                                Error(fmt::format("provider {} is not an object", address))));
      }
      std::vector<std::string> resources;
      auto schemas = provider.find("resource_schemas");
      if (schemas != provider.end() && schemas->is_object()) {
        for (const auto& [name, _] : schemas->items()) resources.push_back(name);
      }
      std::sort(resources.begin(), resources.end());
      logger.Debug(
          "terraform provider schema retrieved",
          {{"provider", address}, {"resources", fmt::format("[{}]", fmt::join(resources, " "))}});
      if (std::binary_search(resources.begin(), resources.end(), type)) {
        available = true;
        break;
      }
    }
  }
  if (!available) {
    logger.Warn("resource not available in provider schema, is your CLI version up to date?");
    return Fail(fmt::format("resource {} is not available in the installed provider", Quote(type)));
  }
  logger.Info("resource is available in provider schema");

  const std::string imports_tf = workspace.File("imports.tf");
  if (Status s = WritePrivateFile(imports_tf, ImportConfig(type, id)); !s) {
    return Fail(Error::Wrap("write terraform import config", s.error()));
  }
  logger.Debug("wrote terraform import block", {{"path", imports_tf}});

  logger.Info("running terraform plan to generate configuration",
              {{"directory", workspace.path()}});
  if (auto plan =
          run(Run{{"plan", "-generate-config-out=generated.tf", "-input=false", "-no-color"},
                  false,
                  {0, 2}});
      !plan) {
    return Fail(plan.error());
  }

  const std::string generated_tf = workspace.File("generated.tf");
  Result<std::string> read =
      quorix::fs::ReadWholeFile(generated_tf, quorix::fs::kGeneratedDocument);
  if (!read) return Fail(Error::Wrap("read generated terraform config", read.error()));
  const std::string generated = std::move(*read);
  if (generated.empty()) {
    return Fail(fmt::format("terraform did not generate any configuration for {}", Quote(type)));
  }
  logger.Info("terraform configuration generated",
              {{"output_path", generated_tf}, {"bytes", generated.size()}});

  const size_t block = generated.find(fmt::format("resource \"{}\"", type));
  if (block == std::string::npos) {
    return Fail(fmt::format("generated configuration does not contain resource {}", Quote(type)));
  }
  std::ostream& out = env.out != nullptr ? *env.out : std::cout;
  out << fmt::format(
      "# Generated using Terraform import from {}\n# May require modifications or addition of "
      "input-only and "
      "sensitive fields\n",
      Quote(id));
  if (!out) return Fail(Error::Wrap("write header to output", Error("write failed")));
  const std::string_view text = std::string_view(generated).substr(block);
  out << text;
  if (!out) return Fail(Error::Wrap("write terraform config to output", Error("write failed")));
  if (!text.ends_with('\n')) {
    out << '\n';
    if (!out) return Fail(Error::Wrap("flush newline to output", Error("write failed")));
  }
  out.flush();
  return Ok();
}

}  // namespace quorix::cli::terraform
