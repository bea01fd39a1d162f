// The 23 methods of the three IAM v2 services: their order, request and response types,
// and the paths on which the generated stubs call them, observed by a real gRPC server
// on 127.0.0.1 that records every call.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "quorix/iam/v2/access_key_service.grpc.pb.h"
#include "quorix/iam/v2/project_service.grpc.pb.h"
#include "quorix/iam/v2/tenant_service.grpc.pb.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace {

namespace pb = google::protobuf;
namespace v2 = quorix::iam::v2;

// What the server saw of one call.
struct SeenCall {
  std::string path;
  std::string request;
};

// A generic unary server: records each call and answers every method alike, with a
// fixed payload or a fixed error.
class RecordingServer {
 public:
  RecordingServer() {
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
    builder.RegisterCallbackGenericService(&service_);
    server_ = builder.BuildAndStart();
  }
  ~RecordingServer() { server_->Shutdown(); }

  /// A channel to the server.
  std::shared_ptr<grpc::Channel> Channel() const {
    return grpc::CreateChannel("127.0.0.1:" + std::to_string(port_),
                               grpc::InsecureChannelCredentials());
  }

  /// Makes every later call answer with these response bytes.
  void ReplyWith(std::string payload) { service_.Script(std::move(payload), grpc::Status::OK); }
  /// Makes every later call fail with this status.
  void FailWith(grpc::Status status) { service_.Script("", std::move(status)); }

  /// The calls seen so far, oldest first.
  std::vector<SeenCall> Calls() const { return service_.Calls(); }

 private:
  class Service : public grpc::CallbackGenericService {
   public:
    void Script(std::string payload, grpc::Status status) {
      std::lock_guard lock(mu_);
      payload_ = std::move(payload);
      status_ = std::move(status);
    }
    std::vector<SeenCall> Calls() const {
      std::lock_guard lock(mu_);
      return calls_;
    }

    grpc::ServerGenericBidiReactor* CreateReactor(
        grpc::GenericCallbackServerContext* ctx) override {
      return new Reactor(this, ctx->method());
    }

   private:
    class Reactor : public grpc::ServerGenericBidiReactor {
     public:
      Reactor(Service* service, std::string path) : service_(service), path_(std::move(path)) {
        StartRead(&in_);
      }
      void OnReadDone(bool ok) override {
        if (!ok) {
          Finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"));
          return;
        }
        std::vector<grpc::Slice> slices;
        std::string request;
        if (in_.Dump(&slices).ok()) {
          for (const grpc::Slice& s : slices) {
            request.append(reinterpret_cast<const char*>(s.begin()), s.size());
          }
        }
        std::string payload;
        grpc::Status status;
        {
          std::lock_guard lock(service_->mu_);
          service_->calls_.push_back({path_, request});
          payload = service_->payload_;
          status = service_->status_;
        }
        if (!status.ok()) {
          Finish(status);
          return;
        }
        grpc::Slice slice(payload);
        out_ = grpc::ByteBuffer(&slice, 1);
        StartWriteAndFinish(&out_, grpc::WriteOptions(), grpc::Status::OK);
      }
      void OnDone() override { delete this; }

     private:
      Service* service_;
      std::string path_;
      grpc::ByteBuffer in_;
      grpc::ByteBuffer out_;
    };

    mutable std::mutex mu_;
    std::string payload_;
    grpc::Status status_;
    std::vector<SeenCall> calls_;
  };

  int port_ = 0;
  Service service_;
  std::unique_ptr<grpc::Server> server_;
};

// Field 1000 is known to no message of the package, so it passes through any request
// and any response unchanged: a marker that shows the bytes went where they should.
constexpr std::string_view kMarkerBytes = "\xc0\x3e\x2a";  // field 1000, varint 42

// The outcome of one stub call as the client saw it.
struct StubResult {
  grpc::Status status;
  std::string response;  // the response message, encoded again
};

// One method row: where the stub must call, the types it must carry, and the call.
struct MethodRow {
  std::string path;
  std::string request_type;
  std::string response_type;
  std::function<StubResult(const std::shared_ptr<grpc::Channel>&)> call;
};

template <typename Service, typename Request, typename Response>
MethodRow Row(std::string path, grpc::Status (Service::Stub::*method)(grpc::ClientContext*,
                                                                      const Request&, Response*)) {
  return MethodRow{
      .path = std::move(path),
      .request_type = Request::descriptor()->full_name(),
      .response_type = Response::descriptor()->full_name(),
      .call =
          [method](const std::shared_ptr<grpc::Channel>& channel) {
            auto stub = Service::NewStub(channel);
            Request request;
            request.ParseFromString(std::string(kMarkerBytes));
            Response response;
            grpc::ClientContext ctx;
            StubResult result;
            result.status = ((*stub).*method)(&ctx, request, &response);
            result.response = response.SerializeAsString();
            return result;
          },
  };
}

// Every API method of the package, services and methods in schema order.
const std::vector<MethodRow>& Methods() {
  using AK = v2::AccessKeyService;
  using P = v2::ProjectService;
  using T = v2::TenantService;
  static const auto* rows = new std::vector<MethodRow>{
      Row<AK>("/quorix.iam.v2.AccessKeyService/Create", &AK::Stub::Create),
      Row<AK>("/quorix.iam.v2.AccessKeyService/Get", &AK::Stub::Get),
      Row<AK>("/quorix.iam.v2.AccessKeyService/GetSecret", &AK::Stub::GetSecret),
      Row<AK>("/quorix.iam.v2.AccessKeyService/List", &AK::Stub::List),
      Row<AK>("/quorix.iam.v2.AccessKeyService/Update", &AK::Stub::Update),
      Row<AK>("/quorix.iam.v2.AccessKeyService/Delete", &AK::Stub::Delete),
      Row<AK>("/quorix.iam.v2.AccessKeyService/Activate", &AK::Stub::Activate),
      Row<AK>("/quorix.iam.v2.AccessKeyService/Deactivate", &AK::Stub::Deactivate),
      Row<AK>("/quorix.iam.v2.AccessKeyService/ListByAccount", &AK::Stub::ListByAccount),
      Row<AK>("/quorix.iam.v2.AccessKeyService/GetByAwsId", &AK::Stub::GetByAwsId),
      Row<AK>("/quorix.iam.v2.AccessKeyService/DeleteByAwsId", &AK::Stub::DeleteByAwsId),
      Row<AK>("/quorix.iam.v2.AccessKeyService/ActivateByAwsId", &AK::Stub::ActivateByAwsId),
      Row<AK>("/quorix.iam.v2.AccessKeyService/DeactivateByAwsId", &AK::Stub::DeactivateByAwsId),
      Row<P>("/quorix.iam.v2.ProjectService/Create", &P::Stub::Create),
      Row<P>("/quorix.iam.v2.ProjectService/Get", &P::Stub::Get),
      Row<P>("/quorix.iam.v2.ProjectService/GetByName", &P::Stub::GetByName),
      Row<P>("/quorix.iam.v2.ProjectService/List", &P::Stub::List),
      Row<P>("/quorix.iam.v2.ProjectService/Update", &P::Stub::Update),
      Row<P>("/quorix.iam.v2.ProjectService/Delete", &P::Stub::Delete),
      Row<T>("/quorix.iam.v2.TenantService/Get", &T::Stub::Get),
      Row<T>("/quorix.iam.v2.TenantService/GetByName", &T::Stub::GetByName),
      Row<T>("/quorix.iam.v2.TenantService/List", &T::Stub::List),
      Row<T>("/quorix.iam.v2.TenantService/Update", &T::Stub::Update),
  };
  return *rows;
}

// The request and response types the schema gives each method, in method order.
struct Signature {
  std::string_view method;
  std::string_view request;
  std::string_view response;
};

constexpr std::string_view kOperation = "quorix.common.v1.Operation";

const std::vector<Signature>& Signatures() {
  static const auto* rows = new std::vector<Signature>{
      {"AccessKeyService.Create", "CreateAccessKeyRequest", kOperation},
      {"AccessKeyService.Get", "GetAccessKeyRequest", "AccessKey"},
      {"AccessKeyService.GetSecret", "GetAccessKeySecretRequest", "GetAccessKeySecretResponse"},
      {"AccessKeyService.List", "ListAccessKeysRequest", "ListAccessKeysResponse"},
      {"AccessKeyService.Update", "UpdateAccessKeyRequest", kOperation},
      {"AccessKeyService.Delete", "DeleteAccessKeyRequest", kOperation},
      {"AccessKeyService.Activate", "ActivateAccessKeyRequest", kOperation},
      {"AccessKeyService.Deactivate", "DeactivateAccessKeyRequest", kOperation},
      {"AccessKeyService.ListByAccount", "ListAccessKeysByAccountRequest",
       "ListAccessKeysResponse"},
      {"AccessKeyService.GetByAwsId", "GetAccessKeyByAwsIdRequest", "AccessKey"},
      {"AccessKeyService.DeleteByAwsId", "DeleteAccessKeyByAwsIdRequest", kOperation},
      {"AccessKeyService.ActivateByAwsId", "ActivateAccessKeyByAwsIdRequest", kOperation},
      {"AccessKeyService.DeactivateByAwsId", "DeactivateAccessKeyByAwsIdRequest", kOperation},
      {"ProjectService.Create", "CreateProjectRequest", kOperation},
      {"ProjectService.Get", "GetProjectRequest", "Project"},
      {"ProjectService.GetByName", "GetProjectByNameRequest", "Project"},
      {"ProjectService.List", "ListProjectsRequest", "ListProjectsResponse"},
      {"ProjectService.Update", "UpdateProjectRequest", kOperation},
      {"ProjectService.Delete", "DeleteProjectRequest", kOperation},
      {"TenantService.Get", "GetTenantRequest", "Tenant"},
      {"TenantService.GetByName", "GetTenantByNameRequest", "Tenant"},
      {"TenantService.List", "ListTenantsRequest", "ListTenantsResponse"},
      {"TenantService.Update", "UpdateTenantRequest", kOperation},
  };
  return *rows;
}

std::string InPackage(std::string_view name) {
  return name.starts_with("quorix.") ? std::string(name) : "quorix.iam.v2." + std::string(name);
}

TEST(IamV2Methods, RegistryHoldsTheMethodsInSchemaOrderWithTheirTypes) {
  const pb::DescriptorPool* pool = &vosdk::proto::schema_testing::Pool();
  std::vector<std::string> services = {"quorix.iam.v2.AccessKeyService",
                                       "quorix.iam.v2.ProjectService",
                                       "quorix.iam.v2.TenantService"};
  std::vector<std::string> got;
  for (const std::string& name : services) {
    const pb::ServiceDescriptor* service = pool->FindServiceByName(name);
    ASSERT_NE(service, nullptr) << name;
    for (int i = 0; i < service->method_count(); ++i) {
      const pb::MethodDescriptor* m = service->method(i);
      EXPECT_FALSE(m->client_streaming() || m->server_streaming()) << m->full_name();
      got.push_back(service->name() + "." + m->name() + " " + m->input_type()->full_name() +
                    " -> " + m->output_type()->full_name());
    }
  }
  std::vector<std::string> want;
  for (const Signature& s : Signatures()) {
    want.push_back(std::string(s.method) + " " + InPackage(s.request) + " -> " +
                   InPackage(s.response));
  }
  EXPECT_THAT(got, testing::ElementsAreArray(want));
}

TEST(IamV2Methods, StubsCarryTheSchemaTypes) {
  ASSERT_EQ(Methods().size(), Signatures().size());
  for (size_t i = 0; i < Methods().size(); ++i) {
    EXPECT_EQ(Methods()[i].request_type, InPackage(Signatures()[i].request)) << i;
    EXPECT_EQ(Methods()[i].response_type, InPackage(Signatures()[i].response)) << i;
  }
}

TEST(IamV2Methods, EachPathIsSlashServiceFullNameSlashMethod) {
  const pb::DescriptorPool* pool = &vosdk::proto::schema_testing::Pool();
  for (const MethodRow& row : Methods()) {
    // "/quorix.iam.v2.AccessKeyService/Create" names quorix.iam.v2.AccessKeyService.Create.
    std::string full = row.path.substr(1);
    full[full.find('/')] = '.';
    const pb::MethodDescriptor* m = pool->FindMethodByName(full);
    ASSERT_NE(m, nullptr) << row.path;
    EXPECT_EQ(row.path, "/" + m->service()->full_name() + "/" + m->name());
    EXPECT_EQ(m->input_type()->full_name(), row.request_type) << row.path;
  }
}

TEST(IamV2Stubs, EachStubCallsItsPathWithTheRequestAndReturnsTheResponse) {
  RecordingServer server;
  server.ReplyWith(std::string(kMarkerBytes));
  auto channel = server.Channel();
  for (const MethodRow& row : Methods()) {
    SCOPED_TRACE(row.path);
    StubResult result = row.call(channel);
    ASSERT_TRUE(result.status.ok()) << result.status.error_message();
    EXPECT_EQ(result.response, kMarkerBytes);
  }
  std::vector<SeenCall> calls = server.Calls();
  ASSERT_EQ(calls.size(), Methods().size());
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].path, Methods()[i].path);
    EXPECT_EQ(calls[i].request, kMarkerBytes) << calls[i].path;
  }
}

TEST(IamV2Stubs, AFailedCallReturnsTheServersStatusUnchangedAndNoResponse) {
  RecordingServer server;
  server.FailWith(grpc::Status(grpc::StatusCode::NOT_FOUND, "access key \"k1\" not found"));
  auto channel = server.Channel();
  for (const MethodRow& row : Methods()) {
    SCOPED_TRACE(row.path);
    StubResult result = row.call(channel);
    EXPECT_EQ(result.status.error_code(), grpc::StatusCode::NOT_FOUND);
    EXPECT_EQ(result.status.error_message(), "access key \"k1\" not found");
    EXPECT_EQ(result.response, "");
  }
  EXPECT_EQ(server.Calls().size(), Methods().size());
}

}  // namespace
