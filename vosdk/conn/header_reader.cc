#include "vosdk/conn/header_reader.h"

namespace vosdk::conn {

HeaderReader::HeaderReader(const UnaryCall& call, const CallOptions& options)
    : slot_(call.header), options_(options) {
  if (slot_) {
    writes_before_ = slot_->writes;
    return;
  }
  capture_.emplace();
  with_capture_ = AppendOption(options, capture_->option());
}

const Metadata& HeaderReader::header() const {
  static const Metadata* const empty = new Metadata();
  if (!slot_) return capture_->header();
  return slot_->writes != writes_before_ ? slot_->metadata : *empty;
}

}  // namespace vosdk::conn
