// Call options: settings that travel with one call through the interceptor chain.
//
// A call option is a small immutable value of a type derived from CallOption. Each
// interceptor looks for the kinds it knows and passes the rest on; the transport applies
// the few it knows itself (header and trailer capture) and ignores everything else.
//
//   auto header = std::make_shared<Metadata>();
//   Status s = conn->Invoke(ctx, method, request, &response, {CaptureHeader(header)});
//   std::string_view id = header->First("x-request-id");
#ifndef QUORIX_VOSDK_CONN_CALL_OPTION_H_
#define QUORIX_VOSDK_CONN_CALL_OPTION_H_

#include <memory>
#include <vector>

#include "vosdk/conn/metadata.h"

namespace vosdk::conn {

/// The base of every call option kind.
class CallOption {
 public:
  virtual ~CallOption() = default;
};

/// The options of one call, in the order given; later options of a kind win.
using CallOptions = std::vector<std::shared_ptr<const CallOption>>;

/// The last option of kind T among `options`, or null.
template <typename T>
const T* FindLast(const CallOptions& options) {
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (const T* t = dynamic_cast<const T*>(it->get())) return t;
  }
  return nullptr;
}

/// `options` followed by `extra`.
inline CallOptions AppendOption(const CallOptions& options,
                                std::shared_ptr<const CallOption> extra) {
  CallOptions out;
  out.reserve(options.size() + 1);
  out = options;
  out.push_back(std::move(extra));
  return out;
}

/// Asks the transport to copy the response header metadata of the call into `holder`,
/// replacing what an earlier attempt left there.
class HeaderCapture : public CallOption {
 public:
  explicit HeaderCapture(std::shared_ptr<Metadata> holder) : holder_(std::move(holder)) {}
  /// Where the header goes.
  Metadata& holder() const { return *holder_; }

 private:
  std::shared_ptr<Metadata> holder_;
};

/// Asks the transport to copy the response trailer metadata of the call into `holder`,
/// replacing what an earlier attempt left there.
class TrailerCapture : public CallOption {
 public:
  explicit TrailerCapture(std::shared_ptr<Metadata> holder) : holder_(std::move(holder)) {}
  /// Where the trailer goes.
  Metadata& holder() const { return *holder_; }

 private:
  std::shared_ptr<Metadata> holder_;
};

/// A header holder and its capture option in one object on the stack of a layer that
/// reads the header of the call it passes on: no allocation and no reference count. The
/// option refers to this object without owning it, so it is only for layers below which
/// nothing keeps a call's options past the call (as in the SDK's own chain).
///
///   ScopedHeaderCapture header;
///   Status s = next(ctx, call, AppendOption(options, header.option()));
///   std::string_view id = header.header().First("x-request-id");
class ScopedHeaderCapture {
 public:
  ScopedHeaderCapture() : capture_(std::shared_ptr<Metadata>(std::shared_ptr<void>(), &header_)) {}
  ScopedHeaderCapture(const ScopedHeaderCapture&) = delete;
  ScopedHeaderCapture& operator=(const ScopedHeaderCapture&) = delete;

  /// The capture option, valid while this object lives.
  std::shared_ptr<const CallOption> option() const {
    return std::shared_ptr<const CallOption>(std::shared_ptr<void>(), &capture_);
  }
  /// The header of the call's latest attempt (empty until one got an answer).
  const Metadata& header() const { return header_; }

 private:
  mutable Metadata header_;  // written by the transport through the option
  HeaderCapture capture_;
};

/// A HeaderCapture option for `holder`.
inline std::shared_ptr<const CallOption> CaptureHeader(std::shared_ptr<Metadata> holder) {
  return std::make_shared<const HeaderCapture>(std::move(holder));
}

/// A TrailerCapture option for `holder`.
inline std::shared_ptr<const CallOption> CaptureTrailer(std::shared_ptr<Metadata> holder) {
  return std::make_shared<const TrailerCapture>(std::move(holder));
}

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_CALL_OPTION_H_
