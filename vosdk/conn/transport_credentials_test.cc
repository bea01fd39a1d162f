#include "vosdk/conn/transport_credentials.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/fs/whole_read.h"
#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using google::protobuf::StringValue;
using quorix::IsErrorWithMessage;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;

constexpr char kRootsEcho[] = "/test.Echo/Say";
constexpr char kRootsVariable[] = "TEST_ROOTS_FILE";

class RootsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    quorix::testing::TrustTestCA();
    server_ = TestServer::Start({.tls = true});
    ASSERT_NE(server_, nullptr);
    server_->Handle<StringValue, StringValue>(
        kRootsEcho, [](const StringValue& req, StringValue* resp, ServerCall&) {
          resp->set_value("echo " + req.value());
          return grpc::Status::OK;
        });
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A dial and a call to the server with the roots of `path`: the echo, or the error.
  quorix::Result<std::string> Call(const std::string& path) {
    auto dialer =
        NewDialer({}, {WithTransportCredentials(TlsTransportWithRootsFile(path, kRootsVariable))});
    auto conn = dialer->Dial(CallContext(), server_->address());
    if (!conn) return quorix::Fail(conn.error());
    StringValue req, resp;
    req.set_value("hi");
    if (quorix::Status s = (*conn)->Invoke(CallContext(), kRootsEcho, req, &resp); !s) {
      return quorix::Fail(s.error());
    }
    return resp.value();
  }

  std::string dir_ = [] {
    std::string pattern = ::testing::TempDir() + "/roots-XXXXXX";
    return std::string(::mkdtemp(pattern.data()));
  }();
  std::unique_ptr<TestServer> server_;
};

// gRPC took each of these as its roots and then could make no secure channel: every call
// failed with "empty address list". Each dial is refused naming the file and the variable,
// as the user's input, and again on the next dial.
TEST_F(RootsFileTest, AFileThatHoldsNoCertificateRefusesEveryDial) {
  const std::string& ca = quorix::testing::TestCA().ca_pem;
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string path;
    std::string why;
  };
  const Case cases[] = {
      {"empty", Write("empty.pem", ""), "holds no PEM certificate"},
      {"garbage", Write("garbage.pem", "not a certificate\n\x01\x02"), "holds no PEM certificate"},
      {"cut short", Write("cut.pem", ca.substr(0, ca.size() / 2)), "holds no PEM certificate"},
      {"its end alone", Write("end.pem", ca.substr(ca.size() / 2)), "holds no PEM certificate"},
      {"a key alone",
       Write("key.pem", "-----BEGIN PRIVATE KEY-----\nYWJj\n-----END PRIVATE KEY-----\n"),
       "holds no PEM certificate"},
      {"a block of no base64",
       Write("text.pem", "-----BEGIN CERTIFICATE-----\nnot base64!\n-----END CERTIFICATE-----\n"),
       "holds no PEM certificate"},
      {"cut short ahead of a whole one", Write("cut-first.pem", ca.substr(0, ca.size() / 2) + ca),
       "holds no PEM certificate"},
      {"ends of another label",
       Write("mixed.pem", "-----BEGIN CERTIFICATE-----\nYWJj\n-----END TRUSTED CERTIFICATE-----\n"),
       "holds no PEM certificate"},
      {"a FIFO", fifo, "not a regular file but a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int dial = 0; dial < 2; ++dial) {
      quorix::Result<std::string> said = Call(c.path);
      ASSERT_FALSE(said);
      EXPECT_THAT(said, IsErrorWithMessage(std::string("TLS roots from ") + kRootsVariable +
                                           ": read " + c.path + ": " + c.why));
      EXPECT_TRUE(said.error().Is<quorix::fs::UnfitFileError>());
    }
  }
  EXPECT_TRUE(server_->Calls().empty());
}

// What holds a certificate is trusted as gRPC would trust it (a whole one ahead of a cut
// one, as gRPC takes it), as it was when read: a writer that cuts the file afterwards
// changes nothing. A file that cannot be opened, or a folder, leaves the roots to gRPC's own
// default, as before (in this process the test CA, which TrustTestCA named).
TEST_F(RootsFileTest, AFileWithACertificateIsTrustedAsRead) {
  const std::string& ca = quorix::testing::TestCA().ca_pem;
  EXPECT_EQ(*Call(Write("whole.pem", ca)), "echo hi");
  EXPECT_EQ(*Call(Write("more.pem", ca + ca.substr(0, ca.size() / 2))), "echo hi");
  // Text and blocks of other kinds ahead of the first certificate are passed over.
  EXPECT_EQ(*Call(Write("noted.pem",
                        "# roots\n-----BEGIN PRIVATE KEY-----\nYWJj\n"
                        "-----END PRIVATE KEY-----\n" +
                            ca)),
            "echo hi");

  const std::string path = Write("cut-later.pem", ca);
  auto dialer =
      NewDialer({}, {WithTransportCredentials(TlsTransportWithRootsFile(path, kRootsVariable))});
  Write("cut-later.pem", "");
  auto conn = dialer->Dial(CallContext(), server_->address());
  ASSERT_TRUE(conn) << conn.error().Message();
  StringValue req, resp;
  EXPECT_THAT((*conn)->Invoke(CallContext(), kRootsEcho, req, &resp), quorix::IsOk());

  for (const std::string& path : {dir_ + "/missing.pem", dir_}) {
    quorix::Result<std::string> said = Call(path);
    EXPECT_TRUE(said) << path << ": " << said.error().Message();
  }
}

}  // namespace
}  // namespace vosdk::conn
