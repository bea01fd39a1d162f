#include "cli/engine/operation_group.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "cli/app/deps/deps.h"
#include "cli/app/errors/exit_code.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/naming.h"
#include "cli/engine/new_group.h"
#include "cli/engine/page_ahead.h"
#include "cli/engine/wait_bounds.h"
#include "cli/globals/global_options.h"
#include "cli/input/input.h"
#include "cli/operationwait/bounds.h"
#include "cli/operationwait/wait.h"
#include "cli/output/list_output.h"
#include "cli/output/output.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/paged_list.h"
#include "cli/terminal/interactive/spinner.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/common/v1alpha1/operation_service.pb.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/operations/alphaops/alphaops.h"
#include "vosdk/operations/operation.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/services/client/alpha_invoke.h"
#include "vosdk/services/client/invoke.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
namespace client = vosdk::services::client;

namespace {

constexpr std::string_view kAlphaOperationService = "/quorix.common.v1alpha1.OperationService/";

// The client's own row (GetOperation, ListOperations), whose path names the operation
// service rather than the resource's.
const client::Method* ClientRow(const PackageRecipe& package, std::string_view service,
                                std::string_view name) {
  for (const client::Method& m : package.methods()) {
    if (m.service == service && m.name == name) return &m;
  }
  return nullptr;
}

// What the three commands of one group share.
struct Source {
  const PackageRecipe* package = nullptr;
  const ServiceRecipe* service = nullptr;
  const client::Method* get_operation = nullptr;
  const client::Method* list_operations = nullptr;
};

// The operations of the common v1 operation service.
struct V1Operations {
  using Pointer = client::OperationPtr;
  using ListRequest = ::quorix::common::v1::ListOperationsRequest;
  using ListResponse = ::quorix::common::v1::ListOperationsResponse;

  static Result<Pointer> Get(const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                             const client::Method& row, const vosdk::conn::CallContext& ctx,
                             const std::string& id) {
    ::quorix::common::v1::GetOperationRequest request;
    request.set_id(id);
    return client::GetOperation(sdk, row, ctx, request, {});
  }
  static Result<ListResponse> List(vosdk::iface::SDKWithParentID& sdk, const client::Method& row,
                                   const vosdk::conn::CallContext& ctx,
                                   const ListRequest& request) {
    return client::ListOperations(sdk, row, ctx, request, {});
  }
  // As the operation flavours wait: progress on a terminal.
  static Status Wait(const CommandRun& cmd, const GlobalOptions& globals, const PackageProfile&,
                     const vosdk::conn::CallContext& ctx, const Pointer& op) {
    return operationwait::Wait(ctx, op, WaitOptionsOf(cmd, globals));
  }
  static Status Outcome(const Pointer& op) { return vosdk::operations::NewError(op); }
};

// The operations of the common v1alpha1 operation service.
struct AlphaOperations {
  using Pointer = client::AlphaOperationPtr;
  using ListRequest = ::quorix::common::v1alpha1::ListOperationsRequest;
  using ListResponse = ::quorix::common::v1alpha1::ListOperationsResponse;

  static Result<Pointer> Get(const std::shared_ptr<vosdk::iface::SDKWithParentID>& sdk,
                             const client::Method& row, const vosdk::conn::CallContext& ctx,
                             const std::string& id) {
    ::quorix::common::v1alpha1::GetOperationRequest request;
    request.set_id(id);
    return client::GetAlphaOperation(sdk, row, ctx, request, {});
  }
  static Result<ListResponse> List(vosdk::iface::SDKWithParentID& sdk, const client::Method& row,
                                   const vosdk::conn::CallContext& ctx,
                                   const ListRequest& request) {
    return client::ListAlphaOperations(sdk, row, ctx, request, {});
  }
  static Status Wait(const CommandRun& cmd, const GlobalOptions& globals,
                     const PackageProfile& profile, const vosdk::conn::CallContext& ctx,
                     const Pointer& op) {
    switch (profile.alpha_operation_wait) {
      case AlphaOperationWait::kPollQuietly:
        break;
    }
    return operationwait::WaitWithin(
        ctx, WaitBoundsOf(cmd, globals), op->ID(),
        [&op](const vosdk::conn::CallContext& c, const vosdk::conn::CallOptions& options) {
          return op->Wait(c, options);
        });
  }
  static Status Outcome(const Pointer& op) { return vosdk::operations::alphaops::NewError(op); }
};

// The run's SDK, wrapped for the clients' parent fills; its global flags into `globals`.
Result<std::shared_ptr<vosdk::iface::SDKWithParentID>> RunSDK(const CommandRun& cmd,
                                                              GlobalOptions* globals) {
  auto deps = GetDepsFromContext(cmd.GetContext());
  if (!deps) return Fail(deps.error());
  *globals = (*deps)->globals;
  if (!(*deps)->sdk) {
    return Fail(errors::NewInternalError(
        Error("no SDK to read operations with: the assistant settings skipped it")));
  }
  return vosdk::iface::WrapSDK((*deps)->sdk);
}

// The operation ID of `get` and `wait` from the positional argument and --id.
Result<std::string> OperationID(Args args, const std::string& flag_id) {
  auto positional = io::ParsePositionalArgs(args);
  if (!positional) return Fail(positional.error());
  auto id = io::GetResourceID(positional->id, flag_id);
  if (!id) return Fail(id.error());
  if (args.empty() && flag_id.empty())
    return Fail(errors::NewBadInputError(Error("the operation ID is not specified")));
  // The lone argument was taken for input data, which these commands never read.
  if (id->empty())
    return Fail(errors::NewInvalidArgumentError(Error("the operation ID has an invalid format")));
  return id;
}

template <typename Ops>
std::unique_ptr<Command> NewGetCommand(const Source& source) {
  auto cmd = std::make_unique<Command>(Text::Borrowed("get [id]"));
  cmd->SetShort(Text::Borrowed("Get operation by ID."));
  cmd->SetArgsValidator(MaximumNArgs(1));
  auto id = std::make_shared<std::string>();
  cmd->AddFlagsBuilder([source, id](Command& c) {
    if (source.service != nullptr) RegisterCallSchema(*source.service);
    c.Flags().StringVar(id.get(), "id", "", Text::Borrowed("ID of the operation to receive."));
  });
  cmd->SetRun([source, id](CommandRun& c, Args args) -> Status {
    auto op_id = OperationID(args, *id);
    if (!op_id) return Fail(op_id.error());
    GlobalOptions globals;
    auto sdk = RunSDK(c, &globals);
    if (!sdk) return Fail(sdk.error());
    auto op = Ops::Get(*sdk, *source.get_operation, RunCallContext(c.GetContext()), *op_id);
    if (!op) return Fail(op.error());
    return PrintMessage(c, *globals.format, *(*op)->Raw());
  });
  return cmd;
}

template <typename Ops>
std::unique_ptr<Command> NewWaitCommand(const Source& source) {
  auto cmd = std::make_unique<Command>(Text::Borrowed("wait [id]"));
  cmd->SetShort(Text::Borrowed("Wait for operation to complete."));
  cmd->SetArgsValidator(MaximumNArgs(1));
  auto id = std::make_shared<std::string>();
  cmd->AddFlagsBuilder([source, id](Command& c) {
    if (source.service != nullptr) RegisterCallSchema(*source.service);
    c.Flags().StringVar(id.get(), "id", "", Text::Borrowed("ID of the operation to wait."));
  });
  cmd->SetRun([source, id](CommandRun& c, Args args) -> Status {
    GlobalOptions globals;
    auto sdk = RunSDK(c, &globals);
    if (!sdk) return Fail(sdk.error());
    const io::OutputFormat& format = *globals.format;
    auto op_id = OperationID(args, *id);
    if (!op_id) return Fail(op_id.error());
    vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    auto op = Ops::Get(*sdk, *source.get_operation, ctx, *op_id);
    if (!op) return Fail(op.error());
    // The wait is this command's own call: its failure, the operation's included, is
    // returned as it is. An operation found already failed fails alike rather than
    // passing for a success.
    if (!(*op)->Done()) {
      if (Status s = Ops::Wait(c, globals, *source.package->profile, ctx, *op); !s) return s;
    } else if (Status s = Ops::Outcome(*op); !s) {
      return s;
    }
    const std::string resource_id = (*op)->ResourceID();
    // A service whose operations are the result has no Get of what they name.
    if (resource_id.empty() ||
        source.package->profile->operation_result == OperationResult::kOperation)
      return PrintMessage(c, format, *(*op)->Raw());
    const pb::ServiceDescriptor* service = ServiceDescriptorOf(*source.service);
    if (service == nullptr) {
      return Fail(errors::NewInternalError(
          Error("service " + std::string(source.service->service) + " is not in the schema")));
    }
    // Nor has a service without a Get: the operation is what there is to show.
    if (!HasResourceGet(*source.package, *service)) return PrintMessage(c, format, *(*op)->Raw());
    auto resource = FetchResource(**sdk, *source.package, *service, ctx, resource_id);
    if (!resource) {
      // The operation did what it was for; a delete leaves nothing to fetch.
      if (source.package->profile->gone_resource == GoneResource::kPrintsOperation &&
          errors::StatusCodeOf(resource.error()) == grpc::StatusCode::NOT_FOUND)
        return PrintMessage(c, format, *(*op)->Raw());
      return Fail(errors::NewExtraCallError(resource.error()));
    }
    return PrintMessage(c, format, **resource);
  });
  return cmd;
}

// What the flags of `operation list` set.
struct ListState {
  std::string resource_id;
  int64_t page_size = 0;
  std::string page_token;
  bool ids_only = false;
  bool interactive = false;
  bool all = false;
};

// The listed operations, or with --ids-only their IDs in the form of `format`'s kind.
template <typename Response>
Status PrintOperations(const CommandRun& cmd, const io::OutputFormat& format,
                       const Response& response, bool ids_only) {
  if (!ids_only) return PrintMessage(cmd, format, response);
  Result<std::string> text = std::string();
  if (format.Kind() == io::kFormatTable) {
    // The user's columns give way to the one column of the IDs.
    io::OutputFormat ids_table;
    if (Status s = ids_table.Set("table(id)"); !s) return Fail(errors::NewInternalError(s.error()));
    text = io::MarshalOutput(response, /*emit_unpopulated=*/false, ids_table);
  } else if (format.Kind() == io::kFormatText) {
    std::string joined;
    for (const auto& op : response.operations()) {
      if (!joined.empty()) joined += "\n";
      joined += op.id();
    }
    text = io::MarshalOutput(nlohmann::json(joined), format);
  } else if (format.Kind() == io::kFormatJSON || format.Kind() == io::kFormatYAML ||
             format.Kind() == io::kFormatJSONPath) {
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& op : response.operations()) ids.push_back(op.id());
    text = io::MarshalOutput(nlohmann::json{{"ids", std::move(ids)}}, format);
  } else {
    // A list of IDs has no form in the other kinds (terraform exports one resource).
    const bool known = format.Kind() == io::kFormatTerraform;
    return Fail(errors::NewInvalidArgumentError(
        Error(fmt::format("{} format: {}", known ? "unsupported" : "unknown", format.Kind()))));
  }
  if (!text) return Fail(errors::NewInternalError(text.error()));
  io::Println(cmd, *text);
  return Ok();
}

template <typename Ops>
std::unique_ptr<Command> NewListCommand(const Source& source) {
  auto cmd = std::make_unique<Command>(Text::Borrowed("list"));
  cmd->SetShort(Text::Borrowed("List operations by resource ID."));
  cmd->SetArgsValidator(NoArgs);
  auto state = std::make_shared<ListState>();
  cmd->AddFlagsBuilder([source, state](Command& c) {
    if (source.service != nullptr) RegisterCallSchema(*source.service);
    flags::FlagSet& fs = c.Flags();
    fs.StringVar(&state->resource_id, "resource-id", "",
                 Text::Borrowed("ID of the Resource to list operations for."));
    fs.Int64Var(&state->page_size, "page-size", 0,
                Text::Borrowed("Page size. [1...1000]. Optional, if not specified, a reasonable "
                               "default will be chosen by the service."));
    fs.StringVar(&state->page_token, "page-token", "",
                 Text::Borrowed("Listing continuation token. Empty to start listing from the "
                                "first page."));
    fs.BoolVar(&state->ids_only, "ids-only", false,
               Text::Borrowed("If set, returns only operations IDs."));
    fs.BoolVar(&state->interactive, {"interactive", 'i'}, false,
               Text::Borrowed("If set, runs a pagination on an alternate screen."));
    fs.BoolVar(&state->all, "all", false,
               Text::Borrowed("List all the operations. Resets --page-size."));
    // The flag was defined just above, so marking it cannot fail.
    (void)c.MarkFlagRequired("resource-id");
  });
  cmd->SetRun([source, state](CommandRun& c, Args) -> Status {
    GlobalOptions globals;
    auto sdk = RunSDK(c, &globals);
    if (!sdk) return Fail(sdk.error());
    const io::OutputFormat& format = *globals.format;
    vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    typename Ops::ListRequest request;
    request.set_resource_id(state->resource_id);
    request.set_page_size(state->page_size);
    request.set_page_token(state->page_token);
    const client::Method& row = *source.list_operations;

    if (state->all) {
      switch (source.package->profile->operation_list_all) {
        case OperationListAll::kKeepPageSize:
          break;
        case OperationListAll::kResetPageSize:
          request.set_page_size(0);
          break;
      }
      std::function<void()> stop = interactive::StartSpinner(
          RunRecordOf(c.GetContext()), {interactive::WithSpinnerWriter(c.OutOrStdout()),
                                        interactive::WithSpinnerHiddenCursor(false)});
      struct StopOnExit {
        std::function<void()>& stop;
        ~StopOnExit() { stop(); }
      } stop_on_exit{stop};
      // Each page is encoded as it comes, while the next one is fetched; the IDs alone
      // are printed from the operations' IDs, and their table as a table of operations.
      using Response = typename Ops::ListResponse;
      const pb::Descriptor& type = *Response::descriptor();
      const bool ids_table = state->ids_only && format.Kind() == io::kFormatTable;
      io::OutputFormat id_column;
      if (ids_table) {
        if (Status s = id_column.Set("table(id)"); !s)
          return Fail(errors::NewInternalError(s.error()));
      }
      std::unique_ptr<io::ListOutput> output;
      if (!state->ids_only || ids_table) {
        output = std::make_unique<io::ListOutput>(
            type, type.FindFieldByName("operations"), ids_table ? id_column : format,
            !state->ids_only && vosdk::proto::HasSanitizer(type));
      }
      Response ids;
      PageAhead ahead(Response::default_instance(), [&](pb::Message& page) -> Status {
        auto listed = Ops::List(**sdk, row, ctx, request);
        if (!listed) return Fail(listed.error());
        static_cast<Response&>(page) = std::move(*listed);
        return Ok();
      });
      Status read = ReadPages(
          ahead, request.page_token(),
          [](const pb::Message& page) {
            return static_cast<const Response&>(page).next_page_token();
          },
          [&](std::string token) { request.set_page_token(std::move(token)); },
          [&](pb::Message& page) {
            Response& current = static_cast<Response&>(page);
            if (output) {
              output->Add(current);
            } else {
              for (const auto& op : current.operations()) ids.add_operations()->set_id(op.id());
            }
          });
      if (!read) return read;
      stop();
      if (!output) return PrintOperations(c, format, ids, true);
      if (!state->ids_only) return PrintList(c, *output, type);
      if (Status s = output->Finish(); !s) return Fail(errors::NewInternalError(s.error()));
      PrintListText(c, *output);
      return Ok();
    }

    if (state->interactive) {
      auto fetch = [&](const std::string& token) -> Result<interactive::Page> {
        request.set_page_token(token);
        auto page = Ops::List(**sdk, row, ctx, request);
        if (!page) return Fail(page.error());
        interactive::Page out;
        out.next_page_token = page->next_page_token();
        page->clear_next_page_token();
        auto text = io::MarshalOutput(*page, /*emit_unpopulated=*/false, format);
        if (!text) return Fail(text.error());
        out.text = std::move(*text);
        return out;
      };
      return interactive::RunPagedList(fetch, request.page_token(), EnvironmentOf(c.GetContext()));
    }

    auto page = Ops::List(**sdk, row, ctx, request);
    if (!page) return Fail(page.error());
    return PrintOperations(c, format, *page, state->ids_only);
  });
  return cmd;
}

template <typename Ops>
void AddCommands(Command& group, const Source& source) {
  group.AddCommand(NewGetCommand<Ops>(source));
  group.AddCommand(NewListCommand<Ops>(source));
  group.AddCommand(NewWaitCommand<Ops>(source));
}

}  // namespace

std::string OperationGroupShort(std::string_view service) {
  std::string_view name = ShortName(service);
  if (name.ends_with("Service")) name.remove_suffix(std::string_view("Service").size());
  return "Manage operations for " + std::string(name) + " service.";
}

std::unique_ptr<Command> NewOperationGroup(const PackageRecipe& package,
                                           const ServiceRecipe& service) {
  Source source;
  source.package = &package;
  source.service = &service;
  source.get_operation = ClientRow(package, service.service, "GetOperation");
  source.list_operations = ClientRow(package, service.service, "ListOperations");
  if (source.get_operation == nullptr || source.list_operations == nullptr) return nullptr;
  std::unique_ptr<Command> group = NewGroup("operation");
  group->SetShort(
      Text(service.client_name.empty()
               ? OperationGroupShort(service.service)
               : "Manage operations for " + std::string(service.client_name) + " service."));
  if (source.get_operation->path.starts_with(kAlphaOperationService)) {
    AddCommands<AlphaOperations>(*group, source);
  } else {
    AddCommands<V1Operations>(*group, source);
  }
  return group;
}

}  // namespace quorix::cli::engine
