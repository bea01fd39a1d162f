// The transport seam of the CLI's web-service clients under the CLI's names: the types
// and the client are the SDK's (vosdk/http/transport.h).
#ifndef QUORIX_CLI_RUNTIME_HTTP_TRANSPORT_H_
#define QUORIX_CLI_RUNTIME_HTTP_TRANSPORT_H_

#include "vosdk/http/transport.h"

namespace quorix::cli::http {

using vosdk::conn::ProxyRule;
using vosdk::http::HeaderList;
using vosdk::http::HeaderValue;
using vosdk::http::HeaderValues;
using vosdk::http::NewTransport;
using vosdk::http::Request;
using vosdk::http::Response;
using vosdk::http::Transport;

}  // namespace quorix::cli::http

#endif  // QUORIX_CLI_RUNTIME_HTTP_TRANSPORT_H_
