#include "vosdk/credentials.h"

namespace vosdk {

using quorix::log::Value;

Value Credentials::LogValue() const { return Value(Value::Group{{"type", TypeName()}}); }

Value TokenerCredentials::LogValue() const {
  Value::Group group{{"type", TypeName()}};
  if (auto valuer = std::dynamic_pointer_cast<const quorix::log::LogValuer>(tokener_)) {
    group.push_back({"tokener", Value(valuer)});
  }
  return Value(std::move(group));
}

}  // namespace vosdk
