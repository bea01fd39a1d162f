#include "vosdk/auth/name_wrapper.h"

#include "base/text.h"
#include "vosdk/auth/log_object.h"

namespace vosdk::auth {

std::string NameWrapper::Type() const {
  if (!type_.empty()) return type_;
  return KindOf(tokener_.get());
}

std::string NameWrapper::String() const {
  return "NameWrapper(name=" + quorix::Quote(name_) + ", type=" + quorix::Quote(Type()) +
         ", tokener=" + ObjectText(tokener_.get()) + ")";
}

quorix::log::Value NameWrapper::LogValue() const {
  return quorix::log::Value::Group{{"type", "NameWrapper"},
                                   {"name", name_},
                                   {"tokener_type", Type()},
                                   {"tokener", ObjectValue(tokener_.get())}};
}

std::shared_ptr<NameWrapper> NewNameWrapper(std::string name,
                                            std::shared_ptr<BearerTokener> tokener) {
  return std::make_shared<NameWrapper>(std::move(name), "", std::move(tokener));
}

std::shared_ptr<NameWrapper> NewTypedNameWrapper(std::string name, std::string type,
                                                 std::shared_ptr<BearerTokener> tokener) {
  return std::make_shared<NameWrapper>(std::move(name), std::move(type), std::move(tokener));
}

}  // namespace vosdk::auth
