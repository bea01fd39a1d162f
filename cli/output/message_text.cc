#include "cli/output/message_text.h"

#include "cli/output/json_writer.h"
#include "cli/output/proto_encoder.h"
#include "cli/output/yaml_writer.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;

namespace {

// Reserves room for the text of `message`, so that a long list is not copied each time
// the text outgrows its buffer: the indented forms run to about twice the binary size,
// and reserved pages that are never written cost no memory.
void ReserveText(std::string& out, const pb::Message& message) {
  out.reserve(message.ByteSizeLong() * 2 + 64);
}

}  // namespace

Result<std::string> MarshalJSON(const pb::Message& message, bool emit_unpopulated) {
  std::string out;
  ReserveText(out, message);
  JsonWriter writer(&out, 2);
  if (Status s = EncodeMessage(message, writer, EncodeOptions{emit_unpopulated}); !s)
    return Fail(s.error());
  return out;
}

Result<std::string> MarshalYAML(const pb::Message& message, bool emit_unpopulated) {
  std::string out;
  ReserveText(out, message);
  YamlWriter writer(&out, 2);
  if (Status s = EncodeMessage(message, writer, EncodeOptions{emit_unpopulated}); !s)
    return Fail(s.error());
  return out;
}

}  // namespace quorix::cli::io
