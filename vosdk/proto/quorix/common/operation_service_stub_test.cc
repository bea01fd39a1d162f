// The generated client stubs of the two operation services against a server on
// 127.0.0.1: the method paths they call and what they give back on failure.
#include <gmock/gmock.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/support/server_interceptor.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quorix/common/v1/operation_service.grpc.pb.h"
#include "quorix/common/v1alpha1/operation_service.grpc.pb.h"

namespace quorix::common {
namespace {

using ::testing::ElementsAre;

// The method paths of the calls that reached the server, in order.
class PathLog {
 public:
  void Add(std::string path) {
    std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }
  std::vector<std::string> Paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

class PathInterceptor : public grpc::experimental::Interceptor {
 public:
  explicit PathInterceptor(grpc::experimental::ServerRpcInfo* info, PathLog* log) {
    log->Add(info->method());
  }
  void Intercept(grpc::experimental::InterceptorBatchMethods* methods) override {
    methods->Proceed();
  }
};

class PathInterceptorFactory : public grpc::experimental::ServerInterceptorFactoryInterface {
 public:
  explicit PathInterceptorFactory(PathLog* log) : log_(log) {}
  grpc::experimental::Interceptor* CreateServerInterceptor(
      grpc::experimental::ServerRpcInfo* info) override {
    return new PathInterceptor(info, log_);
  }

 private:
  PathLog* log_;
};

// v1: Get echoes the ID it got; List fills part of its response and then fails.
class FakeOperations final : public v1::OperationService::Service {
 public:
  grpc::Status Get(grpc::ServerContext*, const v1::GetOperationRequest* request,
                   v1::Operation* response) override {
    response->set_id("got:" + request->id());
    return grpc::Status::OK;
  }
  grpc::Status List(grpc::ServerContext*, const v1::ListOperationsRequest*,
                    v1::ListOperationsResponse* response) override {
    response->set_next_page_token("partial");
    return grpc::Status(grpc::StatusCode::NOT_FOUND, "no such resource");
  }
};

class FakeAlphaOperations final : public v1alpha1::OperationService::Service {
 public:
  grpc::Status List(grpc::ServerContext*, const v1alpha1::ListOperationsRequest* request,
                    v1alpha1::ListOperationsResponse* response) override {
    response->set_next_page_token("filter:" + request->filter());
    return grpc::Status::OK;
  }
};

class OperationServiceStubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
    builder.RegisterService(&v1_);
    builder.RegisterService(&alpha_);
    std::vector<std::unique_ptr<grpc::experimental::ServerInterceptorFactoryInterface>> factories;
    factories.push_back(std::make_unique<PathInterceptorFactory>(&paths_));
    builder.experimental().SetInterceptorCreators(std::move(factories));
    server_ = builder.BuildAndStart();
    ASSERT_NE(server_, nullptr);
    channel_ = grpc::CreateChannel("127.0.0.1:" + std::to_string(port_),
                                   grpc::InsecureChannelCredentials());
  }
  void TearDown() override { server_->Shutdown(); }

  int port_ = 0;
  PathLog paths_;
  FakeOperations v1_;
  FakeAlphaOperations alpha_;
  std::unique_ptr<grpc::Server> server_;
  std::shared_ptr<grpc::Channel> channel_;
};

TEST_F(OperationServiceStubTest, CallsTheDocumentedPaths) {
  auto v1_stub = v1::OperationService::NewStub(channel_);
  auto alpha_stub = v1alpha1::OperationService::NewStub(channel_);
  {
    grpc::ClientContext context;
    v1::Operation response;
    // An empty ID is sent as it is: the stub does not validate requests.
    ASSERT_TRUE(v1_stub->Get(&context, v1::GetOperationRequest(), &response).ok());
    EXPECT_EQ(response.id(), "got:");
  }
  {
    grpc::ClientContext context;
    v1::ListOperationsResponse response;
    v1_stub->List(&context, v1::ListOperationsRequest(), &response);
  }
  {
    grpc::ClientContext context;
    v1alpha1::Operation response;
    v1alpha1::GetOperationRequest request;
    request.set_id("op");
    // Not implemented by the fake: the call still travels on its own path.
    EXPECT_EQ(alpha_stub->Get(&context, request, &response).error_code(),
              grpc::StatusCode::UNIMPLEMENTED);
  }
  {
    grpc::ClientContext context;
    v1alpha1::ListOperationsRequest request;
    request.set_filter("f");
    v1alpha1::ListOperationsResponse response;
    ASSERT_TRUE(alpha_stub->List(&context, request, &response).ok());
    EXPECT_EQ(response.next_page_token(), "filter:f");
  }
  EXPECT_THAT(paths_.Paths(), ElementsAre("/quorix.common.v1.OperationService/Get",
                                          "/quorix.common.v1.OperationService/List",
                                          "/quorix.common.v1alpha1.OperationService/Get",
                                          "/quorix.common.v1alpha1.OperationService/List"));
}

TEST_F(OperationServiceStubTest, FailedCallGivesTheStatusAndNoResponse) {
  auto stub = v1::OperationService::NewStub(channel_);
  grpc::ClientContext context;
  v1::ListOperationsResponse response;
  grpc::Status status = stub->List(&context, v1::ListOperationsRequest(), &response);
  EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
  EXPECT_EQ(status.error_message(), "no such resource");
  EXPECT_EQ(response.next_page_token(), "");  // what the server filled does not arrive
}

}  // namespace
}  // namespace quorix::common
