#include "vosdk/conn/trusted_roots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/fs/whole_read.h"
#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"

namespace vosdk::conn {
namespace {

using quorix::Environment;
using quorix::IsErrorWithMessage;
using ::testing::HasSubstr;

// The file judgement itself is tested through gRPC's dial (transport_credentials_test.cc);
// here: which variable names the roots, and the folders of SSL_CERT_DIR.
class TrustedRootsTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  const std::string& ca_ = quorix::testing::TestCA().ca_pem;
  std::string dir_ = [] {
    std::string pattern = ::testing::TempDir() + "/trusted-roots-XXXXXX";
    return std::string(::mkdtemp(pattern.data()));
  }();
};

// The first variable set and not empty names the roots; the others are not read, even
// when they name what would be refused.
TEST_F(TrustedRootsTest, TheFirstVariableSetNamesTheRoots) {
  const std::string grpc_file = Write("grpc.pem", ca_);
  const std::string cert_file = Write("cert.pem", "# other roots\n" + ca_);
  const std::string cert_dir = dir_ + "/hashed";
  Write("hashed/0a1b2c3d.0", "# hashed\n" + ca_);
  const struct {
    Environment::Vars vars;
    std::string variable;
    std::string pem;
  } cases[] = {
      {{}, "", ""},
      {{{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", ""}, {"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", ""}},
       "",
       ""},
      {{{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", grpc_file},
        {"SSL_CERT_FILE", "/"},
        {"SSL_CERT_DIR", "/dev/null"}},
       "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH",
       ca_},
      {{{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", ""},
        {"SSL_CERT_FILE", cert_file},
        {"SSL_CERT_DIR", "/dev/null"}},
       "SSL_CERT_FILE",
       "# other roots\n" + ca_},
      {{{"SSL_CERT_DIR", cert_dir}}, "SSL_CERT_DIR", "# hashed\n" + ca_},
      // What is not there leaves the system's roots, and the next variables unread.
      {{{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", dir_ + "/missing.pem"}, {"SSL_CERT_FILE", "/"}},
       "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH",
       ""},
      {{{"SSL_CERT_FILE", grpc_file + "/below-a-file"}}, "SSL_CERT_FILE", ""},
      {{{"SSL_CERT_DIR", dir_ + "/missing"}}, "SSL_CERT_DIR", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable + " " + (c.vars.empty() ? "" : c.vars.begin()->second));
    quorix::Result<TrustedRoots> roots = RootsNamedBy(Environment::Of(c.vars));
    ASSERT_TRUE(roots) << roots.error().Message();
    EXPECT_EQ(roots->variable, c.variable);
    EXPECT_EQ(roots->pem, c.pem);
    EXPECT_EQ(roots->System(), c.pem.empty());
  }
}

// SSL_CERT_DIR names folders, ':' between them, of files named by their subject's hash, as
// OpenSSL looks them up: those are read in order of their names, folder after folder, and
// each is judged as a roots file. Other files of the folder are not read.
TEST_F(TrustedRootsTest, TheFoldersOfSslCertDirAreReadByTheirHashedNames) {
  Write("one/ffffffff.0", "second\n" + ca_);
  Write("one/0000000a.1", "first\n" + ca_);
  Write("one/ca.pem", "not read");
  Write("one/0000000a.x", "not read");
  Write("one/0000000A.0", "not read");
  Write("two/12345678.0", "third\n" + ca_.substr(0, ca_.size() - 1));  // no last line break
  quorix::Result<TrustedRoots> roots = RootsNamedBy(
      Environment::Of({{"SSL_CERT_DIR", dir_ + "/one:" + dir_ + "/missing::" + dir_ + "/two"}}));
  ASSERT_TRUE(roots) << roots.error().Message();
  EXPECT_EQ(roots->pem, "first\n" + ca_ + "second\n" + ca_ + "third\n" + ca_);

  const std::string empty = dir_ + "/empty";
  std::filesystem::create_directories(empty);
  Write("plain/ca.pem", ca_);
  const std::string bad = Write("bad/abcdef01.0", "-----BEGIN CERTIFICATE-----\nQUJD\n");
  const struct {
    std::string value;
    std::string error;
  } refused[] = {
      {empty, "read " + empty + ": holds no certificate file named by its subject's hash"},
      {dir_ + "/plain",
       "read " + dir_ + "/plain: holds no certificate file named by its subject's hash"},
      {dir_ + "/one:" + dir_ + "/bad", "read " + bad + ": holds no PEM certificate"},
      {dir_ + "/one/ca.pem", "read " + dir_ + "/one/ca.pem: not a directory but a regular file"},
      {"/dev/null", "read /dev/null: not a directory but a character device"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.value);
    quorix::Result<TrustedRoots> r = RootsNamedBy(Environment::Of({{"SSL_CERT_DIR", c.value}}));
    EXPECT_THAT(r, IsErrorWithMessage("TLS roots from SSL_CERT_DIR: " + c.error));
    if (!r) EXPECT_TRUE(r.error().Is<quorix::fs::UnfitFileError>());
  }
}

// A file is refused naming the variable that named it, whichever it is.
TEST_F(TrustedRootsTest, ARefusalNamesTheFileAndTheVariable) {
  const std::string empty = Write("empty.pem", "");
  for (std::string_view variable : {"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", "SSL_CERT_FILE"}) {
    EXPECT_THAT(RootsNamedBy(Environment::Of({{std::string(variable), empty}})),
                IsErrorWithMessage("TLS roots from " + std::string(variable) + ": read " + empty +
                                   ": holds no PEM certificate"));
    EXPECT_THAT(RootsNamedBy(Environment::Of({{std::string(variable), "/"}})),
                IsErrorWithMessage(HasSubstr(": read /: not a regular file but a directory")));
  }
}

// What OpenSSL's own reader of roots makes of `pem`.
bool OpenSslTakes(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* first = PEM_read_bio_X509_AUX(bio, nullptr, nullptr, const_cast<char*>(""));
  X509_free(first);
  BIO_free(bio);
  ERR_clear_error();
  return first != nullptr;
}

std::string Pem(const std::string& label, const std::string& der) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio(bio, label.c_str(), "", reinterpret_cast<const unsigned char*>(der.data()),
                static_cast<long>(der.size()));
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

// The judgement leaves the public key undecoded: it must still take exactly what OpenSSL's
// reader takes. Every cut and every changed byte of a certificate (its key's bytes too,
// which OpenSSL drops when they do not decode), with and without trust settings after it.
TEST(HoldsACertificateTest, TakesWhatOpenSslsReaderTakes) {
  const std::string& ca = quorix::testing::TestCA().ca_pem;
  BIO* bio = BIO_new_mem_buf(ca.data(), static_cast<int>(ca.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(cert, nullptr);
  unsigned char* der_bytes = nullptr;
  const int der_size = i2d_X509(cert, &der_bytes);
  ASSERT_GT(der_size, 0);
  const std::string der(reinterpret_cast<char*>(der_bytes), static_cast<size_t>(der_size));
  OPENSSL_free(der_bytes);
  X509_add1_trust_object(cert, OBJ_nid2obj(NID_server_auth));
  unsigned char* trusted_bytes = nullptr;
  const int trusted_size = i2d_X509_AUX(cert, &trusted_bytes);
  ASSERT_GT(trusted_size, der_size);
  const std::string trusted(reinterpret_cast<char*>(trusted_bytes),
                            static_cast<size_t>(trusted_size));
  OPENSSL_free(trusted_bytes);
  X509_free(cert);

  std::vector<std::pair<std::string, std::string>> cases = {
      {"CERTIFICATE", der},
      {"TRUSTED CERTIFICATE", trusted},
      {"X509 CERTIFICATE", der},
      {"CERTIFICATE", trusted},
      {"CERTIFICATE REQUEST", der},
      {"CERTIFICATE", der + "\x05"},
      {"CERTIFICATE", der + std::string("\x30\x00", 2)},
  };
  for (const std::string& whole : {der, trusted}) {
    for (size_t i = 0; i < whole.size(); ++i) {
      cases.push_back({i % 2 == 0 ? "TRUSTED CERTIFICATE" : "CERTIFICATE", whole.substr(0, i)});
      for (const char changed : {'\x00', '\x7f', '\xff'}) {
        std::string mutated = whole;
        if (mutated[i] == changed) continue;
        mutated[i] = changed;
        cases.push_back({"TRUSTED CERTIFICATE", mutated});
      }
    }
  }
  int taken = 0;
  for (const auto& [label, bytes] : cases) {
    const std::string pem = Pem(label, bytes);
    const bool expected = OpenSslTakes(pem);
    ASSERT_EQ(HoldsACertificate(pem), expected) << pem;
    taken += expected ? 1 : 0;
  }
  // Both answers occur often: the cases tell the readings apart.
  EXPECT_GT(taken, 100);
  EXPECT_GT(static_cast<int>(cases.size()) - taken, 100);
}

}  // namespace
}  // namespace vosdk::conn
