#include "vosdk/http/transport.h"

#include <utility>

namespace vosdk::http {
namespace {

class ClientTransport final : public Transport {
 public:
  explicit ClientTransport(std::shared_ptr<Client> client) : client_(std::move(client)) {}

  quorix::Result<Response> RoundTrip(const Request& request) override {
    quorix::Result<StreamedResponse> streamed = client_->Do(request.context, request);
    if (!streamed) return quorix::Fail(streamed.error());
    quorix::Result<std::string> body = ReadAtMost(*streamed->body, SIZE_MAX);
    (void)streamed->body->Close();
    if (!body) return quorix::Fail(body.error());
    return Response{streamed->status, std::move(streamed->headers), std::move(*body)};
  }

 private:
  std::shared_ptr<Client> client_;
};

}  // namespace

std::shared_ptr<Transport> NewTransport(conn::ProxyRule proxy, ClientOptions options) {
  return std::make_shared<ClientTransport>(NewClient(std::move(proxy), std::move(options)));
}

}  // namespace vosdk::http
