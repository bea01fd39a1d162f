#include "cli/commands/iam/keyoutput.h"

#include "vosdk/auth/service_account.h"

namespace quorix::cli::iam::keyoutput {

Status WriteFormatted(Sink* sink, const Formatter* formatter, std::string_view service_account_id,
                      std::string_view public_key_id, const keypair::KeyData& private_key) {
  if (sink == nullptr) return Fail(Error("output writer not set"));
  if (formatter == nullptr) return Fail(Error("output formatter not set"));
  auto bytes = formatter->Format(service_account_id, public_key_id, private_key);
  if (!bytes) return Fail(bytes.error());
  return sink->WriteAll(*bytes);
}

Result<std::string> PEM::Format(std::string_view, std::string_view,
                                const keypair::KeyData& private_key) const {
  return private_key.Bytes();
}

Status PEM::Write(std::string_view service_account_id, std::string_view public_key_id,
                  const keypair::KeyData& private_key) {
  return WriteFormatted(sink_, this, service_account_id, public_key_id, private_key);
}

Result<std::string> ServiceAccountCredentials::Format(std::string_view service_account_id,
                                                      std::string_view public_key_id,
                                                      const keypair::KeyData& private_key) const {
  vosdk::auth::SubjectCredentials c;
  c.alg = "RS256";
  if (!suppress_type_output_) c.type = "JWT";
  c.private_key = private_key.String();
  c.key_id = std::string(public_key_id);
  c.issuer = std::string(service_account_id);
  c.subject = std::string(service_account_id);
  return vosdk::auth::EncodeServiceAccountCredentials(c);
}

Status ServiceAccountCredentials::Write(std::string_view service_account_id,
                                        std::string_view public_key_id,
                                        const keypair::KeyData& private_key) {
  return WriteFormatted(sink_, this, service_account_id, public_key_id, private_key);
}

}  // namespace quorix::cli::iam::keyoutput
