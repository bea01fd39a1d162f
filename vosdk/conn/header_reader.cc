#include "vosdk/conn/header_reader.h"

namespace vosdk::conn {

HeaderReader::Capture::Capture(const CallOptions& passed)
    : options(AppendOption(passed, header.option())) {}

HeaderReader::Capture::~Capture() = default;

const Metadata& HeaderReader::header() const {
  static const Metadata* const empty = new Metadata();
  if (!slot_) return capture_->header.header();
  return slot_->writes != writes_before_ ? slot_->metadata : *empty;
}

}  // namespace vosdk::conn
