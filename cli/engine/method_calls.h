// Method calls shared by the flavours of the method commands.
//
// Every flavour calls its method through the typed clients' generic runtime by the
// method's row of the package's method table, and the operation flavours end the same
// way: the operation's ID printed with --async, otherwise the operation followed to its
// end and its resource (or the operation itself) printed. Those steps live here so that
// each flavour (and commands built from two methods, such as edit) composes them.
#ifndef QUORIX_CLI_ENGINE_METHOD_CALLS_H_
#define QUORIX_CLI_ENGINE_METHOD_CALLS_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <functional>
#include <memory>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "base/text.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/engine/recipe.h"
#include "cli/globals/global_options.h"
#include "cli/output/list_output.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/invoke.h"
#include "vosdk/services/client/method.h"

namespace quorix::cli::engine {

/// A new, empty message of the generated type `type`.
std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor* type);

/// Prints `message` in `format` (the run's --format), unpopulated fields left out.
Status PrintMessage(const CommandRun& cmd, const io::OutputFormat& format,
                    const google::protobuf::Message& message);

/// Prints a list made page by page, of responses of `type`, as PrintMessage prints the
/// response that holds every page's items: the same text, or nothing and the same error.
Status PrintList(const CommandRun& cmd, io::ListOutput& output,
                 const google::protobuf::Descriptor& type);

/// Prints the text of a list whose Finish succeeded, as Println prints a text.
void PrintListText(const CommandRun& cmd, const io::ListOutput& output);

/// Calls `method` with `request` into `response`. Methods whose table row fills the parent
/// ID write it into `request` before the call.
Result<std::shared_ptr<vosdk::conn::Connection>> CallMethod(
    vosdk::iface::SDKWithParentID& sdk, const vosdk::services::client::Method& method,
    const vosdk::conn::CallContext& ctx, google::protobuf::Message& request,
    google::protobuf::Message* response);

/// Writes into `request` the parent ID that CallMethod and CallOperationMethod fill before
/// the call (nothing for methods whose row fills none), without calling.
void FillParentOfCall(const vosdk::iface::SDKWithParentID& sdk,
                      const vosdk::services::client::Method& method,
                      google::protobuf::Message& request);

/// Calls an operation method (marked O) with `request`.
Result<vosdk::services::client::OperationPtr> CallOperationMethod(
    const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
    const vosdk::services::client::Method& method, const vosdk::conn::CallContext& ctx,
    google::protobuf::Message& request);

/// Registers what a run of one of the service's commands needs before it starts threads
/// (cli::RegisterCallSchema): the service's file and what it imports, the error details,
/// the operations and their services, the token exchange, libprotobuf's own files. A
/// command's flags builder calls it (ServiceDescriptorOf does), so it comes before the
/// run's connection, whose credentials start gRPC's threads.
void RegisterCallSchema(const ServiceRecipe& service);

/// The descriptor of the recipe's service, reached through its anchor (which registers the
/// service's file in the lazy program), its run's schema registered first
/// (RegisterCallSchema); null when the schema has no such service.
const google::protobuf::ServiceDescriptor* ServiceDescriptorOf(const ServiceRecipe& service);

/// Whether the table row `m` is an API method of `service` (the table also holds the
/// clients' own Filter, GetOperation and ListOperations, whose paths name other methods).
bool IsApiMethod(const vosdk::services::client::Method& m, std::string_view service);

/// The table row of the API method `name` of `service` in `package`, or null.
const vosdk::services::client::Method* FindMethod(const PackageRecipe& package,
                                                  std::string_view service, std::string_view name);

/// Whether the service has the plain Get by a string `id` that FetchResource calls. A
/// service without one (the IAM v1 access keys) prints the operation where the others
/// print the resource it names.
bool HasResourceGet(const PackageRecipe& package,
                    const google::protobuf::ServiceDescriptor& service);

/// The usage text of --async: the longer one when the command prints the resource its
/// operation names, the shorter one when it prints the operation.
std::string_view AsyncUsage(bool prints_resource);

/// Reads the resource `id` with the service's Get (asking for it also when it is scheduled
/// for deletion, where the profile's `fetch_scheduled` says so). `service` is the
/// service's descriptor. An InternalError when the service has no Get by a string `id`.
Result<std::unique_ptr<google::protobuf::Message>> FetchResource(
    vosdk::iface::SDKWithParentID& sdk, const PackageRecipe& package,
    const google::protobuf::ServiceDescriptor& service, const vosdk::conn::CallContext& ctx,
    std::string_view id);

/// How an operation flavour ends.
struct OperationEnd {
  /// --async: print the operation's ID and stop.
  bool async = false;
  /// After the wait, fetch and print the resource the operation names (create, update);
  /// otherwise print the final operation (delete and the other operation methods).
  bool fetch_resource = true;
};

/// Ends an operation flavour after its call: with --async the ID is printed bare;
/// otherwise "Operation created" is logged, the waiting warning printed (not under
/// --debug), an operation not yet done followed to its end (in colour with --color, within
/// the bounds of WaitBoundsOf), and the resource or the operation printed in --format;
/// the flags are the run's `globals`. An operation that fails, whether answered done or
/// seen to end, is an ExtraCallError around its error, as are the wait's and the fetch's
/// failures.
Status FinishOperation(const CommandRun& cmd, const GlobalOptions& globals,
                       vosdk::iface::SDKWithParentID& sdk, const PackageRecipe& package,
                       const google::protobuf::ServiceDescriptor& service,
                       const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                       const vosdk::services::client::OperationPtr& operation, OperationEnd end);

/// Fetches the resource that an operation ended on.
using ResourceFetch = std::function<Result<std::unique_ptr<google::protobuf::Message>>()>;

/// FinishOperation for commands that fetch the resource their own way (edit-by-name finds
/// it under its edited name): when the operation names a resource, `fetch` reads it
/// (its failure an ExtraCallError); without `fetch`, or when the operation names none,
/// the final operation is printed.
Status FinishOperationFetching(const CommandRun& cmd, const GlobalOptions& globals,
                               const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                               const vosdk::services::client::OperationPtr& operation, bool async,
                               const ResourceFetch& fetch);

// The end of an operation flavour, one for the operations of both kinds (the v1 one here,
// the alpha one of alpha_operation.h), which differ only in how one not done is followed and
// how one answered done tells its failure.
/// With `async` prints the operation's ID bare; otherwise logs "Operation created", prints
/// the waiting warning (not under --debug), follows one not done to its end (`wait`) or
/// takes the failure of one answered done (`failure`), and prints what `fetch` reads of the
/// resource the final state names, or the final operation. Every failure after the call is
/// an ExtraCallError around it.
template <typename OperationPtr, typename Wait, typename Failure>
Status EndOperation(const CommandRun& cmd, const GlobalOptions& globals, const log::Logger& logger,
                    const OperationPtr& operation, bool async, const ResourceFetch& fetch,
                    Wait wait, Failure failure) {
  if (async) {
    io::Println(cmd, operation->ID());
    return Ok();
  }
  const std::string id = operation->ID();
  const std::string resource_id = operation->ResourceID();
  logger.Debug("Operation created", {{"id", id},
                                     {"created_at", FormatTimeText(operation->CreatedAt())},
                                     {"resource_id", resource_id}});
  // Under --debug the debug line above says it.
  if (!logger.Enabled(log::Level::kDebug)) {
    io::PrintWarnCMD(cmd, resource_id.empty()
                              ? "waiting for operation " + Quote(id) + " to complete"
                              : "waiting for operation " + Quote(id) + " over resource " +
                                    Quote(resource_id) + " to complete");
  }
  // Answered done but failed, it fails as a wait that sees it end does.
  if (Status s = operation->Done() ? failure() : wait(); !s) {
    return Fail(errors::NewExtraCallError(s.error()));
  }
  // The resource is the one the final state names: a service may name it only once done.
  if (fetch && !operation->ResourceID().empty()) {
    auto resource = fetch();
    if (!resource) return Fail(errors::NewExtraCallError(resource.error()));
    return PrintMessage(cmd, *globals.format, **resource);
  }
  return PrintMessage(cmd, *globals.format, *operation->Raw());
}

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_METHOD_CALLS_H_
