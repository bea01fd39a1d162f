// The request input reader never crashes on any document, JSON or YAML. The first byte picks
// the request it is read into, the rest is the document on standard input; a request read
// from a document reads back the same from its own JSON text.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/input/input.h"
#include "cli/output/output.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/compute/v1/instance_service.pb.h"

namespace {

namespace pb = google::protobuf;
namespace compute = quorix::compute::v1;

std::unique_ptr<pb::Message> Request(uint8_t pick) {
  switch (pick % 4) {
    case 0:
      return std::make_unique<compute::CreateInstanceRequest>();
    case 1:
      return std::make_unique<compute::UpdateInstanceRequest>();
    case 2:
      return std::make_unique<compute::CreateDiskRequest>();
    default:
      return std::make_unique<compute::ListInstancesRequest>();
  }
}

std::string Bytes(const pb::Message& m) {
  std::string out;
  pb::io::StringOutputStream stream(&out);
  pb::io::CodedOutputStream coded(&stream);
  coded.SetSerializationDeterministic(true);
  m.SerializeToCodedStream(&coded);
  coded.Trim();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::unique_ptr<pb::Message> request = Request(data[0]);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const auto mask =
      quorix::cli::io::UnmarshalInputWithMask(in, "-", request.get(), "", quorix::Environment());
  if (!mask) return 0;
  const auto json = quorix::cli::io::MarshalJSON(*request, /*emit_unpopulated=*/false);
  if (!json) __builtin_trap();
  std::unique_ptr<pb::Message> again = Request(data[0]);
  std::istringstream none;
  if (!quorix::cli::io::UnmarshalInput(none, *json, again.get(), "", quorix::Environment()))
    __builtin_trap();
  if (Bytes(*again) != Bytes(*request)) __builtin_trap();
  return 0;
}
