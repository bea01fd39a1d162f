#include "vosdk/config/reader/metadata_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/config/reader/testing/reader_test_util.h"

namespace vosdk::config::reader {
namespace {

using auth::testing::HttpTestServer;
using config::testing::ScopedEnv;
using config::testing::WriteFile;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;
using ::testing::HasSubstr;
using testing::ReaderTest;

// A metadata service that answers with the scripted statuses in turn (the last repeats).
class ScriptedMetadata {
 public:
  explicit ScriptedMetadata(std::vector<int> statuses)
      : statuses_(std::move(statuses)),
        server_([this](const httplib::Request&, httplib::Response& res) {
          std::lock_guard lock(mu_);
          res.status = statuses_[std::min(next_++, statuses_.size() - 1)];
          res.set_content("{\"access_token\": \"ignored\"}", "application/json");
        }) {}
  std::string Url() const { return server_.Url("/v1/iam/sa/token"); }
  int Requests() const { return server_.RequestCount(); }
  std::vector<auth::testing::RecordedRequest> Recorded() const { return server_.Requests(); }

 private:
  std::mutex mu_;
  std::vector<int> statuses_;
  size_t next_ = 0;
  HttpTestServer server_;
};

class MetadataProbeTest : public ReaderTest {
 protected:
  // Loads without a configuration file; true when the machine profile was made.
  std::shared_ptr<ConfigReader> LoadWithoutFile(quorix::Status* status = nullptr) {
    auto reader = Make();
    quorix::Status s = reader->Load({});
    if (status) *status = s;
    return reader;
  }
  void MountTokenFile() { WriteFile(probe.token_file_path, "mounted-token\n"); }
};

TEST_F(MetadataProbeTest, AnAcceptedProbeGivesTheMetadataEndpointEvenWithATokenFile) {
  ScriptedMetadata metadata({200});
  probe.token_endpoint = metadata.Url();
  MountTokenFile();
  quorix::Status s;
  auto reader = LoadWithoutFile(&s);
  ASSERT_THAT(s, IsOk());
  EXPECT_EQ(reader->CurrentProfileName(), "virtual");
  std::shared_ptr<Profile> p = reader->GetConfig()->profiles.at("virtual");
  EXPECT_EQ(p->token_endpoint, metadata.Url());
  EXPECT_EQ(p->token_file, "");
  EXPECT_EQ(p->endpoint, DefaultAPIEndpoint());
  EXPECT_EQ(reader->Endpoint(), DefaultAPIEndpoint());
  EXPECT_EQ(reader->GetConfig()->default_profile, "virtual");
  EXPECT_FALSE(std::filesystem::exists(ConfigPath()));  // nothing is written
  ASSERT_EQ(metadata.Requests(), 1);
  EXPECT_EQ(metadata.Recorded()[0].metadata_header, "true");
  EXPECT_THAT(logs->Matching("using virtual machine profile"), ::testing::SizeIs(1));
}

TEST_F(MetadataProbeTest, OtherStatusesAreAskedOnceThenTheTokenFileDecides) {
  ScriptedMetadata metadata({404});
  probe.token_endpoint = metadata.Url();
  MountTokenFile();
  auto reader = LoadWithoutFile();
  EXPECT_EQ(metadata.Requests(), 1);
  std::shared_ptr<Profile> p = reader->GetConfig()->profiles.at("virtual");
  EXPECT_EQ(p->token_file, probe.token_file_path);
  EXPECT_EQ(p->token_endpoint, "");
  EXPECT_THAT(logs->Matching("metadata token probe request returned non-OK status"),
              ::testing::ElementsAre(HasSubstr("status=404 attempt=1")));
}

TEST_F(MetadataProbeTest, FailingAnswersAreAskedAgainAfterGrowingWaits) {
  ScriptedMetadata metadata({503, 503, 200});
  probe.token_endpoint = metadata.Url();
  auto reader = LoadWithoutFile();
  ASSERT_EQ(metadata.Requests(), 3);
  const auto r = metadata.Recorded();
  EXPECT_GE(r[1].at - r[0].at, milliseconds(200));
  EXPECT_GE(r[2].at - r[1].at, milliseconds(400));
  EXPECT_EQ(reader->GetConfig()->profiles.at("virtual")->token_endpoint, metadata.Url());
}

TEST_F(MetadataProbeTest, ThreeFailuresMeanNoEndpoint) {
  ScriptedMetadata metadata({500});
  probe.token_endpoint = metadata.Url();
  quorix::Status s;
  LoadWithoutFile(&s);
  EXPECT_EQ(metadata.Requests(), 3);
  EXPECT_THAT(s, IsErrorKind<MissingConfigError>());
  EXPECT_THAT(logs->Matching("non-OK status"), ::testing::SizeIs(3));
}

TEST_F(MetadataProbeTest, TransportFailuresEndTheProbeAtOnce) {
  auth::testing::SilentServer silent;
  probe.token_endpoint = silent.Url("/v1/iam/sa/token");
  MountTokenFile();
  const auto start = std::chrono::steady_clock::now();
  auto reader = LoadWithoutFile();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, milliseconds(490));  // the 500 ms bound of one attempt
  EXPECT_EQ(reader->GetConfig()->profiles.at("virtual")->token_file, probe.token_file_path);
  EXPECT_THAT(logs->Matching("metadata token probe request failed"),
              ::testing::ElementsAre(HasSubstr("context deadline exceeded\" attempt=1")));

  // A refused connection: one attempt too.
  MetadataProbe refused = probe.WithDefaults();
  refused.token_endpoint =
      "http://127.0.0.1:" + std::to_string(auth::testing::RefusingPort()) + "/v1/iam/sa/token";
  EXPECT_FALSE(refused.HasIMDSToken(logger, {}));
}

TEST_F(MetadataProbeTest, AnEndedContextStopsTheWaitAndTheTokenFileStillDecides) {
  ScriptedMetadata metadata({503});
  probe.token_endpoint = metadata.Url();
  MountTokenFile();
  // A retry wait far longer than the context: the context ends it, however slowly the
  // first request was answered on a loaded machine.
  probe.base_backoff = std::chrono::minutes(1);
  auto reader = Make();
  auto [ctx, cancel] = conn::CallContext().WithTimeout(milliseconds(1500));
  ASSERT_THAT(reader->Load(ctx), IsOk());
  EXPECT_EQ(metadata.Requests(), 1);
  EXPECT_EQ(reader->GetConfig()->profiles.at("virtual")->token_file, probe.token_file_path);
  EXPECT_THAT(logs->Matching("metadata token probe retry canceled"), ::testing::SizeIs(1));
}

TEST_F(MetadataProbeTest, TheTokenFileMustBeAFile) {
  std::filesystem::create_directories(probe.token_file_path);
  MetadataProbe p = probe;
  EXPECT_FALSE(p.HasTokenFile());
  std::filesystem::remove(probe.token_file_path);
  EXPECT_FALSE(p.HasTokenFile());
  WriteFile(probe.token_file_path, "");
  ::chmod(probe.token_file_path.c_str(), 0);  // exists, whether or not it can be read
  EXPECT_TRUE(p.HasTokenFile());
}

TEST_F(MetadataProbeTest, WithoutEitherTheConfigurationIsMissing) {
  quorix::Status s;
  auto reader = LoadWithoutFile(&s);
  EXPECT_THAT(s, IsErrorWithMessage("missing configuration: open " + ConfigPath() +
                                    ": no such file or directory"));
  EXPECT_TRUE(reader->GetConfig()->profiles.empty());
  EXPECT_EQ(reader->CurrentProfileName(), "");
}

TEST_F(MetadataProbeTest, TheMachineProfileMeetsTheEnvironmentLikeAnyOther) {
  MountTokenFile();
  {
    ScopedEnv env("QUORIX_PROFILE", "prod");
    quorix::Status s;
    LoadWithoutFile(&s);
    EXPECT_THAT(s, IsErrorWithMessage("get profile: unknown profile \"prod\""));
  }
  ScopedEnv env("QUORIX_ENDPOINT", "custom.example.net");
  auto reader = LoadWithoutFile();
  EXPECT_EQ(reader->Endpoint(), "custom.example.net");
  EXPECT_EQ(reader->CurrentProfileName(), "virtual");
}

TEST(MetadataProbeDefaultsTest, EmptyFieldsTakeTheDefaults) {
  MetadataProbe p = MetadataProbe{.max_attempts = -2}.WithDefaults();
  EXPECT_EQ(p.token_endpoint, DefaultMetadataTokenEndpoint());
  EXPECT_THAT(p.token_endpoint, ::testing::StartsWith("http://"));
  EXPECT_THAT(p.token_endpoint, ::testing::EndsWith("/v1/iam/sa/token"));
  EXPECT_EQ(p.token_file_path, "/mnt/cloud-metadata/token");
  EXPECT_EQ(p.timeout, milliseconds(500));
  EXPECT_EQ(p.max_attempts, 3);
  EXPECT_EQ(p.base_backoff, milliseconds(200));
  EXPECT_NE(p.http_client, nullptr);
  MetadataProbe kept =
      MetadataProbe{.token_endpoint = "http://127.0.0.1:1/x", .max_attempts = 5}.WithDefaults();
  EXPECT_EQ(kept.token_endpoint, "http://127.0.0.1:1/x");
  EXPECT_EQ(kept.max_attempts, 5);
  EXPECT_TRUE(ShouldRetryMetadataProbe(429));
  EXPECT_TRUE(ShouldRetryMetadataProbe(500));
  EXPECT_TRUE(ShouldRetryMetadataProbe(599));
  EXPECT_FALSE(ShouldRetryMetadataProbe(404));
  EXPECT_FALSE(ShouldRetryMetadataProbe(499));
}

}  // namespace
}  // namespace vosdk::config::reader
