#include "vosdk/auth/log_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "vosdk/auth/capabilities.h"

namespace vosdk::auth {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

quorix::log::Value ObjectValue(const BearerTokener* tokener) {
  if (tokener == nullptr) return quorix::log::Value();
  if (const auto* valuer = dynamic_cast<const quorix::log::LogValuer*>(tokener))
    return valuer->LogValue();
  if (const auto* stringer = dynamic_cast<const Stringer*>(tokener)) return stringer->String();
  return TypeName(typeid(*tokener));
}

std::string ObjectText(const BearerTokener* tokener) {
  if (tokener == nullptr) return "<nil>";
  if (const auto* stringer = dynamic_cast<const Stringer*>(tokener)) return stringer->String();
  return TypeName(typeid(*tokener));
}

}  // namespace vosdk::auth
