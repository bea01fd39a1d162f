#include "cli/app/errors/exit_code.h"

#include <cerrno>

#include "base/fs/file_lock.h"
#include "base/fs/left_copy.h"
#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "cli/core/abs_path.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/prompt_errors.h"
#include "cli/terminal/interactive/typed_value.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/token.h"
#include "vosdk/configerror/config_error.h"
#include "vosdk/conn/proxy.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/serviceerror/detail.h"
#include "vosdk/serviceerror/service_error.h"

namespace quorix::cli::errors {
namespace {

namespace config = ::vosdk::config;
namespace se = ::vosdk::serviceerror;

// An auxiliary call's codes above this are raised by kExtraCallOffset, so that they do
// not collide with the codes of the command's own call.
constexpr int kLastSharedCode = 10;
constexpr int kExtraCallOffset = 40;

bool IsConfigurationProblem(const Error& err) {
  return err.Is<config::ConfigError>() || err.Is<config::MissingConfigError>();
}

// The node of the chain whose own kind is K, depth-first as Error::As searches.
template <typename K>
const Error* FindNode(const Error& err) {
  if (dynamic_cast<const K*>(err.OwnKind()) != nullptr) return &err;
  if (const Error* cause = err.Cause()) {
    if (const Error* found = FindNode<K>(*cause)) return found;
  }
  for (const Error& joined : err.Joined()) {
    if (const Error* found = FindNode<K>(joined)) return found;
  }
  return nullptr;
}

int FromStatusCode(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::OK:
      return 0;
    case grpc::StatusCode::CANCELLED:
      return 11;
    case grpc::StatusCode::UNKNOWN:
      return 1;
    case grpc::StatusCode::INVALID_ARGUMENT:
      return 3;
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      return 12;
    case grpc::StatusCode::NOT_FOUND:
      return 13;
    case grpc::StatusCode::ALREADY_EXISTS:
      return 14;
    case grpc::StatusCode::PERMISSION_DENIED:
      return 15;
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
      return 16;
    case grpc::StatusCode::FAILED_PRECONDITION:
      return 17;
    case grpc::StatusCode::ABORTED:
      return 18;
    case grpc::StatusCode::OUT_OF_RANGE:
      return 19;
    case grpc::StatusCode::UNIMPLEMENTED:
    case grpc::StatusCode::INTERNAL:
    case grpc::StatusCode::DATA_LOSS:
      return 5;
    case grpc::StatusCode::UNAVAILABLE:
      return 20;
    case grpc::StatusCode::UNAUTHENTICATED:
      return 7;
    default:
      return 1;
  }
}

// The code of the first service-error detail, when its kind has one of its own.
std::optional<int> FromFirstDetail(const Error& err) {
  const auto* service_error = err.As<se::Error>();
  if (service_error == nullptr || service_error->details.empty()) return std::nullopt;
  const se::Detail* first = service_error->details.front().get();
  if (dynamic_cast<const se::BadResourceState*>(first)) return 21;
  if (dynamic_cast<const se::ResourceConflict*>(first)) return 22;
  if (dynamic_cast<const se::TooManyRequests*>(first)) return 23;
  if (dynamic_cast<const se::QuotaFailure*>(first)) return 24;
  if (dynamic_cast<const se::NotEnoughResources*>(first)) return 25;
  return std::nullopt;
}

std::optional<grpc::StatusCode> CarriedStatus(const Error& err) {
  // A failed operation is no failed call: its final status decides nothing (exit code 1),
  // only its service-error details do.
  if (const auto* st = vosdk::conn::StatusOf(err)) return st->code;
  return std::nullopt;
}

// The client's own file left unwritable for now, whichever file it is and however the
// write was told: another user's lock file, a lock or a reader that another process held
// for longer than a run waits, the copy a cut write left.
bool IsFileWriteFault(const Error& err) {
  return err.Is<quorix::fs::LockFileRefused>() || err.Is<quorix::fs::LockWaitExpired>() ||
         err.Is<quorix::fs::InterruptedWriteError>();
}

// A path that can name no file: one through a regular file, or a name longer than the file
// system takes. Like a file unfit for what it stands for, the user's doing, whichever file.
bool IsUnfitPath(const Error& err) {
  const auto* sys = err.As<quorix::fs::SysError>();
  return sys != nullptr && (sys->code == ENOTDIR || sys->code == ENAMETOOLONG);
}

}  // namespace

bool Holds(const Error& err, OwnFailure kind) {
  switch (kind) {
    case OwnFailure::kBadInput:
      // A device, a FIFO or a huge file where another file of the client's belongs is the
      // user's doing, whichever file it stands for; so are a path that can name no file and
      // one the client cannot make absolute ("~bob/x"), as a bad flag value is; so is a proxy
      // variable that names no http proxy.
      return err.Is<BadInputError>() || err.Is<quorix::fs::UnfitFileError>() || IsUnfitPath(err) ||
             err.Is<BadPathError>() || err.Is<vosdk::conn::ProxySettingError>();
    case OwnFailure::kInvalidArgument:
      return err.Is<InvalidArgumentError>();
    case OwnFailure::kInternal:
      return err.Is<InternalError>() || IsFileWriteFault(err);
    case OwnFailure::kCancelledByUser:
      return err.Is<CancelledByUserError>();
    case OwnFailure::kConnection:
      return err.Is<ConnectionError>();
  }
  return false;
}

bool HoldsOwnFailure(const Error& err) {
  for (OwnFailure kind :
       {OwnFailure::kBadInput, OwnFailure::kInvalidArgument, OwnFailure::kInternal,
        OwnFailure::kCancelledByUser, OwnFailure::kConnection}) {
    if (Holds(err, kind)) return true;
  }
  return false;
}

const Error* AuthenticationCause(const Error& err) {
  const Error* node = FindNode<vosdk::auth::Error>(err);
  return node != nullptr ? node->Cause() : nullptr;
}

grpc::StatusCode StatusCodeOf(const Error& err) {
  return CarriedStatus(err).value_or(grpc::StatusCode::UNKNOWN);
}

int CodeFromCallError(const Error& err) {
  if (std::optional<int> code = FromFirstDetail(err)) return *code;
  const std::optional<grpc::StatusCode> status = CarriedStatus(err);
  return status ? FromStatusCode(*status) : 1;
}

int ExitCode(const Error& err) {
  if (err.Is<interactive::PromptInterrupted>()) return 130;
  // Before the configuration's problems: a lock file or a left copy of config.yaml is no
  // fault of its content.
  if (IsFileWriteFault(err)) return 5;
  // A token no call can carry is a failed authentication whichever source gave it and
  // whatever judged the run's input before.
  if (err.Is<vosdk::auth::UnsendableToken>()) return 7;
  // The configuration file refused for its kind or size is a configuration problem like
  // any other of that file.
  if (IsConfigurationProblem(err)) return 4;
  if (Holds(err, OwnFailure::kBadInput) || err.Is<interactive::ParseError>()) return 2;
  if (err.Is<interactive::PromptEndOfInput>()) return 2;
  if (Holds(err, OwnFailure::kInvalidArgument) || err.Is<config::GetProfileError>()) return 3;
  if (Holds(err, OwnFailure::kInternal)) return 5;
  if (Holds(err, OwnFailure::kCancelledByUser)) return 6;
  if (Holds(err, OwnFailure::kConnection)) return 8;
  if (const Error* auth = FindNode<vosdk::auth::Error>(err)) {
    // A sign-in that failed on the local configuration or a credentials file is a
    // configuration problem; anything else is a failed authentication.
    const Error* cause = auth->Cause();
    if (cause != nullptr && (IsConfigurationProblem(*cause) || cause->Is<quorix::fs::SysError>())) {
      return 4;
    }
    return 7;
  }
  if (err.Is<ExtraCallError>()) {
    const int code = CodeFromCallError(err);
    return code <= kLastSharedCode ? code : code + kExtraCallOffset;
  }
  return CodeFromCallError(err);
}

int ExitCode(const Status& status) { return status ? 0 : ExitCode(status.error()); }

bool CanBeRetriedWithNewInput(const Error& err) {
  switch (StatusCodeOf(err)) {
    case grpc::StatusCode::INVALID_ARGUMENT:
    case grpc::StatusCode::NOT_FOUND:
    case grpc::StatusCode::PERMISSION_DENIED:
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
    case grpc::StatusCode::FAILED_PRECONDITION:
    case grpc::StatusCode::OUT_OF_RANGE:
      return true;
    default:
      return false;
  }
}

bool CanBeRetriedWithNewInput(const Status& status) {
  return !status && CanBeRetriedWithNewInput(status.error());
}

}  // namespace quorix::cli::errors
