#include "vosdk/services/testing/clients_testing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/services/schema/method_marks.h"

namespace vosdk::services::clients_testing {
namespace {

using ::testing::UnorderedElementsAreArray;

// The method a row calls, the last word of its path.
std::string_view MethodOfPath(const client::Method& m) {
  return m.path.substr(m.path.rfind('/') + 1);
}

bool IsShapeOperation(const client::Method& m) {
  return m.name == "Filter" || m.name == "GetOperation" || m.name == "ListOperations";
}

std::string RowText(const client::Method& m) {
  if (IsShapeOperation(m)) return std::string(m.name);
  std::string text(m.name);
  if (m.marks != 0) {
    text += " (" + schema::MarksText(m.marks);
    for (size_t i = 0; i < m.kinds.size(); ++i) {
      text += (i == 0 ? ": " : ", ") + std::string(m.kinds[i]);
    }
    text += ")";
  }
  if (MethodOfPath(m) != m.name) text += " via " + std::string(MethodOfPath(m));
  return text;
}

// The operations of a table row, split at the commas outside parentheses.
std::vector<std::string> Split(std::string_view operations) {
  std::vector<std::string> out;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i <= operations.size(); ++i) {
    if (i < operations.size() && operations[i] == '(') ++depth;
    if (i < operations.size() && operations[i] == ')') --depth;
    if (i == operations.size() || (operations[i] == ',' && depth == 0)) {
      std::string item(operations.substr(start, i - start));
      item.erase(0, item.find_first_not_of(' '));
      out.push_back(item);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

void ExpectTable(std::span<const ServiceTable> table, std::span<const client::Method> rows,
                 std::string_view package) {
  const std::string prefix = std::string(package) + ".";
  std::map<std::string, std::vector<std::string>> generated;
  for (const client::Method& m : rows) {
    std::string service(m.service);
    ASSERT_TRUE(service.starts_with(prefix)) << service;
    generated[service.substr(prefix.size())].push_back(RowText(m));
  }
  std::set<std::string> expected_services;
  for (const ServiceTable& t : table) {
    expected_services.insert(t.service);
    EXPECT_THAT(generated[t.service], UnorderedElementsAreArray(Split(t.operations))) << t.service;
  }
  std::set<std::string> generated_services;
  for (const auto& [service, ops] : generated) generated_services.insert(service);
  EXPECT_EQ(generated_services, expected_services);
}

void ExpectPaths(std::span<const client::Method> rows, std::string_view operations) {
  const std::string service_of_operations = "/" + std::string(operations) + ".OperationService/";
  for (const client::Method& m : rows) {
    SCOPED_TRACE(std::string(m.service) + "." + std::string(m.name));
    if (m.name == "GetOperation") {
      EXPECT_EQ(m.path, service_of_operations + "Get");
    } else if (m.name == "ListOperations") {
      EXPECT_EQ(m.path, service_of_operations + "List");
    } else if (m.name == "Filter") {
      EXPECT_EQ(m.path, "/" + std::string(m.service) + "/List");
    } else {
      // The method itself is the table's: its row names it after "via" when it is not
      // the row's own name.
      EXPECT_EQ(m.path, "/" + std::string(m.service) + "/" + std::string(MethodOfPath(m)));
    }
  }
}

void ExpectEndpointLabel(std::span<const client::Method> rows, std::string_view label) {
  for (const client::Method& m : rows) {
    EXPECT_EQ(conn::EndpointLabelOf(m.service), label) << m.service;
  }
}

quorix::Status NoSDK::Close() { return quorix::Ok(); }

quorix::Result<std::shared_ptr<conn::Connection>> NoSDK::Dial(const conn::CallContext&,
                                                              const conn::Address&) {
  return quorix::Fail("no dialling here");
}

quorix::Result<conn::Address> NoSDK::Resolve(const conn::CallContext&, const conn::ServiceID&) {
  return quorix::Fail("no resolving here");
}

}  // namespace vosdk::services::clients_testing
