// A log handler that keeps its lines in memory and may be written from several threads.
#ifndef QUORIX_VOSDK_AUTH_TESTING_LOG_CAPTURE_H_
#define QUORIX_VOSDK_AUTH_TESTING_LOG_CAPTURE_H_

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"

namespace vosdk::auth::testing {

/// Keeps every record at or above its level as a text line (without the time).
class LogCapture : public quorix::log::Handler {
 public:
  explicit LogCapture(quorix::log::Level level = quorix::log::Level::kDebug) : level_(level) {}
  bool Enabled(quorix::log::Level level) const override { return level >= level_; }
  void Handle(const quorix::log::Record& record) override {
    std::string line = quorix::log::FormatRecord(record, /*with_time=*/false);
    std::lock_guard lock(mu_);
    lines_.push_back(std::move(line));
  }
  /// The lines so far.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mu_);
    return lines_;
  }
  /// The lines that contain `part`.
  std::vector<std::string> Matching(std::string_view part) const {
    std::vector<std::string> out;
    for (std::string& line : Lines()) {
      if (line.find(part) != std::string::npos) out.push_back(std::move(line));
    }
    return out;
  }
  /// A logger that writes here.
  static std::pair<quorix::log::Logger, std::shared_ptr<LogCapture>> Make() {
    auto capture = std::make_shared<LogCapture>();
    return {quorix::log::Logger(capture), capture};
  }

 private:
  quorix::log::Level level_;
  mutable std::mutex mu_;
  std::vector<std::string> lines_;
};

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_LOG_CAPTURE_H_
