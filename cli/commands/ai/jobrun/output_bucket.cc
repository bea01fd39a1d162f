#include "cli/commands/ai/jobrun/output_bucket.h"

#include <fmt/format.h>
#include <grpcpp/support/status.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "cli/operationwait/wait.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/quorix/storage/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace storage_pb = ::quorix::storage::v1;
namespace storage_clients = ::vosdk::services::storage::v1;

constexpr std::string_view kSourcePathPrefix = "runs/";
constexpr std::string_view kFallbackSegment = "run";

Error OutputInvalid(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

char LowerAsciiChar(char c) { return AsciiLower(c); }
bool IsLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// `text` lower-cased, with the characters `keep` accepts kept and every other character
// (each multi-byte one counting once) one hyphen.
template <typename Keep>
std::string Sanitised(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      out.push_back('-');  // one for each character, or each byte that starts none
      i += DecodeUtf8(text, i).size;
      continue;
    }
    const char lower = LowerAsciiChar(static_cast<char>(c));
    out.push_back(keep(lower) ? lower : '-');
    ++i;
  }
  return out;
}

bool IsS3Uri(std::string_view trimmed) { return trimmed.starts_with(kS3Scheme); }

std::string_view WithoutTrailingSlashes(std::string_view text) {
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `text` is usable as part of a URL: no control characters or blanks, and every
// "%" starts an escape of two hex digits.
bool UrlSafe(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c == 0x7f) return false;
    if (c == '%') {
      if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2]))
        return false;
      i += 2;
    }
  }
  return true;
}

Result<storage_pb::Bucket> LookUp(const CreateDeps& deps, storage_clients::BucketService& buckets,
                                  const std::string& project, const std::string& name) {
  storage_pb::GetBucketByNameRequest request;
  request.set_parent_id(project);
  request.set_name(name);
  return buckets.GetByName(deps.ctx, request, {});
}

}  // namespace

Status ValidateManualRunOutput(std::string_view value) {
  const std::string_view trimmed = TrimAsciiSpace(value);
  if (!IsS3Uri(trimmed)) return Ok();
  const std::string_view rest = trimmed.substr(kS3Scheme.size());
  const size_t host_end = rest.find_first_of("/?#");
  const std::string_view host = rest.substr(0, host_end);
  const std::string_view tail = host_end == std::string_view::npos ? "" : rest.substr(host_end);
  const bool ok = !host.empty() && UrlSafe(rest) && (tail.empty() || tail == "/");
  if (ok) return Ok();
  return Fail(
      OutputInvalid("--output accepts an S3 bucket URI only (s3://BUCKET); object prefixes are not "
                    "supported: " +
                    Quote(trimmed)));
}

std::string ManagedRunOutputBucketName(std::string_view project_id) {
  std::string name = std::string(kManagedRunOutputPrefix) + Sanitised(project_id, IsLowerAlnum);
  std::string trimmed(TrimChars(name, "-"));
  if (trimmed.size() > kMaxManagedRunOutputName) {
    trimmed.resize(kMaxManagedRunOutputName);
    while (trimmed.ends_with('-')) trimmed.pop_back();
  }
  return trimmed;
}

std::string RunOutputSourcePath(std::string_view job_name) {
  const std::string segment = Sanitised(
      job_name, [](char c) { return IsLowerAlnum(c) || c == '-' || c == '.' || c == '_'; });
  std::string_view kept = TrimChars(segment, "-.");
  if (kept.empty()) kept = kFallbackSegment;
  return std::string(kSourcePathPrefix) + std::string(kept) + "/";
}

std::string ManualRunOutputSourcePath(std::string_view value, std::string_view job_name) {
  if (IsS3Uri(TrimAsciiSpace(value))) return "";
  return RunOutputSourcePath(job_name);
}

std::string ManualRunOutputDisplay(std::string_view value, std::string_view job_name) {
  const std::string_view trimmed = TrimAsciiSpace(value);
  if (IsS3Uri(trimmed)) return std::string(WithoutTrailingSlashes(trimmed));
  return std::string(trimmed) + "/" + RunOutputSourcePath(job_name);
}

bool RunOutputNeedsVolumeParsing(const RunOutputMount* mount) {
  return mount != nullptr && IsS3Uri(TrimAsciiSpace(mount->source));
}

std::string RunOutputVolumeString(const RunOutputMount& mount) {
  std::string_view source = TrimAsciiSpace(mount.source);
  if (IsS3Uri(source)) source = WithoutTrailingSlashes(source);
  return std::string(source) + ":" + kRunOutputMountPath + ":rw";
}

Volume RunOutputVolume(const RunOutputMount& mount) {
  Volume volume;
  volume.source = mount.source;
  volume.source_path = mount.source_path;
  volume.container_path = kRunOutputMountPath;
  volume.mode = "rw";
  return volume;
}

std::string RunOutputEnvEntry() { return std::string(kRunOutputEnv) + "=" + kRunOutputMountPath; }

std::vector<std::string> AppendEnvIfMissing(std::vector<std::string> env,
                                            const std::string& entry) {
  auto key = [](std::string_view e) { return e.substr(0, e.find('=')); };
  for (const std::string& present : env) {
    if (key(present) == key(entry)) return env;
  }
  env.push_back(entry);
  return env;
}

Result<RunOutputBucket> EnsureRunOutputBucket(const CreateDeps& deps, std::string_view project_id,
                                              bool allow_create) {
  if (deps.sdk == nullptr) return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  std::string project(project_id);
  if (project.empty()) project = vosdk::iface::WrapSDK(deps.sdk)->ParentID();
  if (project.empty()) {
    return Fail(
        OutputInvalid("default parent id is not specified in the profile, use --parent-id flag"));
  }
  const std::string name = ManagedRunOutputBucketName(project);
  std::unique_ptr<storage_clients::BucketService> buckets =
      storage_clients::NewBucketService(deps.sdk);

  auto found = LookUp(deps, *buckets, project, name);
  if (found) return RunOutputBucket{found->metadata().id(), name};
  if (vosdk::conn::CodeOf(&found.error()) != grpc::StatusCode::NOT_FOUND) {
    return Fail(std::move(found).error());
  }
  if (!allow_create) {
    return Fail(errors::NewInvalidArgumentError(Error::WithCause(
        fmt::format("managed output bucket {} does not exist. This mode cannot create it. Use "
                    "--no-output or --output with an existing bucket ID: {}",
                    Quote(name), found.error().Message()),
        found.error())));
  }

  storage_pb::CreateBucketRequest create;
  create.mutable_metadata()->set_parent_id(project);
  create.mutable_metadata()->set_name(name);
  create.mutable_spec();
  auto operation = buckets->Create(deps.ctx, create, {});
  if (!operation) return Fail(std::move(operation).error());
  std::vector<operationwait::Option> wait = {operationwait::WithWriter(*deps.io.err)};
  wait.insert(wait.end(), deps.wait.begin(), deps.wait.end());
  if (Status s = operationwait::Wait(deps.ctx, *operation, wait); !s) return Fail(s.error());

  if (std::string id = (*operation)->ResourceID(); !id.empty()) {
    return RunOutputBucket{std::move(id), name};
  }
  auto made = LookUp(deps, *buckets, project, name);
  if (!made) return Fail(std::move(made).error());
  return RunOutputBucket{made->metadata().id(), name};
}

Result<RunOutputMount> ResolveRunOutput(const CreateDeps& deps, const RunImpl& run,
                                        std::string_view choice, bool allow_create) {
  std::string_view trimmed = TrimAsciiSpace(choice);
  if (trimmed.empty()) trimmed = "auto";
  if (EqualFoldAscii(trimmed, "auto")) {
    auto bucket = EnsureRunOutputBucket(deps, run.parent_id, allow_create);
    if (!bucket) return Fail(std::move(bucket).error());
    RunOutputMount mount;
    mount.source = bucket->id;
    mount.source_path = RunOutputSourcePath(run.name);
    mount.display = bucket->name + "/" + mount.source_path;
    mount.managed = true;
    return mount;
  }
  if (Status s = ValidateManualRunOutput(trimmed); !s) return Fail(s.error());
  RunOutputMount mount;
  mount.source = std::string(trimmed);
  mount.source_path = ManualRunOutputSourcePath(trimmed, run.name);
  mount.display = ManualRunOutputDisplay(trimmed, run.name);
  return mount;
}

}  // namespace quorix::cli::ai
