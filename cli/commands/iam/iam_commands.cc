#include "cli/commands/iam/iam_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/fs/open_for_writing.h"
#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/whole_read.h"
#include "base/net/write_all.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/iam/iamclient.h"
#include "cli/commands/iam/keyoutput.h"
#include "cli/commands/iam/keypair.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/engine/wait_bounds.h"
#include "cli/flags/timestamp_flag.h"
#include "cli/terminal/console.h"

namespace quorix::cli::iam {
namespace {

constexpr int kKeyBits = 4096;

// The output, open from the start of the run so that a path that cannot be written fails
// before a key is uploaded. Its content is replaced only by the final write.
class OutputFile final : public keyoutput::Sink {
 public:
  static Result<std::unique_ptr<OutputFile>> Open(const std::string& path) {
    // A file the key could not replace is refused before the key exists.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      if (Status fits = quorix::fs::CheckFileFits(path, quorix::fs::kCredentialsFile); !fits) {
        return Fail(fits.error());
      }
    }
    Result<int> fd = quorix::fs::OpenForWriting(path, 0600);
    if (!fd) return Fail(fd.error());
    return std::unique_ptr<OutputFile>(new OutputFile(path, *fd));
  }
  ~OutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status WriteAll(std::string_view bytes) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail(quorix::fs::PathError("stat", path_, errno));
    if (S_ISREG(st.st_mode)) return ReplaceFile(bytes);
    return WriteToFd(bytes);
  }

  Status Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(quorix::fs::PathError("close", path_, errno));
    return Ok();
  }

 private:
  OutputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  // A reader never sees half a key: the file the path leads to (a symbolic link is
  // followed and stays) is saved under its lock as every file of the client is. A private
  // key is for its owner only, also where the old file had a wider mode.
  Status ReplaceFile(std::string_view bytes) {
    quorix::fs::RewriteOptions options;
    options.what = "key file";
    options.kind = quorix::fs::kCredentialsFile;
    options.new_mode = 0600;
    options.keep_mode = false;
    return quorix::fs::RewriteFile(
        path_,
        [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
          return std::optional<std::string>(bytes);
        },
        options);
  }

  Status WriteToFd(std::string_view bytes) {
    if (const int err = quorix::net::WriteAll(fd_, bytes); err != 0) {
      return Fail(quorix::fs::PathError("write", path_, err));
    }
    return Ok();
  }

  std::string path_;
  int fd_;
};

[[noreturn]] void TreeFault(const Error& e) {
  std::fprintf(stderr, "%s\n", e.Message().c_str());
  std::exit(2);
}

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

}  // namespace

Status RunGetAccessToken(const GetAccessTokenDeps& deps) {
  auto token = deps.token();
  if (!token) return Fail(token.error());
  // A failed write of the token is not an error of the run, as for every printed line.
  (void)io::WriterPrintln(*deps.io.out, token->token);
  return Ok();
}

Status RunGenerate(const GenerateOptions& o, const GenerateDeps& deps) {
  auto file = OutputFile::Open(o.output);
  if (!file) return Fail(file.error());
  std::unique_ptr<keyoutput::Writer> writer;
  if (o.output_format == kPEM) {
    writer = std::make_unique<keyoutput::PEM>(file->get());
  } else if (o.output_format == kServiceAccountJSON) {
    writer = std::make_unique<keyoutput::ServiceAccountCredentials>(file->get(), false);
  } else {
    return Fail(Error("unknown output format: " + o.output_format));
  }

  auto pair = deps.new_key_pair();
  if (!pair) return Fail(Error::Wrap("key pair generation failed", pair.error()));

  std::string parent = o.parent_id;
  if (parent.empty()) {
    auto account = deps.iam->GetServiceAccount(deps.ctx, o.service_account_id);
    if (!account) return Fail(Error::Wrap("failed to get service account", account.error()));
    parent = account->metadata().parent_id();
  }
  auto key = deps.iam->CreateServiceAccountPublicKeyWithExpiresAt(
      deps.ctx, parent, o.service_account_id, pair->public_key.String(),
      o.expires_at ? &*o.expires_at : nullptr);
  if (!key) return Fail(key.error());

  if (Status s = writer->Write(o.service_account_id, key->id, pair->private_key); !s) return s;
  if (Status s = (*file)->Close(); !s) return s;
  if (key->unfinished) {
    return Fail(Error::Wrap("the private key of " + key->id + " is written to " + o.output +
                                ", but its upload was not seen to finish",
                            *key->unfinished));
  }
  return Ok();
}

void AddGenerateFlags(flags::FlagSet& fs, GenerateOptions& o) {
  fs.StringVar(&o.service_account_id, "service-account-id", "",
               "Service account to upload auth public key to.");
  fs.StringVar(&o.parent_id, "parent-id", "",
               "Container ID to upload auth public key to. A service account parent is used "
               "if not set.");
  fs.Var(std::make_unique<flags::TimestampFlag>(), "expires-at",
         "Public key expiration time in RFC3339Nano format.");
  fs.StringVar(&o.output, "output", "", "Output file path.");
  fs.StringVar(&o.output_format, "output-format", kServiceAccountJSON,
               std::string("Output file format: '") + kServiceAccountJSON + "', '" + kPEM + "'.");
}

GenerateOptions ParsedGenerateOptions(GenerateOptions bound, const flags::FlagSet& fs) {
  // The timestamp's value is the flag set's own: it tells whether one was given.
  const flags::Flag* flag = fs.Lookup("expires-at");
  const auto* expires_at =
      flag != nullptr ? dynamic_cast<const flags::TimestampFlag*>(&flag->value()) : nullptr;
  if (expires_at != nullptr && expires_at->Value() != nullptr)
    bound.expires_at = *expires_at->Value();
  return bound;
}

std::unique_ptr<Command> GetAccessTokenCommand() {
  auto cmd = std::make_unique<Command>("get-access-token");
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetShort("Get access token for the current profile");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun(RunWithDeps([](CommandRun& c, Args, const Deps& deps) -> Status {
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    return RunGetAccessToken({.token = [&] { return deps.BearerToken(ctx); }, .io = CommandIO(c)});
  }));
  return cmd;
}

std::unique_ptr<Command> AuthPublicKeyGenerate() {
  auto cmd = std::make_unique<Command>("generate");
  cmd->SetAnnotation(kApiCalls,
                     "quorix.iam.v1.ServiceAccountService quorix.iam.v1.AuthPublicKeyService "
                     "quorix.iam.v1.FederatedCredentialsService");
  cmd->SetShort(
      "Generates key-pair, uploads the public key as a service account authentication key and "
      "outputs the service account authentication credentials");
  cmd->SetArgsValidator(NoArgs);
  auto o = std::make_shared<GenerateOptions>();
  cmd->AddFlagsBuilder([o](Command& c) {
    AddGenerateFlags(c.Flags(), *o);
    for (const char* name : {"service-account-id", "output"}) {
      if (Status s = c.MarkFlagRequired(name); !s) TreeFault(s.error());
    }
  });
  cmd->SetRun(RunWithDeps([o](CommandRun& c, Args, const Deps& deps) -> Status {
    const GenerateOptions options = ParsedGenerateOptions(*o, c.RunFlags());
    return RunGenerate(
        options, {.iam = std::make_shared<iamclient::IamClient>(
                      iamclient::IamClient::New(deps.sdk, engine::WaitBoundsOf(c, deps.globals))),
                  .ctx = RunCallContext(c.GetContext()),
                  .new_key_pair = [] { return keypair::GenerateRSA(kKeyBits); }});
  }));
  return cmd;
}

void AddGetAccessTokenCommand(Command& iam_group) { iam_group.AddCommand(GetAccessTokenCommand()); }

void AddAuthPublicKeyGenerateCommand(Command& auth_public_key_group) {
  auth_public_key_group.AddCommand(AuthPublicKeyGenerate());
}

Status AddCustomCommands(Command& root) {
  Command* iam = Child(root, "iam");
  if (iam == nullptr) return Fail(Error("command group \"iam\" not found"));
  Command* v1 = Child(*iam, "v1");
  Command* keys = v1 != nullptr ? Child(*v1, "auth-public-key") : nullptr;
  if (keys == nullptr) return Fail(Error("command group \"iam v1 auth-public-key\" not found"));
  AddGetAccessTokenCommand(*iam);
  AddAuthPublicKeyGenerateCommand(*keys);
  return Ok();
}

}  // namespace quorix::cli::iam
