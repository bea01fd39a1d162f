// The fixture of end-to-end tests against the fake platform: a platform on loopback and a
// runner of the real binary whose default profile "dev" (endpoint api.test) has a parent
// ID, with an IAM token in its environment and every call aimed at the platform.
//
//   class DiskTest : public e2e::FakePlatformTest {
//    protected:
//     void SetUp() override {
//       ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00one0001"));
//       platform_->Put(disk);
//     }
//   };
//   TEST_F(DiskTest, Get) {
//     e2e::RunResult r = cli_.Run({"compute", "disk", "get", "computedisk-e00d1"});
//     auto sent = OnlyRequest<GetDiskRequest>("/quorix.compute.v1.DiskService/Get");
//   }
#ifndef QUORIX_TESTS_E2E_PLATFORM_FIXTURE_H_
#define QUORIX_TESTS_E2E_PLATFORM_FIXTURE_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorix/ai/v1/job.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::e2e {

/// The configuration of one profile "dev", the default, with endpoint api.test and the
/// parent ID `parent_id`.
inline std::string DevProfileConfig(std::string_view parent_id) {
  return std::string(
             "default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
             "        parent-id: ") +
         std::string(parent_id) + "\n";
}

/// How many times `part` stands in `text` (overlapping ones counted too).
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// The words `head` and then `tail`: a command's words before its arguments.
inline std::vector<std::string> Words(std::vector<std::string> head,
                                      const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

/// See the file comment.
class FakePlatformTest : public ::testing::Test {
 protected:
  /// Runs the quorix binary the build made (or `binary`).
  explicit FakePlatformTest(std::string binary = "") : cli_(std::move(binary)) {}

  /// Starts the platform (a fatal failure when it cannot), writes the "dev" profile with
  /// `parent_id`, sets the token and aims the runner at the platform.
  void StartPlatform(std::string_view parent_id, fakeplatform::FakePlatform::Options options = {}) {
    platform_ = fakeplatform::FakePlatform::Start(std::move(options));
    ASSERT_NE(platform_, nullptr) << "the fake platform did not start";
    cli_.WriteConfig(DevProfileConfig(parent_id));
    cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.test-token");
    cli_.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  }

  /// Puts the AI job `id` of `parent_id` on the platform: what a job's logs are asked of.
  void PutJob(const std::string& id, std::string_view parent_id) {
    ::quorix::ai::v1::Job job;
    job.mutable_metadata()->set_id(id);
    job.mutable_metadata()->set_parent_id(std::string(parent_id));
    platform_->Put(job);
  }

  /// The one request the platform received for `method` (a failure, and an empty
  /// request, when there was none; a failure, and the last, when there were more).
  template <typename T>
  T OnlyRequest(std::string_view method) {
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(method);
    EXPECT_EQ(calls.size(), 1u) << method;
    if (calls.empty()) return T();
    return static_cast<const T&>(*calls.back().request);
  }

  /// Aims the binary's temporary files (TMPDIR) at HOME/tmp, which it creates, and returns
  /// that directory.
  std::string UseTempDir() {
    std::string tmp = cli_.HomePath("tmp");
    std::filesystem::create_directories(tmp);
    cli_.SetEnv("TMPDIR", tmp);
    return tmp;
  }

  /// Writes the editor script HOME/`name`, which runs `body` on the file it is given last
  /// ($f), and returns its path.
  std::string WriteEditor(const std::string& body, const std::string& name = "ed.sh") {
    const std::string path = cli_.HomePath(name);
    std::ofstream(path) << "#!/bin/sh\nfor f; do :; done\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }

  /// The X-ResetMask values of the one call of `method` (a failure, and none, when there
  /// was no call; a failure, and the first call's, when there were more).
  std::vector<std::string> ResetMasks(std::string_view method) {
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(method);
    EXPECT_EQ(calls.size(), 1u) << method;
    std::vector<std::string> masks;
    if (calls.empty()) return masks;
    for (std::string_view v : calls[0].metadata.Get("x-resetmask")) masks.emplace_back(v);
    return masks;
  }

  /// Stops the platform before the fixture's own members go, which its handlers read.
  void TearDown() override { platform_.reset(); }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  CliRunner cli_;
};

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_PLATFORM_FIXTURE_H_
