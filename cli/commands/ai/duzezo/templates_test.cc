// What `template list` prints of the Duzezo templates against the fake platform: the table,
// none, a format, a failed call.
#include "cli/commands/ai/duzezo/templates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/commands/ai/common/duzezo/testing/template_pages.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/applications/v1alpha1/vmapp_template_service.pb.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kTemplateList;
using testing::Template;
using testing::TemplatePage;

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

TEST_F(DuzezoTemplatesTest, AFailedCallIsAnAuxiliaryCallErrorAndPrintsNothing) {
  platform_->Respond(kTemplateList,
                     TemplatePage({Template("vmapptemplate-g00duzezo-a", "A", "")}, "p2"));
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
  platform_->Respond(
      kTemplateList,
      TemplatePage({Template("vmapptemplate-g00duzezo-jupyter", "Jupyter Lab", "Notebooks"),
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
  platform_->Respond(kTemplateList,
                     TemplatePage({Template("vmapptemplate-g00other-x", "X", "")}, ""), 2);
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
  platform_->Respond(kTemplateList,
                     TemplatePage({Template("vmapptemplate-g00duzezo-a", "A", "")}, "p2"));
  platform_->Respond(kTemplateList,
                     TemplatePage({Template("vmapptemplate-g00duzezo-b", "B", "")}, ""));
  io::OutputFormat yaml;
  ASSERT_THAT(yaml.Set("yaml"), IsOk());
  ASSERT_THAT(RunDuzezoTemplateList(ListDeps(&yaml)), IsOk());
  EXPECT_THAT(out_.str(), HasSubstr("id: vmapptemplate-g00duzezo-a"));
  EXPECT_THAT(out_.str(), HasSubstr("id: vmapptemplate-g00duzezo-b"));
  EXPECT_THAT(out_.str(), ::testing::Not(HasSubstr("next_page_token")));
}

}  // namespace
}  // namespace quorix::cli::ai
