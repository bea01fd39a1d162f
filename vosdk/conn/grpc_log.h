// gRPC core's own log lines, sent to a program logger instead of standard error.
//
// gRPC writes lines such as "E1217 14:02:11.5 123 ssl_transport_security.cc:1495] Handshake
// failed" straight to standard error, ahead of the program's own report of the failure. Once
// routed, they are records of the given logger (a discarding one drops them):
//
//   level=ERROR msg="Handshake failed" source=grpc file=ssl_transport_security.cc line=1495
#ifndef QUORIX_VOSDK_CONN_GRPC_LOG_H_
#define QUORIX_VOSDK_CONN_GRPC_LOG_H_

#include "base/log.h"

namespace vosdk::conn {

/// Sends gRPC core's log lines from now on to `logger`, replacing the logger of an earlier
/// call. Safe to call while gRPC's threads log.
void RouteGrpcLogs(quorix::log::Logger logger);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_GRPC_LOG_H_
