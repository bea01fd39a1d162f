#include "cli/commands/ai/common/duzezo/raverere_source.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/random_name.h"
#include "cli/commands/ai/common/trim_space.h"
#include "cli/commands/ai/values/quantity.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

constexpr std::string_view kFilesystemPrefix = "computefilesystem-";

Error SourceInvalid(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

// Whether the job's default view may have hidden what the Duzezo must copy: a plain
// variable's value or an injected file's content.
bool NeedsSensitiveView(const pb::JobSpec& spec) {
  if (spec.injected_files_size() > 0) return true;
  for (const auto& variable : spec.environment_variables()) {
    if (!variable.has_keepcask_secret()) return true;
  }
  return false;
}

}  // namespace

Result<Volume> VolumeFromJob(const pb::JobSpec::VolumeMount& volume) {
  Volume out;
  out.source = volume.source();
  out.source_path = volume.source_path();
  out.container_path = volume.container_path();
  out.mode = volume.mode() == pb::JobSpec::VolumeMount::READ_ONLY ? "ro" : "rw";
  if (!volume.has_s3_config()) return out;
  const pb::JobSpec::VolumeMount::S3Config& config = volume.s3_config();
  if (!config.has_keepcask_secret()) {
    return Fail(SourceInvalid(fmt::format(
        "source job S3 volume {} uses inline credentials, which cannot be copied safely to a "
        "Duzezo; migrate it to a KeepCask secret",
        Quote(volume.container_path()))));
  }
  std::string_view bucket = volume.source();
  if (bucket.starts_with(kS3Scheme)) bucket.remove_prefix(kS3Scheme.size());
  out.source.clear();
  S3Config& s3 = out.s3.emplace();
  s3.bucket = bucket;
  s3.keepcask_secret_id = config.keepcask_secret().secret_id();
  s3.keepcask_secret_version_id = config.keepcask_secret().version_id();
  s3.endpoint = config.endpoint();
  s3.region = config.region();
  return out;
}

Result<std::string> JobPortProtocol(pb::JobSpec::Port::Protocol protocol) {
  switch (protocol) {
    case pb::JobSpec::Port::PROTOCOL_UNSPECIFIED:
    case pb::JobSpec::Port::HTTP:
      return std::string("http");
    case pb::JobSpec::Port::TCP:
      return std::string("tcp");
    case pb::JobSpec::Port::UDP:
      return std::string("udp");
    default:
      break;
  }
  const std::string& name = pb::JobSpec::Port::Protocol_Name(protocol);
  return Fail(SourceInvalid("source job uses unsupported port protocol " +
                            (name.empty() ? std::to_string(static_cast<int>(protocol)) : name)));
}

std::string_view TruncateUtf8Bytes(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t size = DecodeUtf8(text, end).size;
    if (end + size > limit) break;
    end += size;
  }
  return text.substr(0, end);
}

std::string RaverereName(const pb::Job& job) {
  std::string base = TrimSpace(job.metadata().name());
  if (base.empty()) base = job.metadata().id();
  return RandomName(std::string(TruncateUtf8Bytes(base, kMaxRaverereNameBaseBytes)) + "-raverere-");
}

std::string DuzezoRunImpl::RaverereName() const { return ai::RaverereName(*source_job); }

Result<pb::Job> DuzezoRunImpl::ResolveFromJob(const CreateDeps& deps) const {
  if (from_job_id.empty()) return Fail(SourceInvalid("--from-job value is required"));
  auto client = clients::NewJobService(deps.sdk);
  pb::GetJobRequest get;
  get.set_id(from_job_id);
  auto job = client->Get(deps.ctx, get, {});
  if (!job) {
    return Fail(errors::NewExtraCallError(
        Error::Wrap(fmt::format("get source job {}", Quote(from_job_id)), job.error())));
  }
  if (job->status().state() != pb::JobStatus::FAILED) {
    return Fail(SourceInvalid(fmt::format("job {} is not failed", Quote(from_job_id))));
  }
  if (!NeedsSensitiveView(job->spec())) return job;
  get.set_view(pb::GetJobRequest::SECRET);
  auto sensitive = client->Get(deps.ctx, get, {});
  if (!sensitive) {
    return Fail(errors::NewExtraCallError(Error::Wrap(
        fmt::format("get sensitive configuration from source job {} using SECRET view (requires "
                    "resource.aijob.getSensitiveData)",
                    Quote(from_job_id)),
        sensitive.error())));
  }
  return sensitive;
}

Status DuzezoRunImpl::ApplyFromJob(const pb::Job& job) {
  const std::string& id = job.metadata().id().empty() ? from_job_id : job.metadata().id();
  if (!job.has_spec()) {
    return Fail(SourceInvalid(fmt::format("source job {} has no specification", Quote(id))));
  }
  const pb::JobSpec& spec = job.spec();
  const bool image_given = !image.empty();

  if (parent_id.empty()) parent_id = job.metadata().parent_id();
  if (image.empty()) image = inherited_image = spec.image();
  if (working_dir.empty()) working_dir = spec.working_dir();
  if (platform.empty()) platform = spec.platform();
  if (preset.empty()) preset = spec.preset();
  if (shm_size_string.empty() && spec.shm_size_bytes() > 0) {
    shm_size_string = BinaryQuantityText(spec.shm_size_bytes());
  }
  if (disk_size_string.empty() && spec.disk().size_bytes() > 0) {
    disk_size_string = BinaryQuantityText(spec.disk().size_bytes());
  }
  if (spec.has_disk()) disk_type = spec.disk().type();
  if (subnet_id.empty() && region.empty()) subnet_id = spec.subnet_id();
  if (!public_ip) public_ip = spec.public_ip();
  if (ssh_key_strings.empty()) {
    ssh_key_strings.assign(spec.ssh_authorized_keys().begin(), spec.ssh_authorized_keys().end());
  }

  if (env_strings.empty() && env_secret_strings.empty()) {
    for (const auto& variable : spec.environment_variables()) {
      Env env;
      env.name = variable.name();
      if (variable.has_keepcask_secret()) {
        // The reference alone: a value beside it is at most the default view's stand-in.
        env.keepcask_secret = KeepCaskSecretRef{variable.keepcask_secret().secret_id(),
                                                variable.keepcask_secret().version_id()};
      } else {
        env.value = variable.value();
      }
      envs.push_back(std::move(env));
    }
  }

  if (container_port_strings.empty()) {
    for (const auto& port : spec.ports()) {
      auto protocol = JobPortProtocol(port.protocol());
      if (!protocol) return Fail(std::move(protocol).error());
      ports.push_back(Port{.container_port = port.container_port(),
                           .host_port = port.host_port(),
                           .protocol = *std::move(protocol)});
    }
  }

  if (volume_strings.empty()) {
    for (const auto& mount : spec.volumes()) {
      if (!region.empty() && mount.source().starts_with(kFilesystemPrefix)) {
        return Fail(SourceInvalid(fmt::format(
            "cannot inherit filesystem {} in region {}. Use --volume to select compatible volumes",
            Quote(mount.source()), Quote(region))));
      }
      auto volume = VolumeFromJob(mount);
      if (!volume) return Fail(std::move(volume).error());
      volumes.push_back(*std::move(volume));
    }
  }

  for (const auto& file : spec.injected_files()) {
    if (file.content().empty()) {
      return Fail(SourceInvalid(
          fmt::format("source Job injected file {} has no retrievable content; ensure "
                      "resource.aijob.getSensitiveData is granted",
                      Quote(file.container_path()))));
    }
    files.push_back(FileInjection{file.container_path(), file.content()});
  }

  // A new image may live elsewhere: --image or --registry-secret decides its credentials.
  if (registry_secret.empty() && !image_given && spec.has_registry_credentials()) {
    const auto& credentials = spec.registry_credentials();
    if (!credentials.keepcask_secret_version().empty()) {
      registry_secret_version = credentials.keepcask_secret_version();
    } else if (!credentials.username().empty() || !credentials.password().empty()) {
      return Fail(SourceInvalid(fmt::format(
          "source job {} uses inline registry credentials, which cannot be copied safely to a "
          "Duzezo; use --registry-secret",
          Quote(id))));
    }
  }
  return Ok();
}

Status DuzezoRunImpl::InheritFromJob(const CreateDeps& deps) {
  auto job = ResolveFromJob(deps);
  if (!job) return Fail(std::move(job).error());
  if (Status s = ApplyFromJob(*job); !s) return s;
  source_job = *std::move(job);
  return Ok();
}

}  // namespace quorix::cli::ai
