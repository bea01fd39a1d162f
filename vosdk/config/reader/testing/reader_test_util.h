// A fixture for tests of the configuration reader: a temporary HOME, the reader's
// environment variables unset, and a metadata probe that never leaves 127.0.0.1 (a port
// that refuses, and a token file in the temporary HOME that does not exist).
#ifndef QUORIX_VOSDK_CONFIG_READER_TESTING_READER_TEST_UTIL_H_
#define QUORIX_VOSDK_CONFIG_READER_TESTING_READER_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vosdk/auth/testing/http_test_server.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::config::reader::testing {

/// Records the reader's own events, and the token sources' as lines.
class RecordingReaderMetrics : public ExpandedAuthMetrics {
 public:
  RecordingReaderMetrics() : ExpandedAuthMetrics(nullptr) {}
  void ConfigLoad(const conn::CallContext&, std::string_view source, std::string_view status,
                  std::chrono::nanoseconds) override {
    Add("ConfigLoad " + std::string(source) + " " + std::string(status));
  }
  void CredentialsResolve(const conn::CallContext&, std::string_view source,
                          std::string_view status, std::chrono::nanoseconds) override {
    Add("CredentialsResolve " + std::string(source) + " " + std::string(status));
  }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mu_);
    return events_;
  }

 private:
  void Add(std::string e) {
    std::lock_guard lock(mu_);
    events_.push_back(std::move(e));
  }
  mutable std::mutex mu_;
  std::vector<std::string> events_;
};

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() {
    probe.token_endpoint =
        "http://127.0.0.1:" + std::to_string(auth::testing::RefusingPort()) + "/v1/iam/sa/token";
    probe.token_file_path = home.Path("mnt/cloud-metadata/token");
    auto [l, capture] = auth::testing::LogCapture::Make();
    logger = l;
    logs = capture;
  }

  /// A reader with the loopback probe, the capturing logger and the metrics sink first,
  /// then `options`.
  std::shared_ptr<ConfigReader> Make(std::vector<std::shared_ptr<const Option>> options = {}) {
    std::vector<std::shared_ptr<const Option>> all = {WithMetadataProbe(probe), WithLogger(logger),
                                                      reader::WithMetrics(metrics)};
    all.insert(all.end(), options.begin(), options.end());
    return NewConfigReader(all);
  }
  void WriteConfig(std::string_view text) { config::testing::WriteFile(ConfigPath(), text); }
  std::string ConfigPath() const { return home.Path(".quorix/config.yaml"); }

  config::testing::TempHome home;
  config::testing::ScopedEnv no_profile{"QUORIX_PROFILE", nullptr};
  config::testing::ScopedEnv no_endpoint{"QUORIX_ENDPOINT", nullptr};
  config::testing::ScopedEnv no_token{"QUORIX_IAM_TOKEN", nullptr};
  MetadataProbe probe;
  quorix::log::Logger logger;
  std::shared_ptr<auth::testing::LogCapture> logs;
  std::shared_ptr<RecordingReaderMetrics> metrics = std::make_shared<RecordingReaderMetrics>();
};

}  // namespace vosdk::config::reader::testing

#endif  // QUORIX_VOSDK_CONFIG_READER_TESTING_READER_TEST_UTIL_H_
