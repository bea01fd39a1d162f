// The old-help request-flag block under each layout, on real requests: an IAM public
// key's create request (resource metadata with comments, a oneof of account members, one
// without fields), a DNS zone's create request (a required oneof of a single member),
// the shared get-by-name request (flags without help texts), and a disk's create request
// (a oneof heading with a multi-line comment, enums).
#include "cli/engine/help_block.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/lines.h"
#include "cli/engine/request_flags.h"
#include "quorix/billing/v1/pricing_policy_service.pb.h"
#include "quorix/billing/v1alpha1/calculator_service.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "quorix/compute/v1/image_service.pb.h"
#include "quorix/dns/v1/zone.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/federated_credentials_service.pb.h"
#include "quorix/kms/v1/symmetric_crypto_service.pb.h"
#include "quorix/vpc/v1/pool_service.pb.h"
#include "quorix/vpc/v1/route_service.pb.h"
#include "quorix/vpc/v1/target_group_service.pb.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"

namespace quorix::cli::engine {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The help printer's layout with the printer's types, as the packages that use it set it.
PackageProfile PrinterProfile() {
  return {.nested_set_order = NestedSetOrder::kByFieldName,
          .help_style = {.heading_comment = HelpHeadingComment::kFieldCommentElseMessageComment,
                         .block_layout = HelpBlockLayout::kHelpPrinterBlocks}};
}

std::string Block(const google::protobuf::Descriptor& request, const PackageProfile& profile,
                  FieldSelection selection = FieldSelection::kCreate) {
  std::unique_ptr<RequestFlags> rf = RequestFlags::Build(request, profile, selection);
  return RequestFlagsBlock(*rf);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : quorix::Lines(text)) lines.emplace_back(line);
  return lines;
}

// Where the text after the line's flag part or heading begins.
size_t TextColumn(std::string_view line, std::string_view text) { return line.find(text); }

TEST(PrinterLayout, PublicKeyCreateListsItsLevelsInThePrintersColumns) {
  const PackageProfile profile = PrinterProfile();
  const std::string block =
      Block(*::quorix::iam::v1::CreateAuthPublicKeyRequest::descriptor(), profile);
  const std::string pad(20, ' ');
  // The metadata block's column is one blank past its longest flag, --labels.
  EXPECT_THAT(block,
              HasSubstr("  Metadata:" + std::string(51, ' ') +
                        " Common resource metadata.\n"
                        "    --parent-id <value> (string) [required]" +
                        pad +
                        "Identifier of the parent resource to which the resource "
                        "belongs.\n"
                        "    --name <value> (string)" +
                        pad + std::string(16, ' ') + "Human readable name for the resource.\n"));
  EXPECT_THAT(block, HasSubstr("    --labels <[key1=value1[,key2=value2...]]> (string->string) "
                               "Labels associated with the resource.\n"));
  // The account member without fields is left out; the two others are alternatives.
  EXPECT_THAT(block, HasSubstr("  Spec:\n"
                               "    Account:\n"
                               "      Type one of:\n"
                               "        UserAccount:\n"
                               "          --account-user-account-id <value> (string)\n"
                               "      or:\n"
                               "        ServiceAccount:\n"
                               "          --account-service-account-id <value> (string)\n"
                               "    --expires-at <value> (timestamp: 1970-01-31T02:30:59Z)\n"));
  EXPECT_THAT(block, Not(HasSubstr("AnonymousAccount")));
  // Lines without text end after their flag part.
  for (const std::string& line : Lines(block)) EXPECT_FALSE(line.ends_with(' ')) << line;
}

TEST(PrinterLayout, PricingPolicyCreateShowsTheLoneVersionMembersAsRequiredLevels) {
  PackageProfile profile = PrinterProfile();
  profile.required_mark = RequiredMark::kAncestorChain;
  const std::string block =
      Block(*::quorix::billing::v1::CreatePricingPolicyRequest::descriptor(), profile);
  // Each level's heading on a line of its own, its comment after it, the flag below.
  EXPECT_THAT(block, HasSubstr("\n    Pricing [required]: "));
  EXPECT_THAT(block, HasSubstr("\n      MaxPriceV1 [required]: "));
  EXPECT_THAT(block, HasSubstr("\n        --pricing-max-price-v1-max-price <value> (string) "
                               "[required] Per-GPU hourly limit"));
  EXPECT_THAT(block, HasSubstr("\n    ComputeInstanceSpec [required]:\n      V1 [required]:\n"));
  EXPECT_LT(block.find("MaxPriceV1"), block.find("--pricing-max-price-v1-max-price"));
}

TEST(PrinterLayout, FlagsWithoutTextHaveNoColumn) {
  EXPECT_EQ(Block(*::quorix::common::v1::GetByNameRequest::descriptor(), PrinterProfile(),
                  FieldSelection::kAll),
            "  --parent-id <value> (string) [required]\n"
            "  --name <value> (string) [required]\n");
}

TEST(PrinterLayout, ARequiredOneofOfOneMemberShowsTheMemberAlone) {
  const std::string block =
      Block(*::quorix::dns::v1::CreateZoneRequest::descriptor(), PrinterProfile());
  // The member's heading carries the member field's comment.
  EXPECT_THAT(block, HasSubstr("\n    Vpc [required]: "));
  EXPECT_THAT(block, HasSubstr(" A VPC zone, which is only visible from a virtual network (VPC).\n"
                               "      --vpc-primary-network-id <value> (string)"));
  EXPECT_THAT(block, Not(HasSubstr("one of")));
  // The other layout keeps the group heading.
  PackageProfile per_block;
  EXPECT_THAT(Block(*::quorix::dns::v1::CreateZoneRequest::descriptor(), per_block),
              HasSubstr("    Scope one of [required]:\n      Vpc:\n"));
}

TEST(PrinterLayout, HeadingsTakeTheColumnOfTheirFirstChildAndOneofsTwoMore) {
  const std::vector<std::string> lines =
      Lines(Block(*::quorix::compute::v1::CreateDiskRequest::descriptor(), PrinterProfile()));
  auto find = [&](std::string_view start) -> const std::string& {
    for (const std::string& l : lines) {
      if (l.starts_with(start)) return l;
    }
    ADD_FAILURE() << "no line " << start;
    return lines.front();
  };
  auto index_of = [&](std::string_view start) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with(start)) return i;
    }
    return lines.size();
  };
  // "Size one of [required]:" heads scalar members without texts: its comment stands
  // two columns right of where theirs would (one blank past the first member's flag
  // part), its continuation lines in its own column.
  const std::string& size = find("    Size one of [required]:");
  const size_t size_column = TextColumn(size, "Size of the disk.");
  const std::string first_member = "      --size-bytes <value> (int64)";
  EXPECT_EQ(find(first_member), first_member);
  EXPECT_EQ(size_column, first_member.size() + 1 + 2) << size;
  const std::string& next = lines[index_of("    Size one of [required]:") + 1];
  EXPECT_EQ(next.find_first_not_of(' '), size_column) << next;
  // An enum's usage goes on under its first line, the values one blank deeper.
  const size_t type = index_of("    --type <value> (string) [required]");
  ASSERT_LT(type + 3, lines.size());
  const size_t type_column = lines[type].find("The type of disk defines");
  ASSERT_NE(type_column, std::string::npos) << lines[type];
  EXPECT_EQ(lines[type + 1].find("For details, see"), type_column) << lines[type + 1];
  EXPECT_EQ(lines[type + 2], std::string(type_column, ' ') + "A value must be one of: ");
  EXPECT_EQ(lines[type + 3].find(" * "), type_column) << lines[type + 3];
}

TEST(PrinterLayout, AJsonListsSkeletonFollowsTheSchemaMark) {
  const std::string block =
      Block(*::quorix::compute::v1::CreateImageRequest::descriptor(), PrinterProfile());
  EXPECT_THAT(block, HasSubstr("(json array)"));
  const std::vector<std::string> lines = Lines(block);
  size_t schema = 0;
  while (schema < lines.size() && !lines[schema].ends_with("(schema)")) ++schema;
  ASSERT_LT(schema + 2, lines.size()) << block;
  const size_t column = lines[schema].find("(schema)");
  // Empty lines around the mark are blanks up to one less than the column.
  EXPECT_EQ(lines[schema - 1], std::string(column - 1, ' '));
  EXPECT_EQ(lines[schema + 1], std::string(column - 1, ' '));
  EXPECT_THAT(lines[schema + 2], HasSubstr("["));
}

// The framed skeleton of the first JSON list of `block`, from the empty line before
// "(schema)" to the closing "}]", each line without the blanks before the usage column.
std::vector<std::string> FramedSkeleton(const std::string& block) {
  const std::vector<std::string> lines = Lines(block);
  size_t schema = 0;
  while (schema < lines.size() && !lines[schema].ends_with("(schema)")) ++schema;
  if (schema == 0 || schema == lines.size()) return {"no (schema) line in:", block};
  const size_t column = lines[schema].find("(schema)");
  std::vector<std::string> framed;
  for (size_t i = schema - 1; i < lines.size(); ++i) {
    framed.push_back(lines[i].substr(std::min(column - 1, lines[i].size())));
    if (lines[i] == std::string(column, ' ') + "}]") break;
  }
  return framed;
}

// A pool's CIDR list (comments, tags, an enum with commented values) and an image's
// presets (rows without comments, padded to the widest): the same framing and skeleton
// rows whatever the layout.
TEST(JsonListSkeleton, EveryLayoutFramesItAsThePrinterDoes) {
  for (const google::protobuf::Descriptor* request :
       {::quorix::vpc::v1::CreatePoolRequest::descriptor(),
        ::quorix::compute::v1::CreateImageRequest::descriptor()}) {
    SCOPED_TRACE(request->full_name());
    PackageProfile profile = PrinterProfile();
    const std::vector<std::string> printed = FramedSkeleton(Block(*request, profile));
    ASSERT_GT(printed.size(), 4u);
    EXPECT_EQ(printed[0], "");
    EXPECT_EQ(printed[1], " (schema)");
    EXPECT_EQ(printed[2], "");
    for (HelpBlockLayout layout :
         {HelpBlockLayout::kColumnPerBlock, HelpBlockLayout::kFieldOrderGroups}) {
      profile.help_style.block_layout = layout;
      EXPECT_EQ(FramedSkeleton(Block(*request, profile)), printed) << static_cast<int>(layout);
    }
  }
  const std::vector<std::string> presets = FramedSkeleton(
      Block(*::quorix::compute::v1::CreateImageRequest::descriptor(), PrinterProfile()));
  EXPECT_EQ(presets, (std::vector<std::string>{
                         "", " (schema)", "", " [{                   ", "   \"platform\": string,",
                         "   \"preset\": string,  ", "   \"reason\": string   ", " }]"}));
}

// A pool's CIDR list has a comment of its own, which its flag's line shows: a bare list
// heading leaves it there alone, in every layout.
TEST(ListHeading, ABareHeadingLeavesTheCommentToTheFlagsLine) {
  const auto* pool = ::quorix::vpc::v1::CreatePoolRequest::descriptor();
  PackageProfile profile = PrinterProfile();
  EXPECT_THAT(Block(*pool, profile), HasSubstr("    Cidrs:" + std::string(25, ' ') +
                                               "CIDR blocks defined by the pool.\n"));
  for (HelpBlockLayout layout :
       {HelpBlockLayout::kColumnPerBlock, HelpBlockLayout::kHelpPrinterBlocks,
        HelpBlockLayout::kFieldOrderGroups}) {
    profile.help_style.block_layout = layout;
    profile.help_style.list_heading = HelpListHeading::kBare;
    const std::string block = Block(*pool, profile);
    EXPECT_THAT(block, HasSubstr("    Cidrs:\n")) << static_cast<int>(layout);
    EXPECT_THAT(block, HasSubstr("CIDR blocks defined by the pool.")) << static_cast<int>(layout);
  }
}

// A target group's list: its heading says what one target is (the element message's
// comment), its flag's line what the field holds; the other headings keep their choice.
TEST(ListHeading, TheElementsCommentStandsOnTheHeadingAndTheFieldsOnTheLine) {
  const auto* update = ::quorix::vpc::v1::UpdateTargetGroupRequest::descriptor();
  PackageProfile profile = PrinterProfile();
  profile.help_style.list_heading = HelpListHeading::kElementComment;
  for (HelpBlockLayout layout :
       {HelpBlockLayout::kColumnPerBlock, HelpBlockLayout::kHelpPrinterBlocks,
        HelpBlockLayout::kFieldOrderGroups}) {
    profile.help_style.block_layout = layout;
    for (const std::string& line : Lines(Block(*update, profile, FieldSelection::kUpdate))) {
      if (line.starts_with("    Targets:")) {
        EXPECT_THAT(line, HasSubstr("Represents the target which can receive traffic from a "
                                    "load balancer listener."))
            << static_cast<int>(layout);
      }
      if (line.find("--targets ") != std::string::npos) {
        EXPECT_THAT(line, HasSubstr("Targets of the TargetGroup.")) << static_cast<int>(layout);
      }
      if (line.starts_with("  Spec:")) {
        EXPECT_THAT(line, HasSubstr("Updated specification of the target group."))
            << static_cast<int>(layout);
      }
    }
    const std::string block = Block(*update, profile, FieldSelection::kUpdate);
    EXPECT_THAT(block, HasSubstr("    Targets:")) << static_cast<int>(layout);
    EXPECT_THAT(block, HasSubstr("--targets <value> (json array)")) << static_cast<int>(layout);
  }
}

PackageProfile FieldOrderProfile() {
  return {.help_style = {.heading_comment = HelpHeadingComment::kFieldCommentElseMessageComment,
                         .block_layout = HelpBlockLayout::kFieldOrderGroups}};
}

TEST(FieldOrderLayout, LevelsStandWhereTheSchemaDeclaresThem) {
  const std::string block =
      Block(*::quorix::vpc::v1::CreateRouteRequest::descriptor(), FieldOrderProfile());
  // Each shallower line starts a group: "Spec" with --description, the destination's
  // flag, the allocation's; the oneof heading's group stands two past its member's.
  EXPECT_THAT(block,
              HasSubstr("  Spec [required]:                                   Specification "
                        "of the route.\n"
                        "    --description <value> (string)                   Optional "
                        "description of the route.\n"
                        "    Destination [required]:\n"
                        "      --destination-cidr <value> (string) [required] Destination CIDR "
                        "block in IPv4 format"));
  EXPECT_THAT(block,
              HasSubstr("    NextHop [required]:\n"
                        "      NextHop one of [required]:\n"
                        "        Allocation:\n"
                        "          --next-hop-allocation-id <value> (string) ID of the IP "
                        "allocation to use as the next hop.\n"
                        "      or:\n"
                        "        --next-hop-default-egress-gateway  (bool) Use the default egress "
                        "gateway for outbound traffic.\n"
                        "                                                  Note: For VMs with"));
  // The metadata heading and its flags are one group: one blank past --labels.
  EXPECT_THAT(block, HasSubstr("  Metadata [required]:" + std::string(41, ' ') +
                               "Metadata of the route.\n"));
}

TEST(FieldOrderLayout, GroupsBreakAtShallowerLinesAndOneofHeadingsStandTwoFurther) {
  const std::vector<std::string> lines =
      Lines(Block(*::quorix::compute::v1::CreateDiskRequest::descriptor(), FieldOrderProfile()));
  auto line = [&](std::string_view start) {
    for (const std::string& l : lines) {
      if (l.starts_with(start)) return l;
    }
    return std::string("no line ") + std::string(start);
  };
  // Its group (with "Spec:") is 27 wide, its first member's is 34: 35 + 2.
  EXPECT_EQ(line("    Size one of [required]:"),
            "    Size one of [required]:" + std::string(10, ' ') +
                "Size of the disk. The size must be within the limits for the selected disk "
                "type.");
  // --block-size-bytes, --type and "Source one of:" form one group, raised to two past the
  // group of --source-image-id (40 wide): the heading's comment stands in that column too.
  EXPECT_EQ(line("    --block-size-bytes"), "    --block-size-bytes <value> (int64)" +
                                                std::string(5, ' ') + "Block size in bytes.");
  EXPECT_EQ(line("    Source one of:"),
            "    Source one of:" + std::string(25, ' ') + "Source for disk creation.");
  // A shallower line after a member starts a group of its own.
  EXPECT_EQ(line("    --forbid-deletion"),
            "    --forbid-deletion  (bool) Prevents deletion whilst set.");
}

TEST(FieldOrderLayout, AJsonListsEmptyTextLinesStopOneShortOfTheColumn) {
  const std::vector<std::string> lines =
      Lines(Block(*::quorix::compute::v1::CreateImageRequest::descriptor(), FieldOrderProfile()));
  size_t schema = 0;
  while (schema < lines.size() && !lines[schema].ends_with("(schema)")) ++schema;
  ASSERT_LT(schema + 2, lines.size());
  const size_t column = lines[schema].find("(schema)");
  EXPECT_EQ(lines[schema - 1], std::string(column - 1, ' '));
  EXPECT_EQ(lines[schema + 1], std::string(column - 1, ' '));
  EXPECT_EQ(lines[schema + 2], std::string(column, ' ') + "[{                   ");
}

// An allocation: the required oneof `ip_spec` under `spec`, required in create only, and
// the required oneof `pool` inside the member `ipv4_private`.
TEST(OneofHeadingRequired, InARequiredFieldOnly) {
  PackageProfile profile = PrinterProfile();
  profile.meaningful_empty_flags = MeaningfulEmptyFlags::kPresenceFlag;
  profile.help_style.oneof_required = HelpOneofRequired::kRequiredInRequiredField;
  const auto* create = ::quorix::vpc::v1alpha1::CreateAllocationRequest::descriptor();
  const auto* update = ::quorix::vpc::v1alpha1::UpdateAllocationRequest::descriptor();
  const std::string created = Block(*create, profile);
  // `ip_spec` has a comment, so its headings go on into the help column.
  EXPECT_THAT(created, HasSubstr("    IpSpec one of [required]: "));
  EXPECT_THAT(created, HasSubstr("        Pool one of:\n"));
  EXPECT_THAT(Block(*update, profile, FieldSelection::kUpdate), HasSubstr("    IpSpec one of: "));
  // A lone member stands for its required oneof in a required field.
  EXPECT_THAT(Block(*::quorix::dns::v1::CreateZoneRequest::descriptor(), profile),
              HasSubstr("    Vpc [required]: "));
  // ... and not where the field holding it is optional (an update's spec), though the
  // member is the oneof's only choice.
  const auto* credentials = ::quorix::iam::v1::UpdateFederatedCredentialsRequest::descriptor();
  PackageProfile chain = profile;
  chain.required_mark = RequiredMark::kAncestorChain;
  const std::string updated = Block(*credentials, chain, FieldSelection::kUpdate);
  EXPECT_THAT(updated, HasSubstr("    OidcProvider:"));
  EXPECT_THAT(updated, Not(HasSubstr("[required]")));
  EXPECT_THAT(Block(*::quorix::iam::v1::CreateFederatedCredentialsRequest::descriptor(), chain),
              HasSubstr("    OidcProvider [required]:"));
  // By the required rule the oneofs' own marks count, in a create: an update marks no
  // heading, as it marks no flag.
  profile.help_style.oneof_required = HelpOneofRequired::kRequiredMark;
  EXPECT_THAT(Block(*create, profile), HasSubstr("        Pool one of [required]:\n"));
  EXPECT_THAT(Block(*update, profile, FieldSelection::kUpdate), HasSubstr("    IpSpec one of: "));
}

TEST(PrinterTypes, BytesAreBase64InLowerCase) {
  PackageProfile profile;
  EXPECT_EQ(Block(*::quorix::kms::v1::SymmetricEncryptRequest::descriptor(), profile,
                  FieldSelection::kAll),
            "  --key-id <value> (string) [required] ID of the symmetric KMS key to use for "
            "encryption.\n"
            "  --aad-context <value> (bytesbase64)  Additional authenticated data (AAD context), "
            "optional.\n"
            "                                       If specified, this data will be required for "
            "decryption with the [SymmetricDecryptRequest].\n"
            "                                       Should be encoded with base64.\n"
            "  --plaintext <value> (bytesbase64)    Plaintext to be encrypted.\n"
            "                                       Should be encoded with base64.\n");
}

// An enum list reads as a string list, or, where the package says so, as one enum; its
// values stand below its text either way.
TEST(PrinterTypes, AnEnumListReadsAsAStringListOrAsOneEnum) {
  PackageProfile profile = PrinterProfile();
  const google::protobuf::Descriptor& request =
      *::quorix::billing::v1alpha1::EstimateBatchRequest::descriptor();
  EXPECT_THAT(Block(request, profile),
              HasSubstr("\n  --offer-types <value1[,value2...]> (string array) Type of offers to "
                        "be applied to the cost estimate.\n"
                        "                                                    A value must be one "
                        "of: \n"));
  profile.help_style.enum_list_type = HelpEnumListType::kString;
  const std::string block = Block(request, profile);
  EXPECT_THAT(block, HasSubstr("\n  --offer-types <value> (string) Type of offers to be applied to "
                               "the cost estimate.\n"
                               "                                 A value must be one of: \n"
                               "                                  * offer_type_unspecified\n"));
  EXPECT_THAT(block, Not(HasSubstr("string array")));
}

TEST(HeadingComment, TheFieldsCommentAloneLeavesUncommentedFieldsBare) {
  PackageProfile profile;
  profile.help_style.heading_comment = HelpHeadingComment::kFieldComment;
  const std::string block =
      Block(*::quorix::iam::v1::CreateAuthPublicKeyRequest::descriptor(), profile);
  EXPECT_THAT(block, HasSubstr("  Metadata:\n"));
  profile.help_style.heading_comment = HelpHeadingComment::kFieldCommentElseMessageComment;
  EXPECT_THAT(Block(*::quorix::iam::v1::CreateAuthPublicKeyRequest::descriptor(), profile),
              HasSubstr("  Metadata: Common resource metadata.\n"));
}

}  // namespace
}  // namespace quorix::cli::engine
