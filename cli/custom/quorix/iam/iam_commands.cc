#include "cli/custom/quorix/iam/iam_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/core/args.h"
#include "cli/core/deps.h"
#include "cli/custom/quorix/iam/iamclient.h"
#include "cli/custom/quorix/iam/keyoutput.h"
#include "cli/custom/quorix/iam/keypair.h"
#include "cli/flags/timestamp_flag.h"
#include "cli/internal/io/console.h"
#include "vosdk/config/fileutil/file_io.h"

namespace quorix::cli::iam {
namespace {

namespace fileutil = vosdk::config::fileutil;

constexpr char kServiceAccountJSON[] = "service-account-json";
constexpr char kPEM[] = "pem";
constexpr int kKeyBits = 4096;

// The flag values of `generate`.
struct AuthPublicKeyGenerateFlags {
  std::string service_account_id;
  std::string parent_id;
  flags::TimestampFlag* expires_at = nullptr;  // owned by the flag set
  std::string output;
  std::string output_format = kServiceAccountJSON;
};

// The output file, open from the start of the run so that a path that cannot be written
// fails before a key is uploaded. Its content is replaced only by the final write.
class OutputFile final : public keyoutput::Sink {
 public:
  static Result<std::unique_ptr<OutputFile>> Open(const std::string& path) {
    int fd = -1;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(fileutil::PathError("open", path, errno));
    return std::unique_ptr<OutputFile>(new OutputFile(path, fd));
  }
  ~OutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status WriteAll(std::string_view bytes) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Fail(fileutil::PathError("stat", path_, errno));
    if (S_ISREG(st.st_mode)) {
      // A private key is for its owner only, also in a file that existed with a wider mode.
      if (::fchmod(fd_, 0600) != 0) return Fail(fileutil::PathError("chmod", path_, errno));
      if (::ftruncate(fd_, 0) != 0) return Fail(fileutil::PathError("truncate", path_, errno));
    }
    size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return Fail(fileutil::PathError("write", path_, errno));
      }
      written += static_cast<size_t>(n);
    }
    return Ok();
  }

  Status Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(fileutil::PathError("close", path_, errno));
    return Ok();
  }

 private:
  OutputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

Status Generate(Command& cmd, const AuthPublicKeyGenerateFlags& f) {
  auto deps = GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(deps.error());
  const vosdk::conn::CallContext ctx = RunCallContext(cmd.GetContext());

  auto file = OutputFile::Open(f.output);
  if (!file) return Fail(file.error());
  std::unique_ptr<keyoutput::Writer> writer;
  if (f.output_format == kPEM) {
    writer = std::make_unique<keyoutput::PEM>(file->get());
  } else if (f.output_format == kServiceAccountJSON) {
    writer = std::make_unique<keyoutput::ServiceAccountCredentials>(file->get(), false);
  } else {
    return Fail(Error("unknown output format: " + f.output_format));
  }

  auto pair = keypair::GenerateRSA(kKeyBits);
  if (!pair) return Fail(Error::Wrap("key pair generation failed", pair.error()));

  const iamclient::IamClient client = iamclient::IamClient::New((*deps)->sdk);
  std::string parent = f.parent_id;
  if (parent.empty()) {
    auto account = client.GetServiceAccount(ctx, f.service_account_id);
    if (!account) return Fail(Error::Wrap("failed to get service account", account.error()));
    parent = account->metadata().parent_id();
  }
  auto key_id = client.CreateServiceAccountPublicKeyWithExpiresAt(
      ctx, parent, f.service_account_id, pair->public_key.String(),
      f.expires_at != nullptr ? f.expires_at->Value() : nullptr);
  if (!key_id) return Fail(key_id.error());

  if (Status s = writer->Write(f.service_account_id, *key_id, pair->private_key); !s) return s;
  return (*file)->Close();
}

[[noreturn]] void TreeFault(const Error& e) {
  std::fprintf(stderr, "%s\n", e.Message().c_str());
  std::exit(2);
}

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Command> GetAccessTokenCommand() {
  auto cmd = std::make_unique<Command>("get-access-token");
  cmd->SetShort("Get access token for the current profile");
  cmd->SetArgsValidator(NoArgs);
  cmd->SetRun([](Command& c, Args) -> Status {
    auto deps = GetDepsFromContext(c.GetContext());
    if (!deps) return Fail(deps.error());
    auto token = (*deps)->BearerToken(RunCallContext(c.GetContext()));
    if (!token) return Fail(token.error());
    io::Println(c, token->token);
    return Ok();
  });
  return cmd;
}

std::unique_ptr<Command> AuthPublicKeyGenerate() {
  auto cmd = std::make_unique<Command>("generate");
  cmd->SetShort(
      "Generates key-pair, uploads the public key as a service account authentication key and "
      "outputs the service account authentication credentials");
  cmd->SetArgsValidator(NoArgs);
  auto f = std::make_shared<AuthPublicKeyGenerateFlags>();
  cmd->AddFlagsBuilder([f](Command& c) {
    flags::FlagSet& fs = c.Flags();
    fs.StringVar(&f->service_account_id, "service-account-id", "",
                 "Service account to upload auth public key to.");
    fs.StringVar(&f->parent_id, "parent-id", "",
                 "Container ID to upload auth public key to. A service account parent is used "
                 "if not set.");
    flags::Flag& expires = fs.Var(std::make_unique<flags::TimestampFlag>(), "expires-at",
                                  "Public key expiration time in RFC3339Nano format.");
    f->expires_at = &static_cast<flags::TimestampFlag&>(expires.value());
    fs.StringVar(&f->output, "output", "", "Output file path.");
    fs.StringVar(&f->output_format, "output-format", kServiceAccountJSON,
                 std::string("Output file format: '") + kServiceAccountJSON + "', '" + kPEM + "'.");
    for (const char* name : {"service-account-id", "output"}) {
      if (Status s = c.MarkFlagRequired(name); !s) TreeFault(s.error());
    }
  });
  cmd->SetRun([f](Command& c, Args) { return Generate(c, *f); });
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
