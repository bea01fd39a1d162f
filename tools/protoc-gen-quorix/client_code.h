// The C++ of one accessor-tree node: its Services record, and for a package with services
// the typed client interfaces, their implementations and the method table.
#ifndef QUORIX_TOOLS_PROTOC_GEN_QUORIX_CLIENT_CODE_H_
#define QUORIX_TOOLS_PROTOC_GEN_QUORIX_CLIENT_CODE_H_

#include <string>

#include "tools/protoc-gen-quorix/schema_tree.h"

namespace quorix::protoc_gen {

/// The header of `node` (a placeholder when the node is not live).
std::string NodeHeaderCode(const Node& node);

/// The source of `node` (a placeholder when the node is not live).
std::string NodeSourceCode(const Node& node);

}  // namespace quorix::protoc_gen

#endif  // QUORIX_TOOLS_PROTOC_GEN_QUORIX_CLIENT_CODE_H_
