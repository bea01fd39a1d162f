#include "vosdk/proto/fieldmask/mask/recursion.h"

namespace vosdk::fieldmask::mask {

quorix::Error ErrRecursionTooDeep() {
  return quorix::Error::Of(RecursionTooDeepError{}, "recursion too deep");
}

quorix::Error WalkError::ToError() && {
  if (prefixes_.empty()) return std::move(cause_);
  size_t size = cause_.Message().size();
  for (const std::string& p : prefixes_) size += p.size();
  std::string text;
  text.reserve(size);
  for (auto it = prefixes_.rbegin(); it != prefixes_.rend(); ++it) text += *it;
  text += cause_.Message();
  return quorix::Error::WithCause(std::move(text), std::move(cause_));
}

}  // namespace vosdk::fieldmask::mask
