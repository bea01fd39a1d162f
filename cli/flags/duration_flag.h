// DurationFlag: a flag that fills a google.protobuf.Duration.
//
// The text is the plain duration text ("300ms", "-1.5h", "2h45m", "0"); it must fit in a
// signed 64-bit count of nanoseconds. Each Set makes a new message: seconds truncated
// toward zero, nanoseconds the remainder with the same sign (-1.5s gives -1 s and
// -500000000 ns). Unset, the flag holds no message and prints as "".
#ifndef QUORIX_CLI_FLAGS_DURATION_FLAG_H_
#define QUORIX_CLI_FLAGS_DURATION_FLAG_H_

#include <google/protobuf/duration.pb.h>

#include <memory>

#include "cli/flags/value.h"

namespace quorix::cli::flags {

/// See the file comment; "duration" in help.
class DurationFlag final : public Value {
 public:
  DurationFlag() = default;

  /// "" while unset; else the canonical duration text ("1h30m0s", "1.5ms").
  std::string String() const override;
  /// Reads the text; an error is the duration reader's, and the value stays.
  Status Set(std::string_view text) override;
  std::string_view Type() const override { return "duration"; }

  /// The message, or null while the flag was never set.
  const google::protobuf::Duration* Value() const { return value_.get(); }

 private:
  std::unique_ptr<google::protobuf::Duration> value_;
};

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_DURATION_FLAG_H_
