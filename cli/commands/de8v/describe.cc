#include "cli/commands/de8v/describe.h"

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/de8v/pretty.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/styling.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "quorix/de8v/v1/cluster_service.pb.h"
#include "quorix/de8v/v1/node_group_service.pb.h"
#include "vosdk/services/quorix/de8v/v1/services.h"

namespace quorix::cli::de8v {
namespace {

namespace pb = ::quorix::de8v::v1;
using Getter = std::function<Result<std::unique_ptr<google::protobuf::Message>>(
    const std::shared_ptr<vosdk::SDK>&, const vosdk::conn::CallContext&, const std::string&)>;

std::unique_ptr<Command> DescribeCommand(const char* short_text, const char* id_help,
                                         Getter getter) {
  auto cmd = std::make_unique<Command>("describe [id]");
  cmd->SetAnnotation(kApiCalls, "quorix.de8v.v1.ClusterService quorix.de8v.v1.NodeGroupService");
  cmd->SetShort(std::string_view(short_text));
  cmd->SetArgsValidator(MaximumNArgs(1));
  auto o = std::make_shared<DescribeOptions>();
  cmd->AddFlagsBuilder([o, id_help](Command& c) { AddDescribeFlags(c.Flags(), *o, id_help); });
  cmd->SetRun(RunWithDeps([o, getter](CommandRun& c, Args args, const Deps& deps) -> Status {
    auto id = DescribeID(o->id, std::vector<std::string>(args.begin(), args.end()));
    if (!id) return Fail(id.error());
    const vosdk::conn::CallContext ctx = RunCallContext(c.GetContext());
    std::shared_ptr<vosdk::SDK> sdk = deps.sdk;
    DescribeOptions options = *o;
    options.id = *id;
    options.color = io::StylingOf(c).On(term::Text::kEmphasis, term::Stream::kStdout);
    return RunDescribe(
        options,
        {.get = [&](const std::string& rid) -> Result<std::unique_ptr<google::protobuf::Message>> {
           if (sdk == nullptr) {
             return Fail(errors::NewInternalError(Error("SDK is not initialized")));
           }
           return getter(sdk, ctx, rid);
         },
         .io = CommandIO(c)});
  }));
  return cmd;
}

}  // namespace

void AddDescribeFlags(flags::FlagSet& fs, DescribeOptions& o, std::string_view id_help) {
  fs.SetSortFlags(false);
  fs.StringVar(&o.id, "id", "", id_help);
  fs.Int64Var(&o.max_message_size, "max-message-size", 5,
              "Maximum number of lines to show for each event message; 0 disables truncation");
}

Result<DescribeOptions> ParseDescribeOptions(std::span<const std::string> argv) {
  // The flags are bound to these options; the result is a copy with the ID resolved.
  auto o = std::make_unique<DescribeOptions>();
  flags::FlagSet fs("describe");
  AddDescribeFlags(fs, *o, "");
  if (Status s = fs.Parse(argv); !s) return Fail(std::move(s).error());
  auto id = DescribeID(o->id, std::vector<std::string>(fs.Args().begin(), fs.Args().end()));
  if (!id) return Fail(std::move(id).error());
  DescribeOptions options = *o;
  options.id = *std::move(id);
  return options;
}

Result<std::string> DescribeID(const std::string& flag, const std::vector<std::string>& args) {
  if (!args.empty()) {
    if (flag.empty() || flag == args[0]) return args[0];
    return Fail(Error("--id and positional argument must match"));
  }
  if (!flag.empty()) return flag;
  return Fail(Error("--id must be specified"));
}

Status RunDescribe(const DescribeOptions& o, const DescribeDeps& deps) {
  auto resource = deps.get(o.id);
  if (!resource) return Fail(resource.error());
  if (o.max_message_size < 0) {
    return Fail(Error("--max-message-size must be greater than or equal to 0"));
  }
  const std::string text = MarshalPretty(
      **resource, {.max_message_size = o.max_message_size,
                   .color = o.color,
                   .now = deps.io.now ? deps.io.now()
                                      : std::chrono::time_point_cast<std::chrono::nanoseconds>(
                                            std::chrono::system_clock::now())});
  *deps.io.out << text << "\n";
  deps.io.out->flush();
  if (!*deps.io.out) return Fail(errors::NewInternalError(Error("write the description")));
  return Ok();
}

std::unique_ptr<Command> DescribeClusterCommand() {
  return DescribeCommand(
      "describe the specified cluster", "Cluster id",
      [](const std::shared_ptr<vosdk::SDK>& sdk, const vosdk::conn::CallContext& ctx,
         const std::string& id) -> Result<std::unique_ptr<google::protobuf::Message>> {
        pb::GetClusterRequest request;
        request.set_id(id);
        auto got = vosdk::services::de8v::v1::NewClusterService(sdk)->Get(ctx, request, {});
        if (!got) return Fail(got.error());
        return std::unique_ptr<google::protobuf::Message>(new pb::Cluster(std::move(*got)));
      });
}

std::unique_ptr<Command> DescribeNodeGroupCommand() {
  return DescribeCommand(
      "describe the specified node group", "Node group id",
      [](const std::shared_ptr<vosdk::SDK>& sdk, const vosdk::conn::CallContext& ctx,
         const std::string& id) -> Result<std::unique_ptr<google::protobuf::Message>> {
        pb::GetNodeGroupRequest request;
        request.set_id(id);
        auto got = vosdk::services::de8v::v1::NewNodeGroupService(sdk)->Get(ctx, request, {});
        if (!got) return Fail(got.error());
        return std::unique_ptr<google::protobuf::Message>(new pb::NodeGroup(std::move(*got)));
      });
}

}  // namespace quorix::cli::de8v
