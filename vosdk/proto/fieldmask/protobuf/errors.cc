#include "vosdk/proto/fieldmask/protobuf/errors.h"

namespace vosdk::fieldmask::protobuf {

quorix::Error ErrFieldNameNotFound() {
  return quorix::Error::Of(FieldNameNotFoundError{}, "field name not found");
}

quorix::Error ErrOutOfListBounds() {
  return quorix::Error::Of(OutOfListBoundsError{}, "out of list bounds");
}

quorix::Error ErrBasicTypeInPath() {
  return quorix::Error::Of(BasicTypeInPathError{},
                           "found basic type in the middle of the path, can't descend deeper");
}

}  // namespace vosdk::fieldmask::protobuf
