#include "tests/fakeplatform/fake_platform.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/util/time_util.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>
#include <grpcpp/support/server_callback.h>

#include <charconv>
#include <thread>

#include "google/rpc/status.pb.h"
#include "proto/descriptors.h"
#include "proto/thread.h"
#include "tests/tlsserver/reactor_order.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/services/schema/method_marks.h"
#include "vosdk/services/schema/schema_options.h"

namespace quorix::fakeplatform {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MethodDescriptor;
using google::protobuf::Reflection;
namespace schema = vosdk::services::schema;

constexpr std::string_view kOperationService = "quorix.common.v1.OperationService";
constexpr std::string_view kAlphaOperationService = "quorix.common.v1alpha1.OperationService";
// Request headers an operation remembers, as the platform does.
constexpr std::string_view kRememberedHeaders[] = {"x-idempotency-key", "x-resetmask"};

std::string ToString(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  (void)buffer.Dump(&slices);
  std::string out;
  for (const auto& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

std::unique_ptr<Message> NewMessage(const Descriptor& type) {
  const Message* prototype =
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(&type);
  return std::unique_ptr<Message>(prototype ? prototype->New() : nullptr);
}

const FieldDescriptor* Field(const Descriptor& type, const char* name,
                             FieldDescriptor::CppType cpp_type) {
  const FieldDescriptor* f = type.FindFieldByName(name);
  if (!f || f->is_repeated() || f->cpp_type() != cpp_type) return nullptr;
  return f;
}

std::string GetString(const Message& m, const char* name) {
  const FieldDescriptor* f = Field(*m.GetDescriptor(), name, FieldDescriptor::CPPTYPE_STRING);
  return f ? m.GetReflection()->GetString(m, f) : std::string();
}

void SetString(Message* m, const char* name, const std::string& value) {
  if (const FieldDescriptor* f =
          Field(*m->GetDescriptor(), name, FieldDescriptor::CPPTYPE_STRING)) {
    m->GetReflection()->SetString(m, f, value);
  }
}

// Sets a google.protobuf.Timestamp field (of any message) to `t`.
void SetTime(Message* m, const char* name, const google::protobuf::Timestamp& t) {
  const FieldDescriptor* f = Field(*m->GetDescriptor(), name, FieldDescriptor::CPPTYPE_MESSAGE);
  if (!f || f->message_type()->full_name() != "google.protobuf.Timestamp") return;
  m->GetReflection()->MutableMessage(m, f)->ParseFromString(t.SerializeAsString());
}

Message* MutableMetadata(Message* m) {
  const FieldDescriptor* f =
      Field(*m->GetDescriptor(), "metadata", FieldDescriptor::CPPTYPE_MESSAGE);
  return f ? m->GetReflection()->MutableMessage(m, f) : nullptr;
}

bool IsOperationType(const Descriptor& type) {
  return type.full_name() == schema::kOperationType ||
         type.full_name() == schema::kAlphaOperationType;
}

// Copies every set singular field of `from` into the field of the same name and kind of
// `to` (a request's metadata and spec into a resource).
void CopySameNamedFields(const Message& from, Message* to) {
  const Reflection* fr = from.GetReflection();
  const Reflection* tr = to->GetReflection();
  for (int i = 0; i < from.GetDescriptor()->field_count(); ++i) {
    const FieldDescriptor* f = from.GetDescriptor()->field(i);
    const FieldDescriptor* g = to->GetDescriptor()->FindFieldByName(f->name());
    if (!g || f->is_repeated() || g->is_repeated() || f->type() != g->type()) continue;
    if (!fr->HasField(from, f)) continue;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_MESSAGE:
        if (f->message_type() != g->message_type()) break;
        tr->MutableMessage(to, g)->CopyFrom(fr->GetMessage(from, f));
        break;
      case FieldDescriptor::CPPTYPE_STRING:
        tr->SetString(to, g, fr->GetString(from, f));
        break;
      case FieldDescriptor::CPPTYPE_INT64:
        tr->SetInt64(to, g, fr->GetInt64(from, f));
        break;
      case FieldDescriptor::CPPTYPE_INT32:
        tr->SetInt32(to, g, fr->GetInt32(from, f));
        break;
      case FieldDescriptor::CPPTYPE_BOOL:
        tr->SetBool(to, g, fr->GetBool(from, f));
        break;
      case FieldDescriptor::CPPTYPE_ENUM:
        if (f->enum_type() == g->enum_type()) tr->SetEnumValue(to, g, fr->GetEnumValue(from, f));
        break;
      default:
        break;
    }
  }
}

std::string Label(const google::protobuf::ServiceDescriptor& service) {
  std::string label = schema::ApiServiceName(service);
  return label.empty() ? service.full_name() : label;
}

grpc::Status StatusWithDetails(grpc::StatusCode code, const std::string& message,
                               const std::vector<google::protobuf::Any>& details) {
  if (details.empty()) return grpc::Status(code, message);
  google::rpc::Status status;
  status.set_code(static_cast<int>(code));
  status.set_message(message);
  for (const auto& d : details) *status.add_details() = d;
  return grpc::Status(code, message, status.SerializeAsString());
}

grpc::Status NotFound(const google::protobuf::ServiceDescriptor& service, const std::string& what,
                      const std::string& id) {
  ::quorix::common::v1::ServiceError error;
  error.set_service(Label(service));
  error.set_code("NotFound");
  error.mutable_resource_not_found()->set_resource_id(id);
  google::protobuf::Any any;
  any.PackFrom(error);
  return StatusWithDetails(grpc::StatusCode::NOT_FOUND, what + " " + id + " not found", {any});
}

// Offset paging into the repeated field `field` of `response` over `stored` and then the
// `generated` resources that `make` fills in.
grpc::Status Page(const std::vector<const Message*>& stored, size_t generated,
                  const FakePlatform::Generator* make, const Message& request,
                  const FieldDescriptor* field, Message* response) {
  size_t offset = 0;
  std::string token = GetString(request, "page_token");
  if (!token.empty()) {
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), offset);
    if (ec != std::errc() || end != token.data() + token.size()) {
      return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "bad page token " + token);
    }
  }
  int64_t size = 100;
  if (const FieldDescriptor* f =
          Field(*request.GetDescriptor(), "page_size", FieldDescriptor::CPPTYPE_INT64)) {
    if (int64_t asked = request.GetReflection()->GetInt64(request, f); asked > 0) size = asked;
  }
  const Reflection* r = response->GetReflection();
  const size_t total = stored.size() + generated;
  size_t end =
      offset >= total ? total : offset + std::min(total - offset, static_cast<size_t>(size));
  for (size_t i = offset; i < end; ++i) {
    Message* item = r->AddMessage(response, field);
    if (i < stored.size()) {
      item->CopyFrom(*stored[i]);
    } else {
      (*make)(i - stored.size(), item);
    }
  }
  if (end < total) SetString(response, "next_page_token", std::to_string(end));
  return grpc::Status::OK;
}

}  // namespace

// One reactor per call: read the request, answer (on a thread of its own when the answer
// is delayed), finish.
class FakePlatform::Service : public grpc::CallbackGenericService {
 public:
  explicit Service(FakePlatform* owner) : owner_(owner) {}

  grpc::ServerGenericBidiReactor* CreateReactor(grpc::GenericCallbackServerContext* ctx) override {
    class Reactor : public grpc::ServerGenericBidiReactor {
     public:
      Reactor(FakePlatform* owner, grpc::GenericCallbackServerContext* ctx)
          : owner_(owner), ctx_(ctx) {
        quorix::testing::ReactorHandedBack(this);
        StartRead(&request_);
      }
      void OnReadDone(bool ok) override {
        quorix::testing::ReactorTaken(this);
        if (!ok) {
          quorix::testing::ReactorHandedBack(this);
          quorix::testing::GrpcOwnAccesses grpc_own;
          Finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"));
          return;
        }
        vosdk::conn::Metadata metadata;
        for (const auto& [k, v] : ctx_->client_metadata()) {
          metadata.Append(std::string_view(k.data(), k.size()),
                          std::string_view(v.data(), v.size()));
        }
        std::string request_id;
        answer_ = owner_->Serve(ctx_->method(), std::move(metadata), ctx_->peer(),
                                ToString(request_), &request_id);
        ctx_->AddInitialMetadata("x-request-id", request_id);
        for (const auto& [k, v] : answer_.headers) ctx_->AddInitialMetadata(k, v);
        for (const auto& [k, v] : answer_.trailers) ctx_->AddTrailingMetadata(k, v);
        if (answer_.delay.count() <= 0) {
          Send();
          return;
        }
        {
          std::lock_guard lock(owner_->active_mu_);
          ++owner_->active_;
        }
        quorix::proto::Thread([this, owner = owner_] {
          auto until = std::chrono::steady_clock::now() + answer_.delay;
          while (std::chrono::steady_clock::now() < until && !ctx_->IsCancelled()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          Send();
          std::lock_guard lock(owner->active_mu_);
          if (--owner->active_ == 0) owner->active_cv_.notify_all();
        }).detach();
      }
      void OnWriteDone(bool) override { quorix::testing::ReactorTaken(this); }
      void OnDone() override {
        quorix::testing::ReactorTaken(this);
        delete this;
      }

     private:
      void Send() {
        if (!answer_.status.ok()) {
          // Copied while the reactor is still this step's: once handed back, OnDone may
          // free it on another thread.
          const grpc::Status status = answer_.status;
          quorix::testing::ReactorHandedBack(this);
          quorix::testing::GrpcOwnAccesses grpc_own;
          Finish(status);
          return;
        }
        grpc::Slice slice(answer_.body);
        response_ = grpc::ByteBuffer(&slice, 1);
        quorix::testing::ReactorHandedBack(this);
        quorix::testing::GrpcOwnAccesses grpc_own;
        StartWriteAndFinish(&response_, grpc::WriteOptions(), grpc::Status::OK);
      }

      FakePlatform* owner_;
      grpc::GenericCallbackServerContext* ctx_;
      grpc::ByteBuffer request_;
      grpc::ByteBuffer response_;
      Answer answer_;
    };
    return new Reactor(owner_, ctx);
  }

 private:
  FakePlatform* owner_;
};

std::unique_ptr<FakePlatform> FakePlatform::Start(Options options) {
  std::unique_ptr<FakePlatform> platform(new FakePlatform(std::move(options)));
  // The server's credentials start gRPC's threads; its handlers may look up any name of
  // the schema, also in a test whose client registered only its own run's files.
  quorix::proto::EnsureSchemaDescriptors();
  quorix::proto::PrepareForThreads();
  if (!platform->Listen(platform->options_.port)) return nullptr;
  return platform;
}

bool FakePlatform::Listen(int port) {
  std::shared_ptr<grpc::ServerCredentials> creds;
  if (options_.tls) {
    const quorix::testing::TestCertificates& ca = quorix::testing::TestCA();
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({ca.server_key_pem, ca.server_cert_pem});
    creds = grpc::SslServerCredentials(ssl);
  } else {
    creds = grpc::InsecureServerCredentials();
  }
  // A service per server: one that served a stopped server is not registered again.
  service_ = std::make_unique<Service>(this);
  int bound = 0;
  grpc::ServerBuilder builder;
  // A restarted server must be the port's only listener: with the port shared, a
  // connection could land on the stopped server's socket while gRPC still closes it.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  builder.AddListeningPort(options_.host + ":" + std::to_string(port), creds, &bound);
  builder.RegisterCallbackGenericService(service_.get());
  server_ = builder.BuildAndStart();
  if (!server_ || bound == 0) {
    server_.reset();
    return false;
  }
  port_ = bound;
  return true;
}

FakePlatform::FakePlatform(Options options) : options_(std::move(options)) {}

void FakePlatform::Stop() { Shutdown(std::chrono::seconds(0)); }

void FakePlatform::Shutdown(std::chrono::seconds grace) {
  if (!server_) return;
  {
    quorix::testing::GrpcOwnAccesses grpc_own;
    server_->Shutdown(std::chrono::system_clock::now() + grace);
  }
  {
    std::unique_lock lock(active_mu_);
    active_cv_.wait(lock, [this] { return active_ == 0; });
  }
  server_.reset();
  service_.reset();
}

bool FakePlatform::Restart() {
  if (server_) return true;
  // The stopped server's socket may take a moment to be closed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Listen(port_)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

FakePlatform::~FakePlatform() {
  Shutdown(std::chrono::seconds(2));
  // No call is served any more; taking the lock that Serve holds tells the sanitizer so,
  // for the test's state that the handlers read, which goes after the platform.
  std::lock_guard served(mu_);
}

std::string FakePlatform::OverrideResolvers() const {
  return "*=" + address() + (options_.tls ? "" : ";insecure");
}

void FakePlatform::Put(const Message& resource) {
  std::lock_guard lock(mu_);
  store_.Put(resource);
}

std::unique_ptr<Message> FakePlatform::Find(std::string_view type, std::string_view id) const {
  std::lock_guard lock(mu_);
  const Message* m = store_.Find(type, id);
  if (!m) return nullptr;
  std::unique_ptr<Message> copy(m->New());
  copy->CopyFrom(*m);
  return copy;
}

size_t FakePlatform::Count(std::string_view type) const {
  std::lock_guard lock(mu_);
  return store_.All(type).size();
}

std::unique_ptr<Message> FakePlatform::Operation(std::string_view id) const {
  std::lock_guard lock(mu_);
  const Message* m = store_.FindOperation(id);
  if (!m) return nullptr;
  std::unique_ptr<Message> copy(m->New());
  copy->CopyFrom(*m);
  return copy;
}

void FakePlatform::ServeGenerated(std::string_view type, size_t count, Generator make) {
  std::lock_guard lock(mu_);
  generated_.insert_or_assign(std::string(type), Generated{count, std::move(make)});
}

void FakePlatform::Script(std::string_view method, Reply reply, int times) {
  std::lock_guard lock(mu_);
  rules_.push_back(Rule{std::string(method), std::move(reply), times});
}

void FakePlatform::Respond(std::string_view method, const Message& response, int times) {
  std::shared_ptr<Message> copy(response.New());
  copy->CopyFrom(response);
  Reply reply;
  reply.response = std::move(copy);
  Script(method, std::move(reply), times);
}

void FakePlatform::FailWith(std::string_view method, grpc::StatusCode code, std::string message,
                            int times) {
  Reply reply;
  reply.code = code;
  reply.message = std::move(message);
  Script(method, std::move(reply), times);
}

void FakePlatform::FailWithServiceError(std::string_view method, grpc::StatusCode code,
                                        std::string message,
                                        const ::quorix::common::v1::ServiceError& error,
                                        int times) {
  Reply reply;
  reply.code = code;
  reply.message = std::move(message);
  reply.details.emplace_back().PackFrom(error);
  Script(method, std::move(reply), times);
}

void FakePlatform::Delay(std::string_view method, std::chrono::milliseconds delay, int times) {
  Reply reply;
  reply.delay = delay;
  Script(method, std::move(reply), times);
}

void FakePlatform::ScriptOperation(std::string_view method, OperationOutcome outcome, int polls) {
  std::lock_guard lock(mu_);
  operation_rules_.push_back(OperationRule{std::string(method), std::move(outcome), polls});
}

void FakePlatform::SetOperationPolls(int polls) {
  std::lock_guard lock(mu_);
  options_.operation_polls = polls;
}

std::vector<RecordedCall> FakePlatform::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::vector<RecordedCall> FakePlatform::Calls(std::string_view method) const {
  std::lock_guard lock(mu_);
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : calls_) {
    if (c.method == method) out.push_back(c);
  }
  return out;
}

void FakePlatform::ClearCalls() {
  std::lock_guard lock(mu_);
  calls_.clear();
}

FakePlatform::Answer FakePlatform::Serve(const std::string& path, vosdk::conn::Metadata metadata,
                                         std::string peer, const std::string& bytes,
                                         std::string* request_id) {
  std::lock_guard lock(mu_);
  *request_id = "fake-" + std::to_string(next_request_++);
  RecordedCall call{path, std::move(metadata), nullptr, *request_id, std::move(peer)};

  // "/pkg.Service/Method" → "pkg.Service.Method".
  std::string name = path.size() > 1 ? path.substr(1) : path;
  if (size_t slash = name.find('/'); slash != std::string::npos) name[slash] = '.';
  quorix::proto::EnsureSchemaDescriptors();
  const MethodDescriptor* method =
      google::protobuf::DescriptorPool::generated_pool()->FindMethodByName(name);
  std::unique_ptr<Message> request = method ? NewMessage(*method->input_type()) : nullptr;
  if (request && !request->ParseFromString(bytes)) request.reset();
  if (request) call.request = std::shared_ptr<const Message>(std::move(request));
  calls_.push_back(call);

  Answer answer;
  for (const MetadataRule& rule : metadata_rules_) {
    if (rule.method != path && rule.method != "*") continue;
    answer.headers.insert(answer.headers.end(), rule.headers.begin(), rule.headers.end());
    answer.trailers.insert(answer.trailers.end(), rule.trailers.begin(), rule.trailers.end());
  }
  if (!method) {
    answer.status = grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "unknown method " + path);
    return answer;
  }
  if (!call.request) {
    answer.status = grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "undecodable request");
    return answer;
  }

  // The first live rule of the method, else of "*".
  const Reply* scripted = nullptr;
  Reply reply;
  for (std::string_view key : {std::string_view(path), std::string_view("*")}) {
    for (auto it = rules_.begin(); it != rules_.end() && !scripted; ++it) {
      if (it->method != key || it->times == 0) continue;
      reply = it->reply;
      scripted = &reply;
      if (it->times > 0 && --it->times == 0) rules_.erase(it);
      break;
    }
    if (scripted) break;
  }
  if (scripted) {
    answer.delay = reply.delay;
    if (reply.code != grpc::StatusCode::OK) {
      answer.status = StatusWithDetails(reply.code, reply.message, reply.details);
      return answer;
    }
    if (reply.body) {
      answer.body = *reply.body;
      return answer;
    }
    if (reply.response) {
      answer.body = reply.response->SerializeAsString();
      return answer;
    }
  }
  std::unique_ptr<Message> response = NewMessage(*method->output_type());
  const Handler* handler = nullptr;
  for (const auto& [m, h] : handlers_) {
    if (m == path) handler = &h;
  }
  answer.status = handler ? (*handler)(call, response.get())
                          : Generic(*method, *call.request, call.metadata, response.get());
  if (answer.status.ok()) answer.body = response->SerializeAsString();
  return answer;
}

void FakePlatform::Handle(std::string_view method, Handler handler) {
  std::lock_guard lock(mu_);
  handlers_.emplace_back(std::string(method), std::move(handler));
}

void FakePlatform::SendMetadata(std::string_view method, MetadataEntries headers,
                                MetadataEntries trailers) {
  std::lock_guard lock(mu_);
  metadata_rules_.push_back(
      MetadataRule{std::string(method), std::move(headers), std::move(trailers)});
}

grpc::Status FakePlatform::Generic(const MethodDescriptor& method, const Message& request,
                                   const vosdk::conn::Metadata& metadata, Message* response) {
  const std::string& service = method.service()->full_name();
  if (service == kOperationService || service == kAlphaOperationService) {
    return ServeOperationService(method, request, response);
  }
  const Descriptor& out = *method.output_type();
  if (IsOperationType(out)) return StartOperation(method, request, metadata, response);

  const std::string& name = method.name();
  if (name == "GetByName") {
    std::string wanted = GetString(request, "name");
    std::string parent = GetString(request, "parent_id");
    for (const Message* m : store_.All(out.full_name())) {
      if (ResourceName(*m) == wanted && (parent.empty() || ParentID(*m) == parent)) {
        response->CopyFrom(*m);
        return grpc::Status::OK;
      }
    }
    return NotFound(*method.service(), out.name() + " named", wanted);
  }
  if (name.starts_with("Get") &&
      Field(*request.GetDescriptor(), "id", FieldDescriptor::CPPTYPE_STRING)) {
    std::string id = GetString(request, "id");
    const Message* m = store_.Find(out.full_name(), id);
    if (!m) return NotFound(*method.service(), out.name(), id);
    response->CopyFrom(*m);
    return grpc::Status::OK;
  }
  const FieldDescriptor* items = schema::ListItemsField(out);
  if (items && Field(out, "next_page_token", FieldDescriptor::CPPTYPE_STRING)) {
    const std::string& type = items->message_type()->full_name();
    std::string parent = GetString(request, "parent_id");
    std::vector<const Message*> all;
    for (const Message* m : store_.All(type)) {
      if (parent.empty() || ParentID(*m) == parent) all.push_back(m);
    }
    auto generated = generated_.find(type);
    if (generated == generated_.end()) return Page(all, 0, nullptr, request, items, response);
    return Page(all, generated->second.count, &generated->second.make, request, items, response);
  }
  std::vector<const Message*> stored = store_.All(out.full_name());
  if (!stored.empty()) response->CopyFrom(*stored.front());
  return grpc::Status::OK;
}

grpc::Status FakePlatform::StartOperation(const MethodDescriptor& method, const Message& request,
                                          const vosdk::conn::Metadata& metadata,
                                          Message* response) {
  const google::protobuf::Timestamp now = google::protobuf::util::TimeUtil::GetCurrentTime();
  const Descriptor* type = schema::ResourceType(*method.service());
  const std::string& name = method.name();
  std::string resource_id;
  // A restore makes a new resource from its request, as a create does.
  if (type && (name.starts_with("Create") || name == "Restore")) {
    std::unique_ptr<Message> resource = NewMessage(*type);
    CopySameNamedFields(request, resource.get());
    if (Message* md = MutableMetadata(resource.get())) {
      if (GetString(*md, "id").empty()) SetString(md, "id", store_.NewID(*type));
      SetTime(md, "created_at", now);
      SetTime(md, "updated_at", now);
      if (const FieldDescriptor* v =
              Field(*md->GetDescriptor(), "resource_version", FieldDescriptor::CPPTYPE_INT64)) {
        md->GetReflection()->SetInt64(md, v, 1);
      }
    }
    resource_id = ResourceID(*resource);
    // A dry run validates and stores nothing, as the platform's does.
    const FieldDescriptor* dry =
        Field(*request.GetDescriptor(), "dry_run", FieldDescriptor::CPPTYPE_BOOL);
    if (dry == nullptr || !request.GetReflection()->GetBool(request, dry)) store_.Put(*resource);
  } else if (type && name.starts_with("Update")) {
    const FieldDescriptor* md_field =
        Field(*request.GetDescriptor(), "metadata", FieldDescriptor::CPPTYPE_MESSAGE);
    std::string id =
        md_field ? GetString(request.GetReflection()->GetMessage(request, md_field), "id") : "";
    Message* stored = store_.FindMutable(type->full_name(), id);
    if (!stored) return NotFound(*method.service(), type->name(), id);
    std::unique_ptr<Message> previous(stored->New());
    previous->CopyFrom(*stored);
    CopySameNamedFields(request, stored);
    // The metadata is merged: what the request leaves empty stays as it was.
    if (Message* md = MutableMetadata(stored)) {
      const Message* old_md = MutableMetadata(previous.get());
      std::unique_ptr<Message> merged(old_md->New());
      merged->CopyFrom(*old_md);
      merged->MergeFrom(*md);
      md->CopyFrom(*merged);
      SetTime(md, "updated_at", now);
      if (const FieldDescriptor* v =
              Field(*md->GetDescriptor(), "resource_version", FieldDescriptor::CPPTYPE_INT64)) {
        md->GetReflection()->SetInt64(md, v, old_md->GetReflection()->GetInt64(*old_md, v) + 1);
      }
    }
    resource_id = id;
  } else if (type && name.starts_with("Delete")) {
    std::string id = GetString(request, "id");
    if (!store_.Remove(type->full_name(), id)) return NotFound(*method.service(), type->name(), id);
    resource_id = id;
  } else {
    resource_id = GetString(request, "id");
  }

  std::unique_ptr<Message> op = NewMessage(*method.output_type());
  const Reflection* r = op->GetReflection();
  const Descriptor* d = op->GetDescriptor();
  std::string op_id = store_.NewID(*d);
  SetString(op.get(), "id", op_id);
  SetString(op.get(), "description",
            method.name() + (type ? " " + type->full_name() : std::string()));
  SetString(op.get(), "created_by", "fakeplatform");
  SetString(op.get(), "resource_id", resource_id);
  SetTime(op.get(), "created_at", now);
  static_cast<google::protobuf::Any*>(r->MutableMessage(op.get(), d->FindFieldByName("request")))
      ->PackFrom(request);
  if (const FieldDescriptor* headers = d->FindFieldByName("request_headers");
      headers && headers->is_map()) {
    for (std::string_view key : kRememberedHeaders) {
      std::vector<std::string_view> values = metadata.Get(key);
      if (values.empty()) continue;
      Message* entry = r->AddMessage(op.get(), headers);
      const Descriptor* ed = entry->GetDescriptor();
      entry->GetReflection()->SetString(entry, ed->FindFieldByName("key"), std::string(key));
      Message* value = entry->GetReflection()->MutableMessage(entry, ed->FindFieldByName("value"));
      const FieldDescriptor* list = value->GetDescriptor()->FindFieldByName("values");
      for (std::string_view v : values)
        value->GetReflection()->AddString(value, list, std::string(v));
    }
  }

  OperationOutcome outcome;
  int polls = options_.operation_polls;
  for (auto it = operation_rules_.rbegin(); it != operation_rules_.rend(); ++it) {
    if (it->method != "/" + method.service()->full_name() + "/" + method.name() &&
        it->method != "*")
      continue;
    outcome = it->outcome;
    if (it->polls >= 0) polls = it->polls;
    break;
  }
  store_.AddOperation(std::move(op), polls, std::move(outcome));
  response->CopyFrom(*store_.FindOperation(op_id));
  return grpc::Status::OK;
}

grpc::Status FakePlatform::ServeOperationService(const MethodDescriptor& method,
                                                 const Message& request, Message* response) {
  if (method.name() == "Get") {
    std::string id = GetString(request, "id");
    const Message* op = store_.FindOperation(id);
    if (!op || op->GetDescriptor() != response->GetDescriptor()) {
      return NotFound(*method.service(), "operation", id);
    }
    response->CopyFrom(*store_.PollOperation(id));
    return grpc::Status::OK;
  }
  if (method.name() == "List") {
    const FieldDescriptor* items = response->GetDescriptor()->FindFieldByName("operations");
    std::vector<const Message*> ops;
    for (const Message* op : store_.Operations(GetString(request, "resource_id"))) {
      if (op->GetDescriptor() == items->message_type()) ops.push_back(op);
    }
    return Page(ops, 0, nullptr, request, items, response);
  }
  return grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "unknown method " + method.full_name());
}

}  // namespace quorix::fakeplatform
