// A failed job for the tests of Duzezos made from one, and the job service's Get as the
// platform answers it: the default view hides the sensitive values (variable values, S3
// keys, the registry password, injected file contents), the SECRET view shows them.
//
//   platform_->Put(...);                         // nothing stored is needed for the job
//   auto job = testing::FailedJob();
//   testing::ServeJobs(*platform_, {job});
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_FAILED_JOB_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_FAILED_JOB_H_

#include <grpcpp/support/status.h>

#include <string>
#include <vector>

#include "quorix/ai/v1/job.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::ai::testing {

inline constexpr char kJobGet[] = "/quorix.ai.v1.JobService/Get";
inline constexpr char kFailedJobId[] = "aijob-e00failed";

/// A failed training job with a plain and a secret-backed variable, an HTTP-less port list,
/// a filesystem and an S3 volume (the bucket's keys in a secret), one injected file,
/// registry credentials in a secret, and a command with arguments.
inline ::quorix::ai::v1::Job FailedJob(const std::string& parent = "project-e00dev0001") {
  namespace pb = ::quorix::ai::v1;
  pb::Job job;
  job.mutable_metadata()->set_id(kFailedJobId);
  job.mutable_metadata()->set_parent_id(parent);
  job.mutable_metadata()->set_name("train");
  job.mutable_status()->set_state(pb::JobStatus::FAILED);
  job.mutable_status()->mutable_state_details()->set_code("ExitCode");
  job.mutable_status()->mutable_state_details()->set_message("container exited with code 3");
  pb::JobSpec& spec = *job.mutable_spec();
  spec.set_image("cr.example.test/team/train:1.2");
  auto* plain = spec.add_environment_variables();
  plain->set_name("EPOCHS");
  plain->set_value("3");
  auto* secret = spec.add_environment_variables();
  secret->set_name("WANDB_KEY");
  secret->mutable_keepcask_secret()->set_secret_id("kcsec-e00wandb");
  secret->mutable_keepcask_secret()->set_version_id("kcsecver-e00wandb1");
  auto* ssh = spec.add_ports();
  ssh->set_container_port(2222);
  ssh->set_protocol(pb::JobSpec::Port::TCP);
  spec.set_container_command("./train.sh");
  spec.set_args("--epochs 3 --name 'my run'");
  spec.set_working_dir("/app");
  auto* fs = spec.add_volumes();
  fs->set_source("computefilesystem-e00data");
  fs->set_container_path("/data");
  fs->set_mode(pb::JobSpec::VolumeMount::READ_ONLY);
  auto* s3 = spec.add_volumes();
  s3->set_source("s3://checkpoints");
  s3->set_container_path("/ckpt");
  s3->set_mode(pb::JobSpec::VolumeMount::READ_WRITE);
  s3->mutable_s3_config()->set_endpoint("https://storage.example.test");
  s3->mutable_s3_config()->set_region("eu-north1");
  s3->mutable_s3_config()->mutable_keepcask_secret()->set_secret_id("kcsec-e00s3");
  s3->mutable_s3_config()->mutable_keepcask_secret()->set_version_id("kcsecver-e00s31");
  spec.mutable_registry_credentials()->set_keepcask_secret_version("kcsecver-e00reg1");
  auto* file = spec.add_injected_files();
  file->set_container_path("/app/config.yaml");
  file->set_content("lr: 0.1\n");
  spec.set_platform("gpu-h100-sxm");
  spec.set_preset("1gpu-16vcpu-200gb");
  spec.set_shm_size_bytes(16LL << 30);
  spec.mutable_disk()->set_type(::quorix::compute::v1::DiskSpec::NETWORK_SSD_IO_M3);
  spec.mutable_disk()->set_size_bytes(1LL << 40);
  spec.set_subnet_id("vpcsubnet-e00net");
  spec.set_public_ip(true);
  spec.add_ssh_authorized_keys("ssh-ed25519 AAAA dev@laptop");
  spec.set_preemptible(true);
  spec.set_restart_attempts(2);
  return job;
}

/// Answers the job service's Get with `jobs` by ID (NOT_FOUND for any other), sensitive
/// values hidden unless the request asks for the SECRET view.
inline void ServeJobs(fakeplatform::FakePlatform& platform,
                      std::vector<::quorix::ai::v1::Job> jobs) {
  namespace pb = ::quorix::ai::v1;
  platform.Handle(kJobGet, [jobs = std::move(jobs)](const fakeplatform::RecordedCall& call,
                                                    google::protobuf::Message* response) {
    const auto& request = static_cast<const pb::GetJobRequest&>(*call.request);
    for (const pb::Job& job : jobs) {
      if (job.metadata().id() != request.id()) continue;
      pb::Job answer = job;
      if (request.view() != pb::GetJobRequest::SECRET) vosdk::proto::Sanitize(&answer);
      response->CopyFrom(answer);
      return grpc::Status::OK;
    }
    return grpc::Status(grpc::StatusCode::NOT_FOUND, "job " + request.id() + " not found");
  });
}

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_TESTING_FAILED_JOB_H_
