// Header fields as requests carry them and responses bring them back.
#ifndef QUORIX_VOSDK_HTTP_HEADER_H_
#define QUORIX_VOSDK_HTTP_HEADER_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vosdk::http {

/// Header fields in the order they were given or received; names compare without case.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// Every value of the fields named `name` (compared without case), in order.
std::vector<std::string> HeaderValues(const HeaderList& headers, std::string_view name);
/// The first value of the field named `name`, or "".
std::string HeaderValue(const HeaderList& headers, std::string_view name);

}  // namespace vosdk::http

#endif  // QUORIX_VOSDK_HTTP_HEADER_H_
