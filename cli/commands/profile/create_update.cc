#include "cli/commands/profile/create_update.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/excerpt.h"
#include "base/fs/whole_read.h"
#include "base/text.h"
#include "cli/app/config/config.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/common/keyexposure/key_exposure.h"
#include "cli/commands/profile/tenant_project.h"
#include "cli/core/abs_path.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/completion_helpers.h"
#include "cli/globals/run_globals.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "vosdk/auth/service_account.h"
#include "vosdk/config/reader/metadata_probe.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli::profile {
namespace {

using config::Profile;
using Flags = CreateUpdateFlags;
using vosdk::conn::CallContext;

Error InvalidArgument(std::string message) {
  return Error::Of(errors::InvalidArgumentError{}, std::move(message));
}

Error Internal(Error e) { return Error::Of(errors::InternalError{}, std::move(e)); }

std::string Described(std::string_view key) {
  std::string out;
  config::GetProfileFieldsSeq([&](const config::ProfileFieldDescription& d) {
    if (d.key != key) return true;
    out = std::string(d.description);
    return false;
  });
  return out;
}

}  // namespace

void AddCreateUpdateFlags(flags::FlagSet& fs, CreateUpdateFlags& f) {
  fs.StringVar(&f.endpoint, "endpoint", "", Described("endpoint"));
  fs.StringVar(&f.parent_id, "parent-id", "", Described("parent-id"));
  fs.StringVar(&f.tenant_id, "tenant-id", "", Described("tenant-id"));
  fs.BoolVar(&f.skip_auth, "skip-auth", false, "skip cloud authentication");
  fs.StringVar(&f.federation_endpoint, "federation-endpoint", "", Described("federation-endpoint"));
  fs.StringVar(&f.federation_id, "federation-id", "", Described("federation-id"));
  fs.StringVar(&f.service_account_id, "service-account-id", "", Described("service-account-id"));
  fs.StringVar(&f.public_key_id, "public-key-id", "", Described("public-key-id"));
  fs.StringVar(&f.private_key_file, "private-key-file", "",
               "file with a private key for the service account");
  fs.StringVar(&f.private_key_file_path, "private-key-file-path", "",
               Described("private-key-file-path"));
  fs.StringVar(&f.service_account_file, "service-account-file", "",
               "file with the info about the service account (credentials JSON file)");
  fs.StringVar(&f.service_account_file_path, "service-account-file-path", "",
               Described("service-account-credentials-file-path"));
  fs.StringVar(&f.federated_subject_credentials_file_path,
               "federated-subject-credentials-file-path", "",
               Described("federated-subject-credentials-file-path"));
  fs.StringVar(&f.token_file, "token-file", "", Described("token-file"));
  fs.StringVar(&f.token_endpoint, "token-endpoint", "",
               "endpoint with a IAM token for authentication (will be saved and used each time "
               "when needed)");
}

namespace {

void BindFlags(Command& cmd, Flags& f) {
  AddCreateUpdateFlags(cmd.Flags(), f);
  for (const char* name :
       {"private-key-file", "private-key-file-path", "service-account-file",
        "service-account-file-path", "federated-subject-credentials-file-path", "token-file"}) {
    RegisterFileAutocompletion(cmd, name);
  }
}

Status CheckFlags(const Flags& f) {
  if (!f.token_file.empty() &&
      (f.Federation() || f.Key() || f.CredentialsFile() || !f.token_endpoint.empty())) {
    return Fail(InvalidArgument(
        "please use --token-file flag without token-endpoint, federation or service account "
        "specific ones"));
  }
  if (!f.token_endpoint.empty() && (f.Federation() || f.Key() || f.CredentialsFile())) {
    return Fail(InvalidArgument(
        "please use --token-endpoint flag without federation or service account specific ones"));
  }
  if (f.Federation() && (f.Key() || f.CredentialsFile())) {
    return Fail(InvalidArgument(
        "please use flags only for one type of authorization (federation|service account)"));
  }
  if (f.Key() && f.CredentialsFile()) {
    return Fail(InvalidArgument(
        "please use --service-account-file[-path] flag alone, or use the composition of "
        "--service-account-id, --public-key-id, --private-key-file[-path] flags, or "
        "--service-account-id with --federated-subject-credentials-file-path"));
  }
  if (!f.federated_subject_credentials_file_path.empty() && f.PrivateKey()) {
    return Fail(InvalidArgument(
        "please use --federated-subject-credentials-file-path or private key related flags "
        "(private-key-file[-path], public-key-id) when setting up service account"));
  }
  if (f.service_account_id.empty() &&
      (!f.federated_subject_credentials_file_path.empty() || f.PrivateKey())) {
    return Fail(InvalidArgument(
        "please provide --service-account-id flag when using private key related flags "
        "(private-key-file[-path], public-key-id) or --federated-subject-credentials-file-path"));
  }
  return Ok();
}

// The options of a run from the parsed flags and the positional arguments.
CreateUpdateOptions OptionsOf(const Flags& f, Args args, bool update) {
  CreateUpdateOptions options{.flags = f, .name = {}, .update = update};
  if (args.size() == 1) options.name = args[0];
  return options;
}

Result<std::string> Prompt(const RunIO& io, std::string_view label, std::string_view initial,
                           Prompter::Validator validate = nullptr) {
  return io.prompter->Text(label, initial, std::move(validate));
}

Result<std::string> ChooseProfile(const RunIO& io, const vosdk::config::Config& cfg) {
  std::vector<std::string> names;
  for (const auto& [name, profile] : cfg.profiles) names.push_back(name);
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    return Fail(vosdk::config::NewError(
        vosdk::config::NewGetProfileError(Error("no profiles found"), cfg.profiles)));
  }
  auto chosen = io.prompter->Select("Which profile you want to update", names);
  if (!chosen) return Fail(chosen.error());
  return names[*chosen];
}

Result<std::string> InputProfileName(const RunIO& io, const vosdk::config::Config& cfg) {
  return Prompt(io, "Profile name", "", [&cfg](std::string_view text) -> Status {
    if (text.empty()) return Fail(Error("the name must contain at least one character"));
    if (text.find(' ') != std::string_view::npos)
      return Fail(Error("the name must not have spaces"));
    if (cfg.HasProfile(text)) return Fail(Error("profile already exists"));
    return Ok();
  });
}

Status ChooseAuthType(const RunIO& io, Profile& profile) {
  const std::vector<std::string> types = {std::string(vosdk::config::kAuthTypeFederation),
                                          std::string(vosdk::config::kAuthTypeServiceAccount)};
  auto chosen = io.prompter->Select("Select authorization type", types);
  if (!chosen) return Fail(chosen.error());
  profile.auth_type = types[*chosen];
  return Ok();
}

Status Ask(const RunIO& io, std::string_view label, std::string& field, std::string initial) {
  auto answer = Prompt(io, label, initial);
  if (!answer) return Fail(answer.error());
  field = *answer;
  return Ok();
}

Status ReadPrivateKey(std::string_view path, Profile& profile) {
  auto abs = GetAbsolutePath(path);
  if (!abs) return Fail(abs.error());
  auto content = quorix::fs::ReadWholeFile(*abs, quorix::fs::kCredentialsFile);
  if (!content) return Fail(content.error());
  profile.private_key = std::move(*content);
  return Ok();
}

Status StoreAbsolute(std::string_view path, std::string& field) {
  auto abs = GetAbsolutePath(path);
  if (!abs) return Fail(abs.error());
  field = std::move(*abs);
  return Ok();
}

// Steps 5 to 7 of the run: the fields that flags and prompts give.
Status FillProfile(const RunIO& io, const Flags& f, const GlobalOptions& g, Profile& profile,
                   bool& interactive) {
  if (!f.endpoint.empty()) {
    profile.endpoint = f.endpoint;
  } else {
    interactive = true;
    const std::string initial = !profile.endpoint.empty()
                                    ? profile.endpoint
                                    : std::string(vosdk::config::reader::DefaultAPIEndpoint());
    if (Status s = Ask(io, "Set api endpoint", profile.endpoint, initial); !s) return s;
  }

  if (!f.token_file.empty()) {
    if (Status s = StoreAbsolute(f.token_file, profile.token_file); !s) return s;
  } else if (!f.token_endpoint.empty()) {
    profile.token_endpoint = f.token_endpoint;
  } else {
    if (profile.auth_type.empty()) {
      if (f.Federation()) {
        profile.auth_type = std::string(vosdk::config::kAuthTypeFederation);
      } else if (f.Key() || f.CredentialsFile()) {
        profile.auth_type = std::string(vosdk::config::kAuthTypeServiceAccount);
      } else {
        interactive = true;
        if (Status s = ChooseAuthType(io, profile); !s) return s;
      }
    }
    if (profile.auth_type == vosdk::config::kAuthTypeFederation) {
      if (!f.federation_endpoint.empty()) {
        profile.federation_endpoint = f.federation_endpoint;
      } else {
        interactive = true;
        const std::string initial = !profile.federation_endpoint.empty()
                                        ? profile.federation_endpoint
                                        : std::string(kDefaultFederationEndpoint);
        if (Status s = Ask(io, "Set federation endpoint", profile.federation_endpoint, initial);
            !s) {
          return s;
        }
      }
      if (!f.federation_id.empty()) profile.federation_id = f.federation_id;
    } else if (profile.auth_type == vosdk::config::kAuthTypeServiceAccount) {
      if (f.CredentialsFile()) {
        if (!f.service_account_file.empty()) {
          auto abs = GetAbsolutePath(f.service_account_file);
          if (!abs) return Fail(abs.error());
          auto creds = vosdk::auth::ServiceAccountCredentialsFileParser(*abs).SubjectCredentials();
          if (!creds) return Fail(creds.error());
          profile.private_key = creds->private_key;
          profile.service_account_id = creds->subject;
          profile.public_key_id = creds->key_id;
        } else {
          if (Status s = StoreAbsolute(f.service_account_file_path,
                                       profile.service_account_credentials_file_path);
              !s) {
            return s;
          }
        }
      } else {
        if (!f.service_account_id.empty()) {
          profile.service_account_id = f.service_account_id;
        } else {
          interactive = true;
          if (Status s = Ask(io, "Set service account ID", profile.service_account_id,
                             profile.service_account_id);
              !s) {
            return s;
          }
        }
        if (!f.federated_subject_credentials_file_path.empty()) {
          if (Status s = StoreAbsolute(f.federated_subject_credentials_file_path,
                                       profile.federated_subject_credentials_file_path);
              !s) {
            return s;
          }
        } else {
          if (!f.public_key_id.empty()) {
            profile.public_key_id = f.public_key_id;
          } else {
            interactive = true;
            if (Status s =
                    Ask(io, "Set public key ID", profile.public_key_id, profile.public_key_id);
                !s) {
              return s;
            }
          }
          if (!f.private_key_file.empty()) {
            if (Status s = ReadPrivateKey(f.private_key_file, profile); !s) return s;
          } else if (!f.private_key_file_path.empty()) {
            if (Status s = StoreAbsolute(f.private_key_file_path, profile.private_key_file_path);
                !s) {
              return s;
            }
          } else {
            interactive = true;
            auto path = Prompt(io,
                               "Set path to PEM encoded private key (file can be removed "
                               "afterwards)",
                               "");
            if (!path) return Fail(path.error());
            if (Status s = ReadPrivateKey(*path, profile); !s) return s;
          }
        }
      }
    }
  }

  if (!f.parent_id.empty()) profile.parent_id = f.parent_id;
  if (!f.tenant_id.empty()) profile.tenant_id = f.tenant_id;
  if (!g.impersonate_service_account_id.empty()) {
    profile.impersonate_service_account_id = g.impersonate_service_account_id;
  }
  return Ok();
}

// Step 9: sign in with the new settings and choose the tenant and project.
Status Authenticate(const CreateUpdateDeps& run, const Flags& f, const GlobalOptions& g,
                    bool update, const std::shared_ptr<vosdk::config::Config>& cfg,
                    Profile& profile, bool interactive) {
  const CallContext& ctx = run.ctx;
  std::shared_ptr<Deps> deps;
  if (profile.token_file.empty() || interactive) {
    // A reader over the edited model, which selects the profile as it is now.
    std::shared_ptr<config::ConfigReader> dup =
        config::NewReader(ReaderFlagsOf(g), run.logger, cfg);
    if (Status s = config::Load(*dup, ctx); !s) return s;
    Deps base;
    base.env = run.io.env;
    base.config = dup;
    base.logger = run.logger;
    base.writer = run.io.err;
    base.styling = run.styling;
    auto built = NewDepsWithBase(ctx, &base, g);
    if (!built) return Fail(built.error());
    deps = *built;
  }
  if (profile.token_file.empty()) {
    auto tokener = deps->sdk_config->GetCredentials(ctx);
    if (!tokener) return Fail(tokener.error());
    if (*tokener == nullptr) return Fail(Internal(Error("no credentials for the profile")));
    if (auto token = (*tokener)->BearerToken(ctx); !token) return Fail(token.error());
  }
  if (interactive) return run.choose_tenant_and_project(deps->sdk, update, profile);
  if (update) {
    if (f.tenant_id.empty()) {
      auto id = run.io.prompter->Input("Set Tenant ID", profile.tenant_id);
      if (!id) return Fail(Internal(id.error()));
      profile.tenant_id = *id;
    }
    if (f.parent_id.empty()) {
      auto id = run.io.prompter->Input("Set Parent ID", profile.parent_id);
      if (!id) return Fail(Internal(id.error()));
      profile.parent_id = *id;
    }
  }
  return Ok();
}

}  // namespace

Status RunCreateOrUpdate(const CreateUpdateOptions& options, const CreateUpdateDeps& deps) {
  const Flags& f = options.flags;
  const bool update = options.update;
  GlobalOptions g = deps.globals;
  // Two names would leave one of them unused, whichever was taken.
  if (!g.profile.empty() && options.name && *options.name != g.profile) {
    return Fail(errors::NewInvalidArgumentError(
        Error("profile names from positional argument and from --profile are different: " +
              QuotedName(*options.name) + " and " + QuotedName(g.profile))));
  }
  if (g.profile.empty() && options.name) {
    g.profile = *options.name;
    deps.select_profile(g.profile);
  }

  const CallContext& ctx = deps.ctx;
  std::shared_ptr<config::ConfigReader> reader = config::NewReader(ReaderFlagsOf(g), deps.logger);
  if (Status loaded = config::Load(*reader, ctx); !loaded) {
    const Error& e = loaded.error();
    const bool missing = e.Is<vosdk::config::MissingConfigError>();
    // The profile about to be created is not in the file yet: that lookup may fail.
    const bool tolerated = (missing && !update) || e.Is<vosdk::config::GetProfileError>();
    if (!tolerated || (missing && update)) return Fail(e);
  }
  config::NoteConfigLoaded(*reader, deps.logger, *deps.io.err);
  const std::shared_ptr<vosdk::config::Config> cfg = reader->GetConfig();
  const vosdk::config::Config loaded = config::Snapshot(*cfg);

  bool interactive = false;
  std::string name = g.profile;
  if (name.empty()) {
    auto asked = update ? ChooseProfile(deps.io, *cfg) : InputProfileName(deps.io, *cfg);
    if (!asked) return Fail(asked.error());
    name = *asked;
    interactive = true;
  }

  const bool exists = cfg->HasProfile(name);
  if (!update && exists) {
    return Fail(InvalidArgument("profile " + Quote(name) +
                                " is already exists. Use `profile update " + name + "` instead"));
  }
  if (update && !exists) return Fail(InvalidArgument("profile " + Quote(name) + " does not exist"));

  std::shared_ptr<Profile> profile;
  if (exists) {
    auto found = cfg->GetProfile(name);
    if (!found) return Fail(found.error());
    profile = *found;
  }
  if (profile == nullptr) {
    profile = std::make_shared<Profile>();
    profile->name = name;
  }

  if (Status s = FillProfile(deps.io, f, g, *profile, interactive); !s) return s;

  cfg->profiles[name] = profile;
  if (Status s = config::SetDefaultProfile(*cfg, name); !s) return s;

  if (!f.skip_auth) {
    if (Status s = Authenticate(deps, f, g, update, cfg, *profile, interactive); !s) return s;
  }

  if (Status s = config::SaveChanges(*reader, loaded); !s) return s;
  if (!profile->private_key.empty())
    custom::WarnIfKeyFileExposed(*deps.io.err, deps.styling, config::ConfigPath(*reader));
  (void)io::WriterPrintln(*deps.io.out, "profile " + Quote(name) + " configured and activated");
  return Ok();
}

Result<CreateUpdateOptions> ParseCreateUpdateOptions(std::span<const std::string> argv,
                                                     bool update) {
  // The flags are bound to these; the result is a copy.
  auto f = std::make_unique<Flags>();
  flags::FlagSet fs(update ? "update" : "create");
  AddCreateUpdateFlags(fs, *f);
  if (Status s = fs.Parse(argv); !s) return Fail(std::move(s).error());
  if (Status s = CheckFlags(*f); !s) return Fail(std::move(s).error());
  return OptionsOf(*f, fs.Args(), update);
}

std::unique_ptr<Command> GenerateCreateOrUpdateCommand(Text use, Text short_help, bool update) {
  auto cmd = std::make_unique<Command>(std::move(use));
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v2.ProjectService quorix.iam.v2.TenantService");
  cmd->SetShort(std::move(short_help));
  cmd->SetArgsValidator(MaximumNArgs(1));
  auto f = std::make_shared<Flags>();
  cmd->AddFlagsBuilder([f](Command& c) { BindFlags(c, *f); });
  cmd->SetPreRun([f](CommandRun&, Args) { return CheckFlags(*f); });
  cmd->SetRun(RunWithDeps(
      [f, update](CommandRun& c, Args args, const Deps& deps) {
        return RunCreateOrUpdate(
            OptionsOf(*f, args, update),
            {.ctx = RunCallContext(c.GetContext()),
             .io = CommandIO(c),
             .globals = deps.globals,
             .logger = deps.logger,
             .styling = deps.styling,
             .select_profile = [&c](std::string name) { SelectProfile(c, std::move(name)); },
             .choose_tenant_and_project =
                 [&c](const std::shared_ptr<vosdk::SDK>& sdk, bool for_update, Profile& profile) {
                   return ChooseTenantAndProject(c, sdk, for_update, profile);
                 }});
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

}  // namespace quorix::cli::profile
