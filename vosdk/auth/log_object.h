// How a token source shows a source it delegates to, in logs: as that source's own log
// form, else its text form, else only the name of its type, never its contents.
#ifndef QUORIX_VOSDK_AUTH_LOG_OBJECT_H_
#define QUORIX_VOSDK_AUTH_LOG_OBJECT_H_

#include <string>
#include <typeinfo>

#include "base/log.h"
#include "vosdk/auth/bearer_token.h"

namespace vosdk::auth {

/// The log value of `tokener`: empty for null; its LogValue when it is a LogValuer; its
/// String when it is a Stringer; else its type's name.
quorix::log::Value ObjectValue(const BearerTokener* tokener);

/// The text form of `tokener` for messages: its String when it is a Stringer, else its
/// type's name ("<nil>" for null).
std::string ObjectText(const BearerTokener* tokener);

/// The readable name of a type ("vosdk::auth::FileTokener").
std::string TypeName(const std::type_info& type);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_LOG_OBJECT_H_
