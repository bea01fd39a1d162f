#include "cli/app/config/config.h"

#include <ostream>
#include <utility>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/app/config/loader.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/config/reader/default_source_factories.h"
#include "vosdk/config/reader/metadata_probe.h"
#include "vosdk/config/reader/options.h"
#include "vosdk/configerror/config_error.h"

namespace quorix::cli::config {
namespace {

namespace reader = vosdk::config::reader;
using vosdk::conn::CallContext;

Error InvalidArgument(std::string message) {
  return Error::Of(errors::InvalidArgumentError{}, std::move(message));
}

Error Internal(Error cause) { return Error::Of(errors::InternalError{}, std::move(cause)); }

const vosdk::config::ProfileField* FindField(std::string_view key) {
  for (const vosdk::config::ProfileField& f : vosdk::config::ProfileFields()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

const Profile& OrEmpty(const std::shared_ptr<Profile>& profile) {
  static const Profile empty;
  return profile ? *profile : empty;
}

// Applies to `onto` what changed from `before` to `after`: the default, profiles added
// (whole) or removed, and each key changed in a profile both have. A profile of `onto` is
// copied before it changes: it may be shared with `before`. The two maps are walked side
// by side, in the order they share.
void ApplyChanges(const vosdk::config::Config& before, const vosdk::config::Config& after,
                  vosdk::config::Config& onto) {
  if (after.default_profile != before.default_profile) {
    onto.default_profile = after.default_profile;
  }
  auto was = before.profiles.begin();
  for (const auto& [name, profile] : after.profiles) {
    for (; was != before.profiles.end() && was->first < name; ++was) {
      onto.profiles.erase(was->first);
    }
    const bool added = was == before.profiles.end() || was->first != name;
    const std::shared_ptr<Profile>* had = added ? nullptr : &(was++)->second;
    auto now = onto.profiles.find(name);
    // A profile another run removed comes back only when this one changed it.
    if (added || (now == onto.profiles.end() && OrEmpty(profile) != OrEmpty(*had))) {
      onto.profiles[name] = profile ? std::make_shared<Profile>(*profile) : nullptr;
      continue;
    }
    if (now == onto.profiles.end()) continue;
    bool copied = false;
    const Profile& is = OrEmpty(profile);
    const Profile& was_then = OrEmpty(*had);
    for (const vosdk::config::ProfileField& f : vosdk::config::ProfileFields()) {
      const std::string& value = is.*f.member;
      if (value == was_then.*f.member) continue;
      if (!copied) {
        now->second = now->second ? std::make_shared<Profile>(*now->second)
                                  : std::make_shared<Profile>(Profile{.name = name});
        copied = true;
      }
      (*now->second).*f.member = value;
    }
  }
  for (; was != before.profiles.end(); ++was) onto.profiles.erase(was->first);
}

constexpr std::string_view kSavedAsPath = "Will be saved as path and read each time when used.";

}  // namespace

std::shared_ptr<ConfigReader> NewReader(const ReaderFlags& flags, std::optional<log::Logger> logger,
                                        std::shared_ptr<vosdk::config::Config> preloaded) {
  // The real sign-in sources: without them a federation or service-account profile, or
  // any impersonation, could not get a token.
  std::vector<std::shared_ptr<const reader::Option>> options = {
      reader::WithLogger(logger.value_or(log::Logger())),
      reader::WithSourceFactories(reader::DefaultSourceFactories())};
  if (preloaded != nullptr) options.push_back(reader::WithPreloadedConfig(std::move(preloaded)));
  if (!flags.config_path.empty()) options.push_back(reader::WithPath(flags.config_path));
  if (!flags.profile.empty()) options.push_back(reader::WithProfileName(flags.profile));
  if (!flags.impersonate_service_account_id.empty()) {
    options.push_back(reader::WithImpersonate(flags.impersonate_service_account_id));
  }
  return reader::NewConfigReader(options);
}

Status Load(ConfigReader& reader, const CallContext& ctx) {
  if (auto path = reader.GetConfigPath(); !path) {
    return Fail(Internal(Error::Wrap("get config path", path.error())));
  }
  if (Status loaded = reader.Load(ctx); !loaded) return Fail(Internal(loaded.error()));
  return Ok();
}

Result<std::shared_ptr<ConfigReader>> LoadConfig(const CallContext& ctx, const ReaderFlags& flags,
                                                 bool allow_missing,
                                                 std::optional<log::Logger> logger) {
  std::shared_ptr<ConfigReader> reader = NewReader(flags, std::move(logger));
  Status loaded = Load(*reader, ctx);
  if (!loaded && !(allow_missing && loaded.error().Is<vosdk::config::MissingConfigError>())) {
    return Fail(loaded.error());
  }
  return reader;
}

std::string ConfigPath(ConfigReader& reader) {
  auto path = reader.GetConfigPath();
  return path ? *path : std::string();
}

void NoteConfigLoaded(ConfigReader& reader, const log::Logger& logger, std::ostream& err) {
  if (logger.Enabled(log::Level::kDebug))
    err << "config loaded from " << ConfigPath(reader) << "\n";
}

Result<std::vector<std::string>> ListProfiles(const CallContext& ctx, const ReaderFlags& flags,
                                              log::Logger logger) {
  auto reader = LoadConfig(ctx, flags, false, logger);
  if (!reader) return Fail(reader.error());
  // The logger writes debug lines only under --debug.
  logger.Debug("config loaded", {{"from", ConfigPath(**reader)}});
  std::vector<std::string> names;
  for (const auto& [name, profile] : (*reader)->GetConfig()->profiles) names.push_back(name);
  return names;
}

Result<std::shared_ptr<Profile>> GetCurrentProfile(const ConfigReader& reader) {
  return reader.GetConfig()->GetProfile(reader.CurrentProfileName());
}

Result<std::shared_ptr<Profile>> CreateProfile(vosdk::config::Config& config,
                                               std::string_view name) {
  if (config.HasProfile(name))
    return Fail(InvalidArgument("profile " + Quote(name) + " already exists"));
  auto profile = std::make_shared<Profile>();
  profile->name = std::string(name);
  config.profiles.emplace(std::string(name), profile);
  return profile;
}

Status SetDefaultProfile(vosdk::config::Config& config, std::string_view name) {
  if (!config.HasProfile(name)) return Fail(InvalidArgument("unknown profile " + QuotedName(name)));
  config.default_profile = std::string(name);
  return Ok();
}

Status DeleteProfile(vosdk::config::Config& config, std::string_view name) {
  if (config.default_profile == name) {
    return Fail(InvalidArgument("cannot delete default profile " + Quote(name)));
  }
  auto it = config.profiles.find(std::string(name));
  if (it == config.profiles.end()) {
    return Fail(InvalidArgument("unknown profile " + QuotedName(name)));
  }
  config.profiles.erase(it);
  return Ok();
}

vosdk::config::Config Snapshot(const vosdk::config::Config& config) {
  vosdk::config::Config copy;
  copy.default_profile = config.default_profile;
  // In the map's own order, each entry goes at the end with no search.
  for (const auto& [name, profile] : config.profiles) {
    copy.profiles.emplace_hint(copy.profiles.end(), name,
                               profile ? std::make_shared<Profile>(*profile) : nullptr);
  }
  return copy;
}

Status SaveChanges(ConfigReader& reader, const vosdk::config::Config& loaded) {
  const vosdk::config::Config& model = *reader.GetConfig();
  // The text `loaded` was decoded from: where the file still holds it, the changes apply to
  // `loaded` itself, which decoding the same text again would only make anew.
  const std::optional<std::string> read = reader.TakeFileText();
  const Loader saver([&reader]() -> Result<std::string> { return reader.GetConfigPath(); });
  return saver.Update([&](const std::optional<std::string>& current) -> Result<std::string> {
    vosdk::config::Config written = vosdk::config::NewConfig();
    if (!current) {
      written = Snapshot(model);
    } else if (read && *current == *read) {
      written = loaded;
      ApplyChanges(loaded, model, written);
    } else if (Status decoded = vosdk::config::DecodeConfig(*current, written); decoded) {
      ApplyChanges(loaded, model, written);
    } else {
      // Changed since it was read into what cannot be read: kept for its owner to mend,
      // since a rewrite would lose whatever it holds.
      return Fail(vosdk::config::NewError(decoded.error()));
    }
    if (Status s = vosdk::config::CheckWritable(written); !s)
      return Fail(InvalidArgument(s.error().Message()));
    return vosdk::config::EncodeConfig(written);
  });
}

Result<std::string> GetProfileField(const Profile& profile, std::string_view key) {
  const vosdk::config::ProfileField* field = FindField(key);
  if (field == nullptr) return Fail(InvalidArgument("no such config field " + QuotedName(key)));
  const std::string& value = profile.*(field->member);
  if (key == "endpoint" && value.empty())
    return std::string(vosdk::config::reader::DefaultAPIEndpoint());
  return value;
}

Status SetProfileField(Profile& profile, std::string_view key, std::string value) {
  const vosdk::config::ProfileField* field = FindField(key);
  if (field == nullptr) return Fail(InvalidArgument("no such config field " + QuotedName(key)));
  profile.*(field->member) = std::move(value);
  return Ok();
}

const std::vector<std::string_view>& GetProfileFieldsList() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> out;
    for (const vosdk::config::ProfileField& f : vosdk::config::ProfileFields()) {
      if (f.key != "auth-type") out.push_back(f.key);
    }
    return out;
  }();
  return keys;
}

void GetProfileFieldsSeq(const std::function<bool(const ProfileFieldDescription&)>& yield) {
  static const std::string private_key_file =
      std::string("File path to a private key for the service account.\n") +
      std::string(kSavedAsPath);
  static const std::string credentials_file =
      std::string("File path to the service account credentials JSON file.\n") +
      std::string(kSavedAsPath);
  static const std::string subject_file =
      std::string("File path to a federated subject credentials.\n") + std::string(kSavedAsPath);
  static const std::string token_file =
      std::string("File with a IAM token for authentication.\n") + std::string(kSavedAsPath);
  const ProfileFieldDescription described[] = {
      {"endpoint", "API endpoint"},
      {"federation-endpoint", "Federation endpoint"},
      {"federation-id", "Federation ID"},
      {"service-account-id", "Service account ID"},
      {"public-key-id", "Service account public key ID"},
      {"private-key", "PEM encoded PKCS1 or PKCS8 private key"},
      {"private-key-file-path", private_key_file},
      {"service-account-credentials-file-path", credentials_file},
      {"federated-subject-credentials-file-path", subject_file},
      {"parent-id", "Parent ID to operate on by default"},
      {"tenant-id", "Tenant ID to operate on by default"},
      {"token-file", token_file},
      {"token-endpoint", "IMDS HTTP endpoint"},
  };
  for (const auto& d : described) {
    if (!yield(d)) return;
  }
}

}  // namespace quorix::cli::config
