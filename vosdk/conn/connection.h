// Connection: one pooled gRPC channel with its interceptor chain.
//
// Invoke runs a unary call by method path through the chain and then over the channel.
// Every attempt the chain makes gets a fresh grpc::ClientContext carrying the attempt's
// deadline and outgoing metadata; cancelling the call context cancels the attempt in
// flight. gRPC's own retries are off: retrying is the chain's business.
//
//   quorix::Status s = conn->Invoke(ctx, "/quorix.iam.v1.ProfileService/Get", req, &resp);
//
// A Connection is safe for concurrent use. It belongs to the pool that made it; only the
// pool closes it.
#ifndef QUORIX_VOSDK_CONN_CONNECTION_H_
#define QUORIX_VOSDK_CONN_CONNECTION_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "vosdk/conn/address.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/dial_option.h"
#include "vosdk/conn/interceptor.h"

namespace grpc {
class Channel;
}  // namespace grpc

namespace vosdk::conn {

/// See the file comment.
class Connection {
 public:
  /// A connection to `address` built from `settings`. This does not wait for the network:
  /// the channel connects in the background, and a failure to connect surfaces in the
  /// first call.
  Connection(Address address, DialSettings settings);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Runs one unary call through the chain; the response is decoded into `response`.
  quorix::Status Invoke(const CallContext& ctx, std::string_view method,
                        const google::protobuf::Message& request,
                        google::protobuf::Message* response, const CallOptions& options = {}) const;

  /// The dialled address.
  const Address& address() const { return address_; }
  /// How the transport is protected.
  TransportSecurity security() const { return security_; }
  /// The gRPC channel (null once closed), for bare generated stubs and diagnostics.
  std::shared_ptr<grpc::Channel> channel() const;

  /// Closes the channel; later calls fail with code CANCELLED. Closing twice fails with
  /// CANCELLED "the client connection is closing".
  quorix::Status Close();

 private:
  class Transport;

  Address address_;
  TransportSecurity security_;
  UnaryChain chain_;
  std::unique_ptr<Transport> transport_;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_CONNECTION_H_
