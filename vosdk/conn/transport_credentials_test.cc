#include "vosdk/conn/transport_credentials.h"

#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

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
        NewDialer({}, vosdk::conn::ProxyRule(quorix::Environment()),
                  {WithTransportCredentials(TlsTransportWithRootsFile(path, kRootsVariable))});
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

// A socket file at `path`, listening (its fd), or -1.
int BindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// gRPC took each of these as its roots and then could make no secure channel: every call
// failed with "empty address list", and a folder's load ended the program (its size reads
// as 2^63 - 1 on ext4). Each dial is refused naming the file and the variable, as the
// user's input, and again on the next dial, before gRPC sees the file.
TEST_F(RootsFileTest, AFileGrpcTrustsNothingOfRefusesEveryDial) {
  const std::string& ca = quorix::testing::TestCA().ca_pem;
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket = dir_ + "/socket";
  const int socket_fd = BindSocket(socket);
  ASSERT_GE(socket_fd, 0);
  // A folder on the build's own file system too, where /tmp is a tmpfs.
  const std::string build_folder =
      std::filesystem::current_path().string() + "/roots-folder-" + std::to_string(::getpid());
  std::filesystem::create_directories(build_folder);
  const std::string folder_link = dir_ + "/folder-link";
  std::filesystem::create_directory_symlink(build_folder, folder_link);
  const std::string unreadable = Write("unreadable.pem", ca);
  ::chmod(unreadable.c_str(), 0);
  // The base64 of the certificate cut short, its end line kept.
  const size_t end = ca.find("-----END");
  const std::string cut_body = ca.substr(0, end / 2) + "\n" + ca.substr(end);
  const std::string not_der = "-----BEGIN CERTIFICATE-----\nQUJDRA==\n-----END CERTIFICATE-----\n";
  struct Case {
    std::string name;
    std::string path;
    std::string why;
  };
  std::vector<Case> cases = {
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
      {"a block of base64 that is no certificate", Write("abcd.pem", not_der),
       "holds no PEM certificate"},
      {"that block ahead of a whole one", Write("abcd-first.pem", not_der + ca),
       "holds no PEM certificate"},
      {"a certificate cut in its base64", Write("cut-body.pem", cut_body),
       "holds no PEM certificate"},
      {"cut short ahead of a whole one", Write("cut-first.pem", ca.substr(0, ca.size() / 2) + ca),
       "holds no PEM certificate"},
      {"ends of another label",
       Write("mixed.pem", "-----BEGIN CERTIFICATE-----\nYWJj\n-----END TRUSTED CERTIFICATE-----\n"),
       "holds no PEM certificate"},
      {"a FIFO", fifo, "not a regular file but a FIFO"},
      {"a socket", socket, "not a regular file but a socket"},
      {"a character device", "/dev/null", "not a regular file but a character device"},
      {"a folder", dir_, "not a regular file but a directory"},
      {"a folder on the build's file system", build_folder, "not a regular file but a directory"},
      {"the root folder", "/", "not a regular file but a directory"},
      {"a link to a folder", folder_link, "not a regular file but a directory"},
  };
  // Root reads what its mode forbids.
  if (::geteuid() != 0) {
    cases.push_back(
        {"a file it may not read", unreadable, "open " + unreadable + ": permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int dial = 0; dial < 2; ++dial) {
      quorix::Result<std::string> said = Call(c.path);
      ASSERT_FALSE(said) << *said;
      // What fails to open is named by its open.
      const std::string what = c.why.starts_with("open ") ? c.why : "read " + c.path + ": " + c.why;
      EXPECT_THAT(said.error().Message(), testing::StartsWith(std::string("TLS roots from ") +
                                                              kRootsVariable + ": " + what));
      EXPECT_TRUE(said.error().Is<quorix::fs::UnfitFileError>());
    }
  }
  ::close(socket_fd);
  std::filesystem::remove_all(build_folder);
  EXPECT_TRUE(server_->Calls().empty());
}

// What holds a certificate is trusted as gRPC would trust it (a whole one ahead of a cut
// one, as gRPC takes it), as it was when read at the first dial: a writer that cuts the
// file afterwards changes nothing, and one that writes it before that dial is seen. A file
// that is not there leaves the roots to gRPC's own default, as before (in this process the
// test CA, which TrustTestCA named).
TEST_F(RootsFileTest, AFileWithACertificateIsTrustedAsReadAtTheFirstDial) {
  const std::string& ca = quorix::testing::TestCA().ca_pem;
  const struct {
    std::string name;
    std::string path;
  } cases[] = {
      {"whole", Write("whole.pem", ca)},
      {"a whole one ahead of a cut one", Write("more.pem", ca + ca.substr(0, ca.size() / 2))},
      // Text and blocks of other kinds ahead of the first certificate are passed over.
      {"text and a key ahead",
       Write("noted.pem",
             "# roots\n-----BEGIN PRIVATE KEY-----\nYWJj\n-----END PRIVATE KEY-----\n" + ca)},
      {"missing", dir_ + "/missing.pem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal is a failure of the test, with its error, not a crash.
    quorix::Result<std::string> said = Call(c.path);
    ASSERT_TRUE(said) << said.error().Message();
    EXPECT_EQ(*said, "echo hi");
  }

  const std::string path = Write("written-later.pem", "");
  const TransportCredentials creds = TlsTransportWithRootsFile(path, kRootsVariable);
  Write("written-later.pem", ca);
  StringValue req, resp;
  for (int dialer_n = 0; dialer_n < 2; ++dialer_n) {
    SCOPED_TRACE(dialer_n);
    auto dialer = NewDialer({}, vosdk::conn::ProxyRule(quorix::Environment()),
                            {WithTransportCredentials(creds)});
    auto conn = dialer->Dial(CallContext(), server_->address());
    ASSERT_TRUE(conn) << conn.error().Message();
    EXPECT_THAT((*conn)->Invoke(CallContext(), kRootsEcho, req, &resp), quorix::IsOk());
    Write("written-later.pem", "");
  }
}

}  // namespace
}  // namespace vosdk::conn
