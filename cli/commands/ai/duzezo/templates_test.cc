// Duzezo templates: names and IDs both ways, the global listing against the fake platform
// (filtering, pages, a repeated page token, a failed call) and what `template list` prints.
#include "cli/commands/ai/duzezo/templates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"

namespace quorix::cli::ai {
namespace {

namespace apps = ::quorix::applications::v1alpha1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kTemplateList[] = "/quorix.applications.v1alpha1.VmAppTemplateService/List";

apps::VmAppTemplate Template(std::string id, std::string name, std::string description) {
  apps::VmAppTemplate t;
  t.mutable_metadata()->set_id(std::move(id));
  t.mutable_metadata()->set_name(std::move(name));
  t.mutable_status()->set_description(std::move(description));
  return t;
}

apps::ListVmAppTemplatesResponse Page(std::vector<apps::VmAppTemplate> items, std::string next) {
  apps::ListVmAppTemplatesResponse page;
  for (auto& t : items) *page.add_items() = std::move(t);
  page.set_next_page_token(std::move(next));
  return page;
}

TEST(DuzezoTemplateIdTest, NamesResolveToIdsAndIdsPassUnchanged) {
  const std::string name65(65, 'a');
  struct Case {
    std::string argument;
    std::string id;  // empty: refused
  };
  for (const Case& c : std::vector<Case>{
           {"pytorch", "vmapptemplate-g00duzezo-pytorch"},
           {"jupyter-lab2", "vmapptemplate-g00duzezo-jupyter-lab2"},
           {"vmapptemplate-e00abc", "vmapptemplate-e00abc"},
           // Taken as an ID without any further check.
           {"vmapptemplate-", "vmapptemplate-"},
           {name65, "vmapptemplate-g00duzezo-" + name65},
           {"Jupyter", ""},
           {"-lead", ""},
           {"trail-", ""},
           {"dou--ble", ""},
           {"", ""},
           {std::string(66, 'a'), ""},
           {"under_score", ""},
       }) {
    SCOPED_TRACE(c.argument);
    auto id = ResolveDuzezoTemplateId(c.argument);
    if (!c.id.empty()) {
      ASSERT_THAT(id, IsOk());
      EXPECT_EQ(*id, c.id);
      continue;
    }
    ASSERT_FALSE(id);
    EXPECT_TRUE(id.error().Is<errors::InvalidArgumentError>());
    EXPECT_EQ(id.error().Message(), "invalid Duzezo template name \"" + c.argument +
                                        "\": weak id \"duzezo-" + c.argument + "\" is invalid");
  }
}

TEST(DuzezoTemplateNameTest, OnlyDuzezoTemplateIdsGiveAShortName) {
  struct Case {
    std::string id;
    std::string shown;
  };
  for (const Case& c : std::vector<Case>{
           {"vmapptemplate-g00duzezo-jupyter", "jupyter"},
           {"vmapptemplate-g00duzezo-a-b", "a-b"},
           {"vmapptemplate-g00other-jupyter", "vmapptemplate-g00other-jupyter"},
           {"vmapptemplate-e00duzezo-jupyter", "vmapptemplate-e00duzezo-jupyter"},
           {"vmapptemplate-g00duzezo-", "vmapptemplate-g00duzezo-"},
           {"vmapptemplate-g00duzezo-x--r1", "vmapptemplate-g00duzezo-x--r1"},
           {"computedisk-g00duzezo-jupyter", "computedisk-g00duzezo-jupyter"},
           {"not an id", "not an id"},
           {"", ""},
       }) {
    EXPECT_EQ(DuzezoTemplateName(c.id), c.shown) << c.id;
  }
}

class DuzezoTemplatesTest : public testing::DuzezoPlatformTest {
 protected:
  std::shared_ptr<::vosdk::services::applications::v1alpha1::VmAppTemplateService> Client() {
    return ::vosdk::services::applications::v1alpha1::NewVmAppTemplateService(sdk_);
  }

  TemplateListDeps ListDeps(const io::OutputFormat* format = nullptr) {
    TemplateListDeps deps;
    deps.client = Client();
    deps.format = format;
    deps.out = &out_;
    deps.err = &err_;
    return deps;
  }
};

TEST_F(DuzezoTemplatesTest, ThreePagesInOrderWithOtherTemplatesLeftOut) {
  platform_->Respond(kTemplateList,
                     Page({Template("vmapptemplate-g00duzezo-jupyter", "Jupyter", "Notebooks"),
                           Template("vmapptemplate-g00other-x", "Other", "")},
                          "p2"));
  platform_->Respond(
      kTemplateList,
      Page({Template("vmapptemplate-e00duzezo-y", "Regional", ""), apps::VmAppTemplate()}, "p3"));
  platform_->Respond(
      kTemplateList,
      Page({Template("vmapptemplate-g00duzezo-vscode", "VS Code", "An editor")}, ""));
  auto client = Client();
  auto listed = ListGlobalDuzezoTemplates({}, *client);
  ASSERT_THAT(listed, IsOk());
  std::vector<std::string> ids;
  for (const auto& t : *listed) ids.push_back(t.metadata().id());
  EXPECT_THAT(ids,
              ElementsAre("vmapptemplate-g00duzezo-jupyter", "vmapptemplate-g00duzezo-vscode"));

  auto calls = platform_->Calls(kTemplateList);
  ASSERT_EQ(calls.size(), 3u);
  std::vector<std::string> tokens;
  for (const auto& call : calls) {
    const auto& request = static_cast<const apps::ListVmAppTemplatesRequest&>(*call.request);
    EXPECT_EQ(request.kind(), "duzezo");
    EXPECT_TRUE(request.global_only());
    EXPECT_EQ(request.page_size(), 0);
    EXPECT_THAT(request.search(), IsEmpty());
    // The client fills the parent from the profile.
    EXPECT_EQ(request.parent_id(), testing::kProject);
    tokens.push_back(request.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("", "p2", "p3"));
}

TEST_F(DuzezoTemplatesTest, ARepeatedPageTokenEndsTheListing) {
  platform_->Respond(kTemplateList, Page({Template("vmapptemplate-g00duzezo-a", "A", "")}, "p2"));
  platform_->Respond(kTemplateList, Page({Template("vmapptemplate-g00duzezo-b", "B", "")}, "p2"),
                     fakeplatform::FakePlatform::kAlways);
  auto client = Client();
  auto listed = ListGlobalDuzezoTemplates({}, *client);
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().Is<errors::InternalError>());
  EXPECT_THAT(listed.error().Message(), HasSubstr("repeated the page token \"p2\""));
  EXPECT_EQ(platform_->Calls(kTemplateList).size(), 2u);
}

TEST_F(DuzezoTemplatesTest, AFailedCallIsAnAuxiliaryCallErrorAndPrintsNothing) {
  platform_->Respond(kTemplateList, Page({Template("vmapptemplate-g00duzezo-a", "A", "")}, "p2"));
  platform_->FailWith(kTemplateList, grpc::StatusCode::PERMISSION_DENIED, "no access");
  Status s = RunDuzezoTemplateList(ListDeps());
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::ExtraCallError>());
  EXPECT_THAT(s.error().Message(), HasSubstr("no access"));
  EXPECT_EQ(errors::ExitCode(s.error()), 55);  // permission denied, raised by 40
  EXPECT_THAT(out_.str(), IsEmpty());
  EXPECT_THAT(err_.str(), IsEmpty());
}

TEST_F(DuzezoTemplatesTest, TheTableAlignsNamesTitlesAndDescriptions) {
  platform_->Respond(kTemplateList,
                     Page({Template("vmapptemplate-g00duzezo-jupyter", "Jupyter Lab", "Notebooks"),
                           Template("vmapptemplate-g00duzezo-vscode", "VS Code", ""),
                           Template("vmapptemplate-g00duzezo-bare", "", "")},
                          ""));
  ASSERT_THAT(RunDuzezoTemplateList(ListDeps()), IsOk());
  EXPECT_EQ(out_.str(),
            "Name     Display Name  Description\n"
            "jupyter  Jupyter Lab   Notebooks\n"
            "vscode   VS Code       \n"
            "bare                   \n");
  EXPECT_THAT(err_.str(), IsEmpty());
}

TEST_F(DuzezoTemplatesTest, NoTemplates) {
  platform_->Respond(kTemplateList, Page({Template("vmapptemplate-g00other-x", "X", "")}, ""), 2);
  ASSERT_THAT(RunDuzezoTemplateList(ListDeps()), IsOk());
  EXPECT_THAT(out_.str(), IsEmpty());
  EXPECT_EQ(err_.str(), "No Duzezo templates\n");

  // With a format, the empty list in it.
  err_.str("");
  io::OutputFormat json;
  ASSERT_THAT(json.Set("json"), IsOk());
  ASSERT_THAT(RunDuzezoTemplateList(ListDeps(&json)), IsOk());
  EXPECT_EQ(out_.str(), "{}");
  EXPECT_THAT(err_.str(), IsEmpty());
}

TEST_F(DuzezoTemplatesTest, AFormatGetsTheItemsOfEveryPageWithoutAToken) {
  platform_->Respond(kTemplateList, Page({Template("vmapptemplate-g00duzezo-a", "A", "")}, "p2"));
  platform_->Respond(kTemplateList, Page({Template("vmapptemplate-g00duzezo-b", "B", "")}, ""));
  io::OutputFormat yaml;
  ASSERT_THAT(yaml.Set("yaml"), IsOk());
  ASSERT_THAT(RunDuzezoTemplateList(ListDeps(&yaml)), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("id: vmapptemplate-g00duzezo-a"));
  EXPECT_THAT(out_.str(), HasSubstr("id: vmapptemplate-g00duzezo-b"));
  EXPECT_THAT(out_.str(), ::testing::Not(HasSubstr("next_page_token")));
}

}  // namespace
}  // namespace quorix::cli::ai
