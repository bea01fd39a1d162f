// TextSink: the part of a text writer's ValueSink that holds its text (a string the
// caller owns) and, once it is given a stream, hands that text on in pieces as it grows,
// so that a long text never stands whole in memory. JsonWriter and YamlWriter are text
// sinks.
#ifndef QUORIX_CLI_OUTPUT_TEXT_SINK_H_
#define QUORIX_CLI_OUTPUT_TEXT_SINK_H_

#include <cstddef>
#include <ostream>
#include <string>

#include "cli/output/value_sink.h"

namespace quorix::cli::io {

class TextSink : public ValueSink {
 public:
  /// From now on, writes the text to `stream` in pieces of about `piece` bytes as it grows,
  /// so that a long text never stands whole in memory; Flush writes the rest.
  void StreamTo(std::ostream* stream, size_t piece = 64 << 10) {
    stream_ = stream;
    piece_ = piece;
  }
  /// Writes what is left to the stream given to StreamTo; whether the stream is good.
  bool Flush() {
    if (stream_ == nullptr) return true;
    stream_->write(out_->data(), static_cast<std::streamsize>(out_->size()));
    out_->clear();
    return static_cast<bool>(*stream_);
  }

 protected:
  explicit TextSink(std::string* out) : out_(out) {}
  /// Hands the text on once a piece of it is ready; the writers call it after each value.
  void MaybeFlush() {
    if (stream_ != nullptr && out_->size() >= piece_) Flush();
  }

  /// The text written so far (what is left of it once streaming).
  std::string* const out_;

 private:
  std::ostream* stream_ = nullptr;
  size_t piece_ = 0;
};

}  // namespace quorix::cli::io

#endif  // QUORIX_CLI_OUTPUT_TEXT_SINK_H_
