#include "vosdk/proto/textformat/enum_text.h"

#include <gtest/gtest.h>

#include "quorix/annotations.pb.h"
#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/warning.pb.h"

namespace vosdk::proto::textformat {
namespace {

using quorix::common::v1::ServiceError;
using quorix::common::v1::Warning;

TEST(EnumTextTest, NamesAndUnnamedNumbers) {
  EXPECT_EQ(EnumText(ServiceError::UNIT_OF_WORK), "UNIT_OF_WORK");
  EXPECT_EQ(EnumText(ServiceError::UNSPECIFIED), "UNSPECIFIED");
  EXPECT_EQ(EnumText(static_cast<ServiceError::RetryType>(7)), "7");
  EXPECT_EQ(EnumText(static_cast<ServiceError::RetryType>(-1)), "-1");
  EXPECT_EQ(EnumText(static_cast<Warning::Code>(11)), "11");
  // Number 1 of these two has no name.
  EXPECT_EQ(EnumText(static_cast<quorix::FieldBehavior>(1)), "1");
  EXPECT_EQ(EnumText(static_cast<quorix::MethodBehavior>(1)), "1");
  EXPECT_EQ(EnumText(quorix::METHOD_WITHOUT_GET), "METHOD_WITHOUT_GET");
  EXPECT_EQ(EnumValueText(*Warning::Target_descriptor(), 1), "TARGET_CLI");
}

}  // namespace
}  // namespace vosdk::proto::textformat
