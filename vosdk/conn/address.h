// The two names of resolution: what is asked for and what is dialled.
#ifndef QUORIX_VOSDK_CONN_ADDRESS_H_
#define QUORIX_VOSDK_CONN_ADDRESS_H_

#include <string>

namespace vosdk::conn {

/// The full protobuf name of an API service, such as "quorix.compute.v1.InstanceService".
using ServiceID = std::string;

/// The dial target of a service, normally "host:port"; it may hold placeholders such as
/// "{domain}" until the template expander has replaced them.
using Address = std::string;

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_ADDRESS_H_
