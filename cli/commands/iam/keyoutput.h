// Writers of a new service-account key: the private key alone as PEM, or the service
// account credentials file that the profile commands and the SDK read:
//
//   {"subject-credentials":{"type":"JWT","alg":"RS256","private-key":"-----BEGIN ...",
//                           "kid":"<public key ID>","iss":"<account ID>","sub":"<account ID>"}}
//
// compact, without a final line break.
#ifndef QUORIX_CLI_COMMANDS_IAM_KEYOUTPUT_H_
#define QUORIX_CLI_COMMANDS_IAM_KEYOUTPUT_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/commands/iam/keypair.h"

namespace quorix::cli::iam::keyoutput {

/// Where the bytes go: one call with the whole content.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual Status WriteAll(std::string_view bytes) = 0;
};

class Formatter {
 public:
  virtual ~Formatter() = default;
  virtual Result<std::string> Format(std::string_view service_account_id,
                                     std::string_view public_key_id,
                                     const keypair::KeyData& private_key) const = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  virtual Status Write(std::string_view service_account_id, std::string_view public_key_id,
                       const keypair::KeyData& private_key) = 0;
};

/// Formats with `formatter` and writes the bytes to `sink` in one write; "output writer not
/// set" and "output formatter not set" for a missing one.
Status WriteFormatted(Sink* sink, const Formatter* formatter, std::string_view service_account_id,
                      std::string_view public_key_id, const keypair::KeyData& private_key);

/// The private key's PEM text, nothing else.
class PEM final : public Formatter, public Writer {
 public:
  explicit PEM(Sink* sink) : sink_(sink) {}
  Result<std::string> Format(std::string_view, std::string_view,
                             const keypair::KeyData& private_key) const override;
  Status Write(std::string_view service_account_id, std::string_view public_key_id,
               const keypair::KeyData& private_key) override;

 private:
  Sink* sink_;
};

/// The credentials file; "type" is "JWT" unless `suppress_type_output`.
class ServiceAccountCredentials final : public Formatter, public Writer {
 public:
  ServiceAccountCredentials(Sink* sink, bool suppress_type_output)
      : sink_(sink), suppress_type_output_(suppress_type_output) {}
  Result<std::string> Format(std::string_view service_account_id, std::string_view public_key_id,
                             const keypair::KeyData& private_key) const override;
  Status Write(std::string_view service_account_id, std::string_view public_key_id,
               const keypair::KeyData& private_key) override;

 private:
  Sink* sink_;
  bool suppress_type_output_;
};

}  // namespace quorix::cli::iam::keyoutput

#endif  // QUORIX_CLI_COMMANDS_IAM_KEYOUTPUT_H_
