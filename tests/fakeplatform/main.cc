// quorix-fakeplatform: the fake platform as a program, for trying the CLI by hand.
//
//   quorix-fakeplatform --port 8443 [--plaintext] [--polls N] [--host 127.0.0.1] [--disks N]
//                       [--page-delay MS] [--cluster ID] [--foreign-operation ID]
//                       [--long-texts BYTES]
//
// It prints the settings that point the CLI at it and serves until interrupted. With
// --disks its disk lists hold N generated disks more (benchmarks of long lists), each with
// the fields a disk of the platform has set: metadata with two labels and both times, a
// spec, a status with an attachment; --page-delay answers each page of them MS
// milliseconds late, as a service that takes its time over a page does. --cluster serves a
// managed Kubernetes cluster of that ID in project-e00bench001, with a public endpoint and
// the test CA, as get-credentials needs it (benchmarks of the kubeconfig's rewrite).
// --foreign-operation answers every operation get with a done operation of that ID whose
// request holds an IAM service account: an answer whose Any is of another service's file
// (benchmarks of the types a run meets only once its threads run). --long-texts serves two
// disks whose state description holds BYTES of text: computedisk-e00textplain lines of
// plain words, computedisk-e00textdense the same dense in controls, bidirectional controls
// and marks (benchmarks of the output formats on long texts).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/testing/long_text.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/de8v/v1/cluster.pb.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace {

volatile sig_atomic_t stop = 0;

void OnSignal(int) { stop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: quorix-fakeplatform [--port N] [--host ADDRESS] [--plaintext] [--polls N] "
               "[--disks N] [--page-delay MS] [--cluster ID] [--foreign-operation ID] "
               "[--long-texts BYTES]\n");
  return 2;
}

template <typename T>
bool ParseInt(std::string_view text, T* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && *out >= 0;
}

// Generated disk `i`: every one different, of the size of a real one.
void MakeDisk(size_t i, google::protobuf::Message* resource) {
  auto& disk = static_cast<quorix::compute::v1::Disk&>(*resource);
  const std::string n = std::to_string(i);
  const std::string id =
      "computedisk-e00bench" + std::string(10 - std::min<size_t>(n.size(), 10), '0') + n;
  auto* md = disk.mutable_metadata();
  md->set_id(id);
  md->set_parent_id("project-e00bench001");
  md->set_name("bench-disk-" + n);
  md->set_resource_version(static_cast<int64_t>(i % 7 + 1));
  md->mutable_created_at()->set_seconds(1714557600 + static_cast<int64_t>(i));
  md->mutable_updated_at()->set_seconds(1714557600 + static_cast<int64_t>(i) + 3600);
  md->mutable_updated_at()->set_nanos(static_cast<int32_t>(i % 1000) * 1000000);
  (*md->mutable_labels())["team"] = i % 2 == 0 ? "storage" : "compute";
  (*md->mutable_labels())["env"] = "bench";
  auto* spec = disk.mutable_spec();
  spec->set_size_gibibytes(static_cast<int64_t>(8 << (i % 6)));
  spec->set_block_size_bytes(4096);
  spec->set_type(i % 3 == 0 ? quorix::compute::v1::DiskSpec::NETWORK_HDD
                            : quorix::compute::v1::DiskSpec::NETWORK_SSD);
  spec->set_source_image_id("computeimage-e00ubuntu2204");
  auto* status = disk.mutable_status();
  status->set_state(quorix::compute::v1::DiskStatus::READY);
  status->set_read_write_attachment("computeinstance-e00bench" + n);
  status->set_source_image_id("computeimage-e00ubuntu2204");
  status->set_size_bytes(static_cast<int64_t>(8 << (i % 6)) << 30);
  status->set_block_size_bytes(4096);
  status->set_source_image_cpu_architecture(quorix::compute::v1::DiskStatus::AMD64);
}

}  // namespace

int main(int argc, char** argv) {
  quorix::fakeplatform::FakePlatform::Options options;
  size_t disks = 0;
  int page_delay_ms = 0;
  std::string cluster;
  std::string foreign_operation;
  size_t long_texts = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--plaintext") {
      options.tls = false;
    } else if (arg == "--port" && has_value) {
      if (!ParseInt(argv[++i], &options.port)) return Usage();
    } else if (arg == "--polls" && has_value) {
      if (!ParseInt(argv[++i], &options.operation_polls)) return Usage();
    } else if (arg == "--disks" && has_value) {
      if (!ParseInt(argv[++i], &disks)) return Usage();
    } else if (arg == "--page-delay" && has_value) {
      if (!ParseInt(argv[++i], &page_delay_ms)) return Usage();
    } else if (arg == "--cluster" && has_value) {
      cluster = argv[++i];
    } else if (arg == "--foreign-operation" && has_value) {
      foreign_operation = argv[++i];
    } else if (arg == "--long-texts" && has_value) {
      if (!ParseInt(argv[++i], &long_texts)) return Usage();
    } else if (arg == "--host" && has_value) {
      options.host = argv[++i];
    } else {
      return Usage();
    }
  }
  auto platform = quorix::fakeplatform::FakePlatform::Start(options);
  if (!platform) {
    std::fprintf(stderr, "quorix-fakeplatform: cannot listen on %s:%d\n", options.host.c_str(),
                 options.port);
    return 1;
  }
  if (disks > 0) {
    platform->ServeGenerated(quorix::compute::v1::Disk::descriptor()->full_name(), disks, MakeDisk);
  }
  if (!cluster.empty()) {
    quorix::de8v::v1::Cluster c;
    c.mutable_metadata()->set_id(cluster);
    c.mutable_metadata()->set_parent_id("project-e00bench001");
    c.mutable_metadata()->set_name("bench-cluster");
    auto* control_plane = c.mutable_status()->mutable_control_plane();
    control_plane->mutable_endpoints()->set_public_endpoint("https://" + options.host + ":6443");
    control_plane->mutable_auth()->set_cluster_ca_certificate(quorix::testing::TestCA().ca_pem);
    platform->Put(c);
  }
  if (!foreign_operation.empty()) {
    quorix::iam::v1::ServiceAccount account;
    account.mutable_metadata()->set_id("serviceaccount-e00bench001");
    account.mutable_metadata()->set_parent_id("project-e00bench001");
    account.mutable_metadata()->set_name("bench-account");
    account.mutable_spec()->set_description("held by a disk operation");
    quorix::common::v1::Operation op;
    op.set_id(foreign_operation);
    op.set_description("an operation holding a service account");
    op.set_resource_id("serviceaccount-e00bench001");
    op.mutable_request()->PackFrom(account);
    op.mutable_status()->set_code(0);
    op.mutable_created_at()->set_seconds(1714557600);
    op.mutable_finished_at()->set_seconds(1714557660);
    platform->Respond("/quorix.common.v1.OperationService/Get", op,
                      quorix::fakeplatform::FakePlatform::kAlways);
  }
  for (const bool dense : {false, true}) {
    if (long_texts == 0) break;
    quorix::compute::v1::Disk disk;
    MakeDisk(0, &disk);
    disk.mutable_metadata()->set_id(dense ? "computedisk-e00textdense"
                                          : "computedisk-e00textplain");
    disk.mutable_status()->set_state_description(quorix::testing::LongText(long_texts, dense));
    platform->Put(disk);
  }
  if (page_delay_ms > 0) {
    platform->Delay("/quorix.compute.v1.DiskService/List",
                    std::chrono::milliseconds(page_delay_ms));
  }
  std::printf("fake platform listening on %s (%s)\n", platform->address().c_str(),
              platform->tls() ? "TLS" : "plaintext");
  if (platform->tls()) {
    std::printf("export GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=%s\n",
                quorix::testing::TestCA().ca_path.c_str());
  }
  std::printf("export XRQ_OVERRIDE_RESOLVERS='%s'\n", platform->OverrideResolvers().c_str());
  std::fflush(stdout);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  while (!stop) pause();
  return 0;
}
