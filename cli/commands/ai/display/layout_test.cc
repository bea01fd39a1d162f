// The readable layouts of a job, an endpoint and a Duzezo against golden files: a full
// resource with and without colours, an empty one, and one in each state of its enum.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>

#include "cli/commands/ai/display/duzezo_layout.h"
#include "cli/commands/ai/display/workload_layout.h"
#include "tests/buildtree/build_tree.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::ai::layout_test {
namespace {

using ::quorix::ai::v1::Duzezo;
using ::quorix::ai::v1::DuzezoStatus;
using ::quorix::ai::v1::Endpoint;
using ::quorix::ai::v1::EndpointStatus;
using ::quorix::ai::v1::Job;
using ::quorix::ai::v1::JobStatus;
using ::quorix::compute::v1::DiskSpec;
using ::quorix::compute::v1::InstanceStatus;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int64_t kNow = 1735787045;  // 2025-01-02 03:04:05 UTC
const Timestamp kNowTime{std::chrono::seconds(kNow)};

void ExpectGolden(const std::string& name, const std::string& actual) {
  EXPECT_EQ(actual, Golden(SourceTreePath(QUORIX_AI_DISPLAY_TESTDATA), name, actual)) << name;
}

template <typename Resource>
void FillMetadata(Resource& r, const std::string& id, const std::string& name,
                  int64_t age_seconds) {
  auto* m = r.mutable_metadata();
  m->set_id(id);
  m->set_name(name);
  m->set_parent_id("project-e00mlteam");
  m->set_resource_version(7);
  m->mutable_created_at()->set_seconds(kNow - age_seconds);
  (*m->mutable_labels())["team"] = "research";
  (*m->mutable_labels())["env"] = "prod";
  (*m->mutable_labels())["cost-center"] = "42";
}

// Instances in three compute states, one without addresses.
template <typename Status>
void FillInstances(Status& status) {
  auto* a = status.add_instances();
  a->set_compute_instance_id("computeinstance-e00first");
  a->set_private_ip("10.0.0.5");
  a->set_public_ip("203.0.113.7");
  a->set_compute_instance_state(InstanceStatus::RUNNING);
  auto* b = status.add_instances();
  b->set_compute_instance_id("computeinstance-e00secondlonger");
  b->set_compute_instance_state(InstanceStatus::STARTING);
  auto* c = status.add_instances();
  c->set_compute_instance_id("computeinstance-e00third");
  c->set_private_ip("10.0.0.7");
  c->set_compute_instance_state(InstanceStatus::ERROR);
}

Job FullJob() {
  Job job;
  FillMetadata(job, "aijob-e00trainllm", "train-llm", 5 * 60);
  auto* spec = job.mutable_spec();
  spec->set_image("cr.example.net/ml/train:1.4");
  spec->set_container_command("python");
  spec->set_args("train.py --epochs 3");
  spec->set_platform("gpu-h100-sxm");
  spec->set_preset("1gpu-16vcpu-200gb");
  spec->mutable_disk()->set_size_bytes(268435456000);
  spec->mutable_disk()->set_type(DiskSpec::NETWORK_SSD);
  spec->set_preemptible(true);
  spec->mutable_pricing_model()->mutable_follows_spot_price();
  auto* data = spec->add_volumes();
  data->set_container_path("/data");
  data->set_source("computefilesystem-e00data");
  data->set_mode(::quorix::ai::v1::JobSpec::VolumeMount::READ_WRITE);
  auto* models = spec->add_volumes();
  models->set_container_path("/models");
  models->set_source("s3://models");
  models->set_mode(::quorix::ai::v1::JobSpec::VolumeMount::READ_ONLY);
  spec->set_subnet_id("vpcsubnet-e00net");
  spec->mutable_timeout()->set_seconds(3600);
  spec->mutable_timeout()->set_nanos(500'000'000);
  auto* status = job.mutable_status();
  status->set_state(JobStatus::RUNNING);
  FillInstances(*status);
  status->add_private_endpoints("10.0.0.5:8080");
  status->add_private_endpoints("10.0.0.7:8080");
  status->add_public_endpoints("203.0.113.7:8080");
  return job;
}

Endpoint FullEndpoint() {
  Endpoint endpoint;
  FillMetadata(endpoint, "aiendpoint-e00serve", "serve-llm", 3 * 86400 + 3600);
  auto* spec = endpoint.mutable_spec();
  spec->set_image("cr.example.net/ml/serve:2.0");
  spec->set_container_command("vllm serve");
  spec->set_platform("gpu-l40s");
  spec->set_preset("1gpu-8vcpu-32gb");
  spec->mutable_disk()->set_size_bytes(1536);
  spec->mutable_disk()->set_type(DiskSpec::NETWORK_HDD);
  spec->mutable_pricing_model()->mutable_spot_pricing_policy()->set_id("pricingpolicy-e00cheap");
  auto* v = spec->add_volumes();
  v->set_container_path("/weights");
  v->set_source("s3://weights");
  v->set_mode(::quorix::ai::v1::EndpointSpec::VolumeMount::READ_ONLY);
  spec->set_subnet_id("vpcsubnet-e00net");
  auto* status = endpoint.mutable_status();
  status->set_state(EndpointStatus::STOPPING);
  status->mutable_state_details()->set_message("Stopping on request");
  FillInstances(*status);
  status->add_public_endpoints("https://serve.example.net");
  return endpoint;
}

Duzezo FullDuzezo() {
  Duzezo d;
  FillMetadata(d, "duzezo-e00notebook", "notebook", 2 * 3600);
  auto* spec = d.mutable_spec();
  spec->set_image("cr.example.net/ml/lab:4");
  spec->set_args("--port 8888");
  spec->set_platform("cpu-e2");
  spec->set_preset("4vcpu-16gb");
  spec->mutable_disk()->set_size_bytes(int64_t{1} << 40);
  spec->mutable_disk()->set_type(DiskSpec::NETWORK_SSD_IO_M3);
  spec->mutable_workspace()->set_container_path("/workspace");
  auto* v = spec->add_volumes();
  v->set_container_path("/shared");
  v->set_source("computefilesystem-e00shared");
  v->set_mode(::quorix::ai::v1::DuzezoSpec::VolumeMount::MODE_UNSPECIFIED);
  spec->set_subnet_id("vpcsubnet-e00net");
  auto* status = d.mutable_status();
  status->set_state(DuzezoStatus::RUNNING);
  FillInstances(*status);
  status->add_private_endpoints("10.0.0.5:8888");  // never shown
  status->add_public_endpoints("https://notebook-1.example.net");
  status->add_public_endpoints("https://notebook-2.example.net");
  return d;
}

std::string JobText(const Job& job, bool color = false) {
  std::ostringstream out;
  PrintJob(out, job, kNowTime, color);
  return out.str();
}
std::string EndpointText(const Endpoint& endpoint, bool color = false) {
  std::ostringstream out;
  PrintEndpoint(out, endpoint, kNowTime, color);
  return out.str();
}
std::string DuzezoText(const Duzezo& duzezo, bool color = false) {
  std::ostringstream out;
  PrintDuzezo(out, duzezo, kNowTime, color);
  return out.str();
}

TEST(LayoutTest, FullResources) {
  for (bool color : {false, true}) {
    const std::string suffix = color ? "-color.txt" : ".txt";
    ExpectGolden("job-full" + suffix, JobText(FullJob(), color));
    ExpectGolden("endpoint-full" + suffix, EndpointText(FullEndpoint(), color));
    ExpectGolden("duzezo-full" + suffix, DuzezoText(FullDuzezo(), color));
  }
}

TEST(LayoutTest, EmptyResources) {
  // Colours change nothing: an unset state is plain.
  for (bool color : {false, true}) {
    ExpectGolden("job-empty.txt", JobText(Job(), color));
    ExpectGolden("endpoint-empty.txt", EndpointText(Endpoint(), color));
    ExpectGolden("duzezo-empty.txt", DuzezoText(Duzezo(), color));
  }
}

// One small resource per value of its state enum, each display under a header line.
template <typename Resource, typename Print>
std::string EveryState(const google::protobuf::EnumDescriptor& states, Print print) {
  std::string text;
  for (int i = 0; i < states.value_count(); ++i) {
    const auto* state = states.value(i);
    Resource r;
    r.mutable_metadata()->set_id("id-of-" + std::string(state->name()));
    r.mutable_metadata()->set_name("name");
    r.mutable_metadata()->mutable_created_at()->set_seconds(kNow - 90);
    r.mutable_spec()->set_image("ubuntu:24.04");
    using StateEnum = std::remove_cvref_t<decltype(r.status().state())>;
    r.mutable_status()->set_state(static_cast<StateEnum>(state->number()));
    if (state->name() == "FAILED" || state->name() == "ERROR") {
      r.mutable_status()->mutable_state_details()->set_message("exit status 1");
    }
    text += "=== " + std::string(state->name()) + " ===\n" + print(r);
  }
  return text;
}

TEST(LayoutTest, EveryState) {
  for (bool color : {false, true}) {
    const std::string suffix = color ? "-color.txt" : ".txt";
    ExpectGolden("job-states" + suffix,
                 EveryState<Job>(*JobStatus::State_descriptor(),
                                 [color](const Job& r) { return JobText(r, color); }));
    ExpectGolden(
        "endpoint-states" + suffix,
        EveryState<Endpoint>(*EndpointStatus::State_descriptor(),
                             [color](const Endpoint& r) { return EndpointText(r, color); }));
    ExpectGolden("duzezo-states" + suffix,
                 EveryState<Duzezo>(*DuzezoStatus::State_descriptor(),
                                    [color](const Duzezo& r) { return DuzezoText(r, color); }));
  }
}

TEST(LayoutTest, LabelsAreSortedByKey) {
  Job job;
  for (char c = 'z'; c >= 'a'; --c) {
    (*job.mutable_metadata()->mutable_labels())[std::string(3, c)] = "v";
  }
  const std::string text = JobText(job);
  size_t at = text.find("Labels:\n");
  ASSERT_NE(at, std::string::npos);
  for (char c = 'a'; c <= 'z'; ++c) {
    const size_t next = text.find("  " + std::string(3, c) + ":  v\n", at);
    ASSERT_NE(next, std::string::npos) << c;
    at = next;
  }
}

TEST(LayoutTest, DiskTimeoutAndPricingRows) {
  struct Case {
    std::string name;
    std::function<void(Job&)> change;
    std::vector<std::string> shown;
    std::vector<std::string> not_shown;
  } cases[] = {
      {"no disk, timeout, pricing or preemption",
       [](Job&) {},
       {},
       {"Disk:", "Timeout:", "Pricing:", "Preemptible:", "Volumes:", "Instances:", "Endpoints:",
        "Labels:", "Message:", "Command:", "Args:"}},
      {"a disk of 0 bytes",
       [](Job& j) { j.mutable_spec()->mutable_disk()->set_type(DiskSpec::NETWORK_SSD); },
       {"  Disk:      - (NETWORK_SSD)\n"},
       {}},
      {"a disk type the schema does not name",
       [](Job& j) {
         j.mutable_spec()->mutable_disk()->set_size_bytes(1023);
         j.mutable_spec()->mutable_disk()->set_type(static_cast<DiskSpec::DiskType>(17));
       },
       {"  Disk:      1023 B (17)\n"},
       {}},
      {"a timeout of 1.5 seconds",
       [](Job& j) {
         j.mutable_spec()->mutable_timeout()->set_seconds(1);
         j.mutable_spec()->mutable_timeout()->set_nanos(500'000'000);
       },
       {"  Timeout:           1s\n"},
       {}},
      {"an on-demand model",
       [](Job& j) { j.mutable_spec()->mutable_pricing_model()->mutable_on_demand(); },
       {"  Pricing:   On-demand\n"},
       {}},
      {"a model with no kind",
       [](Job& j) { j.mutable_spec()->mutable_pricing_model(); },
       {},
       {"Pricing:"}},
      {"only public endpoints",
       [](Job& j) { j.mutable_status()->add_public_endpoints("198.51.100.1"); },
       {"\nEndpoints:\n    Public:  198.51.100.1\n"},
       {"Private:"}},
  };
  for (const Case& c : cases) {
    Job job;
    c.change(job);
    const std::string text = JobText(job);
    for (const std::string& s : c.shown) EXPECT_THAT(text, HasSubstr(s)) << c.name;
    for (const std::string& s : c.not_shown) EXPECT_THAT(text, Not(HasSubstr(s))) << c.name;
    EXPECT_THAT(text, HasSubstr("\nMetadata:\n")) << c.name;
  }
}

// Texts of the resource are data: escape sequences and control characters in them are
// left out, while the view's own colours stay.
TEST(LayoutTest, ResourceTextsCannotDriveTheTerminal) {
  const std::string hostile =
      "a\x1b]0;title\x07"
      "b\x1b[2Jc\rd";
  Job job;
  job.mutable_metadata()->set_name(hostile);
  job.mutable_metadata()->set_parent_id(hostile);
  (*job.mutable_metadata()->mutable_labels())[hostile] = hostile;
  job.mutable_spec()->set_image(hostile);
  job.mutable_spec()->add_volumes()->set_source(hostile);
  job.mutable_status()->set_state(JobStatus::RUNNING);
  job.mutable_status()->mutable_state_details()->set_message(hostile);
  job.mutable_status()->add_public_endpoints(hostile);
  auto* instance = job.mutable_status()->add_instances();
  instance->set_compute_instance_id(hostile);
  instance->set_compute_instance_state(InstanceStatus::STOPPED);
  Duzezo duzezo;
  duzezo.mutable_metadata()->set_name(hostile);
  duzezo.mutable_spec()->mutable_workspace()->set_container_path(hostile);
  duzezo.mutable_status()->add_public_endpoints(hostile);
  for (const std::string& text : {JobText(job, true), DuzezoText(duzezo, true)}) {
    EXPECT_THAT(text, Not(HasSubstr("title"))) << text;
    EXPECT_THAT(text, Not(HasSubstr("\x1b[2J"))) << text;
    EXPECT_THAT(text, Not(HasSubstr("\r"))) << text;
    EXPECT_THAT(text, HasSubstr("abcd")) << text;
  }
  EXPECT_THAT(JobText(job, true), HasSubstr("\x1b[32mRUNNING\x1b[0m"));
  EXPECT_THAT(JobText(job, true), HasSubstr("\x1b[90mSTOPPED\x1b[0m"));
  EXPECT_THAT(JobText(job, true), HasSubstr("\n  abcd:  abcd\n"));
}

TEST(LayoutTest, DuzezoRowsThatDependOnTheSpec) {
  Duzezo d;
  d.mutable_spec()->mutable_workspace();
  d.mutable_status()->add_instances()->set_compute_instance_id("computeinstance-e00x");
  const std::string text = DuzezoText(d);
  EXPECT_THAT(text, HasSubstr("Workspace:\n  Path:  -\n"));
  EXPECT_THAT(text, HasSubstr("    computeinstance-e00x  -           -          UNSPECIFIED\n"));
  EXPECT_THAT(text, HasSubstr("Container:\n\nResources:\n"));
  EXPECT_THAT(text, HasSubstr("  URL:  available once the Duzezo is running\n"));
}

}  // namespace
}  // namespace quorix::cli::ai::layout_test
