// A wizard run against the fake platform of the create tests, answered by a script.
//
//   class MyTest : public testing::WizardTest {};
//   TEST_F(MyTest, ...) {
//     Parse({"--type", "job", "--image", "ubuntu"});   // as the command parses it
//     Answer({"Cancel"});
//     ASSERT_THAT(Run(), IsOk());
//   }
//
// The script answers each question in turn: a text question takes the answer as typed, a
// selection takes the first item equal to the answer or, failing that, beginning with it.
// A question past the end of the script fails with the interrupt error, as Ctrl+C would;
// the answer kEndOfInput fails it with the end-of-input error, as a closed input would.
#ifndef QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_TESTING_WIZARD_FIXTURE_H_
#define QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_TESTING_WIZARD_FIXTURE_H_

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/commands/ai/create/wizard/interactive_create.h"
#include "cli/commands/ai/create/wizard/interactive_create_impl.h"
#include "cli/core/command.h"
#include "cli/core/prompter.h"
#include "cli/terminal/interactive/prompt_errors.h"

namespace quorix::cli::ai::testing {

/// The scripted answer that stands for the end of the input.
inline constexpr char kEndOfInput[] = "\x04<end of input>";

/// See the file comment.
class ScriptedPrompter final : public Prompter {
 public:
  struct Question {
    std::string kind;   // "text", "secret" or "select"
    std::string label;  // the label as asked
    std::string initial;
    std::vector<std::string> items;  // of a selection
  };

  void Answer(std::vector<std::string> answers) {
    for (std::string& a : answers) answers_.push_back(std::move(a));
  }
  const std::vector<Question>& questions() const { return questions_; }
  /// The labels of the questions asked, in order.
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const Question& q : questions_) labels.push_back(q.label);
    return labels;
  }
  size_t Unanswered() const { return answers_.size(); }

  Result<std::string> Text(std::string_view label, std::string_view initial,
                           Validator validate) override {
    auto answer = Next({"text", std::string(label), std::string(initial), {}});
    if (answer && validate) {
      if (Status s = validate(*answer); !s) return Fail(s.error());
    }
    return answer;
  }
  Result<std::string> Input(std::string_view label, std::string_view initial) override {
    return Next({"text", std::string(label), std::string(initial), {}});
  }
  Result<std::string> Sensitive(std::string_view label) override {
    return Next({"secret", std::string(label), "", {}});
  }
  Result<size_t> Select(std::string_view label, const std::vector<std::string>& items) override {
    auto answer = Next({"select", std::string(label), "", items});
    if (!answer) return Fail(answer.error());
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == *answer) return i;
    }
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].starts_with(*answer)) return i;
    }
    return Fail(Error("no item " + *answer + " under " + std::string(label)));
  }
  Result<bool> Confirm(std::string_view question, bool) override {
    auto answer = Next({"confirm", std::string(question), "", {}});
    if (!answer) return Fail(answer.error());
    return *answer == "y";
  }

 private:
  Result<std::string> Next(Question q) {
    questions_.push_back(std::move(q));
    if (answers_.empty()) return Fail(interactive::NewPromptInterrupted());
    std::string a = std::move(answers_.front());
    answers_.pop_front();
    if (a == kEndOfInput) return Fail(interactive::NewPromptEndOfInput());
    return a;
  }

  std::deque<std::string> answers_;
  std::vector<Question> questions_;
};

class WizardTest : public CreatePlatformTest {
 protected:
  /// A fresh wizard with `args` parsed by the command's flags; `interactive` says whether
  /// it runs at a terminal.
  void Parse(const std::vector<std::string>& args, bool interactive = true) {
    auto options = ParseInteractiveCreateOptions(args);
    ASSERT_THAT(options, IsOk());
    prompter_ = std::make_shared<ScriptedPrompter>();
    InteractiveCreateDeps deps{.create = Deps(), .interactive = interactive};
    deps.create.io.prompter = prompter_;
    wizard_ = NewInteractiveCreate(*options, deps);
  }
  void Answer(std::vector<std::string> answers) { prompter_->Answer(std::move(answers)); }
  Status Run() { return RunInteractiveCreate(*wizard_); }

  std::unique_ptr<InteractiveCreateImpl> wizard_;
  std::shared_ptr<ScriptedPrompter> prompter_;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_CREATE_WIZARD_TESTING_WIZARD_FIXTURE_H_
