#include "vosdk/conn/blocking_call.h"

#include <google/protobuf/message.h>
#include <google/protobuf/message_lite.h>
#include <grpc/byte_buffer.h>
#include <grpc/byte_buffer_reader.h>
#include <grpc/slice.h>
#include <grpc/support/alloc.h>
#include <grpc/support/time.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/impl/rpc_method.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vosdk/conn/grpc_hand_back.h"
#include "vosdk/conn/grpc_log.h"
#include "vosdk/conn/grpc_reach.h"
#include "vosdk/conn/metadata.h"
#include "vosdk/proto/registry/read_message.h"
#include "vosdk/proto/sanitize/secret_texts.h"

namespace vosdk::conn {
namespace {

grpc_slice SliceOf(std::string_view text) {
  return grpc_slice_from_static_buffer(text.data(), text.size());
}

std::string_view ViewOf(const grpc_slice& slice) {
  return {reinterpret_cast<const char*>(GRPC_SLICE_START_PTR(slice)), GRPC_SLICE_LENGTH(slice)};
}

// The error details a server sends with a failure, as gRPC's C++ status carries them.
std::string ErrorDetails(const grpc_metadata_array& trailer) {
  for (size_t i = 0; i < trailer.count; ++i) {
    if (ViewOf(trailer.metadata[i].key) == "grpc-status-details-bin") {
      return std::string(ViewOf(trailer.metadata[i].value));
    }
  }
  return {};
}

// gRPC's header or trailer appended to `to`, read inside the hand-back into metadata of
// its own first (grpc_hand_back.h), so that `to` is written where the sanitizer sees it.
void TakeMetadata(const grpc_metadata_array& from, Metadata& to) {
  Metadata taken;
  {
    GrpcHandBack hand_back;
    for (size_t i = 0; i < from.count; ++i) {
      taken.Append(ViewOf(from.metadata[i].key), ViewOf(from.metadata[i].value));
    }
  }
  for (const auto& [key, value] : taken.entries()) to.Append(key, value);
}

// The bytes of a response, copied out of gRPC's buffer inside the hand-back, and the
// buffer given back; false when gRPC cannot read it (a compression it does not know).
// gRPC's reader undoes the compression the server applied.
bool TakeBytes(grpc_byte_buffer* received, std::string& bytes) {
  GrpcHandBack hand_back;
  grpc_byte_buffer_reader reader;
  const bool readable = grpc_byte_buffer_reader_init(&reader, received) != 0;
  if (readable) {
    bytes.reserve(grpc_byte_buffer_length(reader.buffer_out));
    grpc_slice slice;
    while (grpc_byte_buffer_reader_next(&reader, &slice) != 0) {
      bytes.append(ViewOf(slice));
      grpc_slice_unref(slice);
    }
    grpc_byte_buffer_reader_destroy(&reader);
  }
  grpc_byte_buffer_destroy(received);
  return readable;
}

// The response decoded from gRPC's bytes, which it takes over; whether it decoded. The
// decoding runs on the program's own copy of the bytes, where the sanitizer sees it.
// `nesting` tells a failure of bytes that nest deeper than the program reads.
bool TakeResponse(grpc_byte_buffer* received, google::protobuf::MessageLite* response,
                  int& nesting) {
  std::string bytes;
  if (!TakeBytes(received, bytes)) return false;
  const auto read = vosdk::proto::ReadMessage(bytes, *response);
  if (!read) nesting = read.error().nesting;
  return read.has_value();
}

// The failure of an answer that came but does not decode as `type`: the service's fault,
// not a method it lacks. `why` is the library's line about it, when it gave one; its first
// sentence is for the reader (the rest advises the schema's authors).
grpc::Status UndecodedAnswer(const std::string& type, std::string_view why) {
  why = why.substr(0, why.find(". "));
  while (!why.empty() && (why.back() == '.' || why.back() == ' ' || why.back() == '\n')) {
    why.remove_suffix(1);
  }
  return grpc::Status(grpc::StatusCode::INTERNAL,
                      "cannot read the service's answer (" + type + "): " +
                          (why.empty() ? "its bytes are not a valid message" : std::string(why)));
}

}  // namespace

QueuePool::Lease::Lease(QueuePool& pool, std::unique_ptr<grpc::CompletionQueue> queue)
    : pool_(pool), queue_(std::move(queue)) {}

QueuePool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), queue_(std::move(other.queue_)) {}

QueuePool::Lease::~Lease() {
  if (!queue_) return;
  std::lock_guard lock(pool_.mu_);
  pool_.idle_.push_back(std::move(queue_));
}

QueuePool::QueuePool() = default;

// Every queue is idle by now (a lease cannot outlive its pool); destroying one shuts it
// down.
QueuePool::~QueuePool() = default;

QueuePool::Lease QueuePool::Borrow() {
  {
    std::lock_guard lock(mu_);
    if (!idle_.empty()) {
      std::unique_ptr<grpc::CompletionQueue> queue = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(queue));
    }
    ++made_;
  }
  return Lease(*this, NewPluckQueue());
}

size_t QueuePool::made() const {
  std::lock_guard lock(mu_);
  return made_;
}

BlockingUnaryCall::BlockingUnaryCall(grpc::Channel& channel,
                                     const grpc::internal::RpcMethod& method,
                                     const QueuePool::Lease& queue,
                                     std::optional<std::chrono::nanoseconds> time_left)
    : queue_(queue.queue().cq()) {
  const gpr_timespec deadline =
      time_left ? gpr_time_add(gpr_now(GPR_CLOCK_MONOTONIC),
                               gpr_time_from_nanos(time_left->count(), GPR_TIMESPAN))
                : gpr_inf_future(GPR_CLOCK_REALTIME);
  grpc_channel* core = CoreChannelOf(channel);
  if (method.channel_tag() != nullptr) {
    call_ = grpc_channel_create_registered_call(core, nullptr, GRPC_PROPAGATE_DEFAULTS, queue_,
                                                method.channel_tag(), deadline, nullptr);
  } else {
    const grpc_slice path = grpc_slice_from_static_string(method.name());
    call_ = grpc_channel_create_call(core, nullptr, GRPC_PROPAGATE_DEFAULTS, queue_, path, nullptr,
                                     deadline, nullptr);
  }
  grpc_metadata_array_init(&header_);
  grpc_metadata_array_init(&trailer_);
}

BlockingUnaryCall::~BlockingUnaryCall() {
  // The arrays and the call hold memory gRPC's threads wrote.
  GrpcHandBack hand_back;
  grpc_metadata_array_destroy(&header_);
  grpc_metadata_array_destroy(&trailer_);
  grpc_call_unref(call_);
}

void BlockingUnaryCall::AddHeader(std::string_view key, std::string_view value) {
  grpc_metadata entry = {};
  entry.key = SliceOf(key);
  entry.value = SliceOf(value);
  headers_.push_back(entry);
}

void BlockingUnaryCall::Cancel() { grpc_call_cancel(call_, nullptr); }

grpc::Status BlockingUnaryCall::Run(const google::protobuf::MessageLite& request,
                                    google::protobuf::MessageLite* response) {
  // gRPC's traces dump the bytes of both: what the request carries is held before it goes,
  // and gRPC's lines wait until what the answer carries is held too. Without a written line
  // there is nothing to hold (nor types to look at, which may not be registered yet).
  const bool written = GrpcLinesWritten();
  const auto* typed_request = dynamic_cast<const google::protobuf::Message*>(&request);
  const auto* typed_response = dynamic_cast<const google::protobuf::Message*>(response);
  if (written && typed_request != nullptr) vosdk::proto::HoldSecretTexts(*typed_request);
  std::optional<GrpcLogHold> keep_lines;
  if (written && typed_response != nullptr &&
      vosdk::proto::CarriesSecretTexts(*typed_response->GetDescriptor())) {
    keep_lines.emplace();
  }
  const size_t size = request.ByteSizeLong();
  if (size > static_cast<size_t>(INT_MAX)) {
    return grpc::Status(grpc::StatusCode::INTERNAL, "the request is too large to send");
  }
  grpc_slice body = grpc_slice_malloc(size);
  request.SerializeWithCachedSizesToArray(GRPC_SLICE_START_PTR(body));
  grpc_byte_buffer* sent = grpc_raw_byte_buffer_create(&body, 1);
  grpc_slice_unref(body);

  grpc_byte_buffer* received = nullptr;
  grpc_status_code code = GRPC_STATUS_UNKNOWN;
  grpc_slice message = grpc_empty_slice();
  const char* debug = nullptr;
  grpc_op ops[6] = {};
  ops[0].op = GRPC_OP_SEND_INITIAL_METADATA;
  ops[0].data.send_initial_metadata.count = headers_.size();
  ops[0].data.send_initial_metadata.metadata = headers_.data();
  ops[1].op = GRPC_OP_SEND_MESSAGE;
  ops[1].data.send_message.send_message = sent;
  ops[2].op = GRPC_OP_RECV_INITIAL_METADATA;
  ops[2].data.recv_initial_metadata.recv_initial_metadata = &header_;
  ops[3].op = GRPC_OP_RECV_MESSAGE;
  ops[3].data.recv_message.recv_message = &received;
  ops[4].op = GRPC_OP_SEND_CLOSE_FROM_CLIENT;
  ops[5].op = GRPC_OP_RECV_STATUS_ON_CLIENT;
  ops[5].data.recv_status_on_client.trailing_metadata = &trailer_;
  ops[5].data.recv_status_on_client.status = &code;
  ops[5].data.recv_status_on_client.status_details = &message;
  ops[5].data.recv_status_on_client.error_string = &debug;

  // gRPC runs its own closures on this thread while it starts the call and while the
  // thread waits (grpc_hand_back.h).
  grpc_call_error started;
  grpc_event done{};
  {
    GrpcHandBack working;
    started = grpc_call_start_batch(call_, ops, 6, this, nullptr);
    if (started == GRPC_CALL_OK) {
      done = grpc_completion_queue_pluck(queue_, this, gpr_inf_future(GPR_CLOCK_REALTIME), nullptr);
    }
  }
  if (started != GRPC_CALL_OK) {
    grpc_byte_buffer_destroy(sent);
    return grpc::Status(grpc::StatusCode::INTERNAL,
                        "gRPC refused the call (error " + std::to_string(started) + ")");
  }

  // gRPC hands the call back here: what it wrote is taken over (grpc_hand_back.h).
  bool got_message = false;
  std::optional<std::string> undecoded;  // why an answer that came did not decode
  if (received != nullptr && done.success != 0) {
    ProtobufErrorCapture capture;
    int nesting = 0;
    got_message = TakeResponse(received, response, nesting);
    received = nullptr;
    if (got_message && keep_lines) vosdk::proto::HoldSecretTexts(*typed_response);
    if (!got_message) {
      undecoded = nesting > 0 ? vosdk::proto::TooDeepText(nesting) : capture.first();
    }
  }
  grpc::Status status;
  {
    GrpcHandBack hand_back;
    grpc_byte_buffer_destroy(sent);
    if (received != nullptr) grpc_byte_buffer_destroy(received);
    if (code != GRPC_STATUS_OK) {
      status = grpc::Status(static_cast<grpc::StatusCode>(code), std::string(ViewOf(message)),
                            ErrorDetails(trailer_));
    }
    grpc_slice_unref(message);
    if (debug != nullptr) gpr_free(const_cast<char*>(debug));
  }
  if (!got_message && status.ok()) {
    status = undecoded ? UndecodedAnswer(response->GetTypeName(), *undecoded)
                       : grpc::Status(grpc::StatusCode::UNIMPLEMENTED,
                                      "No message returned for unary request");
  }
  return status;
}

void BlockingUnaryCall::CopyHeader(Metadata& to) const { TakeMetadata(header_, to); }

void BlockingUnaryCall::CopyTrailer(Metadata& to) const { TakeMetadata(trailer_, to); }

}  // namespace vosdk::conn
