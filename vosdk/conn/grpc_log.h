// gRPC core's and the protocol buffer library's own log lines, sent to a program logger
// instead of standard error.
//
// gRPC writes lines such as "E1217 14:02:11.5 123 ssl_transport_security.cc:1495] Handshake
// failed" straight to standard error, ahead of the program's own report of the failure. Once
// routed, they are records of the given logger (a discarding one drops them):
//
//   level=ERROR msg="Handshake failed" source=grpc file=ssl_transport_security.cc line=1495
//
// The protocol buffer library writes lines such as "[libprotobuf ERROR
// .../wire_format_lite.cc:618] String field 'quorix.common.v1.ResourceMetadata.name'
// contains invalid UTF-8 data when parsing a protocol buffer. ..." beside the program's own
// report of the answer that did not decode. Once routed, they are debug records:
//
//   level=DEBUG msg="String field ..." source=protobuf severity=ERROR line=618
//
// A fatal line, after which the library ends the program, goes to standard error as well.
//
// The code that decodes a message can read back what the library said while it did, to
// tell why the message did not decode:
//
//   ProtobufErrorCapture capture;
//   if (!message.ParseFromString(bytes)) return Fail("decode: " + capture.first());
#ifndef QUORIX_VOSDK_CONN_GRPC_LOG_H_
#define QUORIX_VOSDK_CONN_GRPC_LOG_H_

#include <string>

#include "base/log.h"

namespace vosdk::conn {

/// Sends gRPC core's log lines from now on to `logger`, replacing the logger of an earlier
/// call. Safe to call while gRPC's threads log.
void RouteGrpcLogs(quorix::log::Logger logger);

/// Sends the protocol buffer library's log lines from now on to `logger` at debug level,
/// a fatal one to standard error too, replacing the logger of an earlier call. The first call
/// installs the library's handler, which is not safe while other threads may log: the entry makes
/// it before the program starts threads.
void RouteProtobufLogs(quorix::log::Logger logger);

/// Whether gRPC core's lines are written anywhere now (under --debug): what only a written
/// line needs is left undone otherwise.
bool GrpcLinesWritten();

/// While one lives, gRPC core's lines are kept, not written; when the last one ends they
/// are written, in order, through the logger of RouteGrpcLogs. A call whose answer may carry
/// a credential keeps them until it has taken the answer and held what it carries, for
/// gRPC's traces dump the answer's bytes before the call sees them (held_secrets.h). At
/// most 64 MiB of lines are kept; past that a line says how many were dropped.
class GrpcLogHold {
 public:
  GrpcLogHold();
  ~GrpcLogHold();
  GrpcLogHold(const GrpcLogHold&) = delete;
  GrpcLogHold& operator=(const GrpcLogHold&) = delete;
};

/// The first error line the protocol buffer library logs on this thread while the capture
/// lives, once RouteProtobufLogs has run. Captures nest: the innermost one gets the line.
class ProtobufErrorCapture {
 public:
  ProtobufErrorCapture();
  ~ProtobufErrorCapture();
  ProtobufErrorCapture(const ProtobufErrorCapture&) = delete;
  ProtobufErrorCapture& operator=(const ProtobufErrorCapture&) = delete;

  /// The line, at most 512 bytes of it; empty when there was none.
  const std::string& first() const { return first_; }

 private:
  std::string first_;
  std::string* outer_;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_GRPC_LOG_H_
