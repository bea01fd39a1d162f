// FakePrompter: a Prompter for tests that answers from a script and records the questions.
//
//   auto prompter = std::make_shared<FakePrompter>();
//   prompter->Answer("api.test");
//   ... Run(options, {.io = {.prompter = prompter}}) ...
//   EXPECT_THAT(prompter->questions(), ElementsAre("Set api endpoint [api.quorix.cloud]"));
//
// Each question takes the next scripted answer; a question without one fails with the
// interrupt error "^C", as a user pressing Ctrl+C would. Select answers with the position
// of the scripted text among the items (an error when none is that text); Confirm with "y"
// or "n"; Text runs the validator on its answer and fails with the validator's error.
#ifndef QUORIX_CLI_CORE_TESTING_FAKE_PROMPTER_H_
#define QUORIX_CLI_CORE_TESTING_FAKE_PROMPTER_H_

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/core/prompter.h"

namespace quorix::cli {

class FakePrompter final : public Prompter {
 public:
  /// Scripts the answer to the next question not yet answered.
  void Answer(std::string text) { answers_.push_back(std::move(text)); }
  /// "<label> [<initial or default>]" for each question asked, in order.
  const std::vector<std::string>& questions() const { return questions_; }

  Result<std::string> Text(std::string_view label, std::string_view initial,
                           Validator validate) override {
    auto answer = Next(label, initial);
    if (!answer) return answer;
    if (validate) {
      if (Status s = validate(*answer); !s) return Fail(s.error());
    }
    return answer;
  }
  Result<std::string> Input(std::string_view label, std::string_view default_value) override {
    return Next(label, default_value);
  }
  Result<std::string> Sensitive(std::string_view label) override { return Next(label, ""); }
  Result<size_t> Select(std::string_view label, const std::vector<std::string>& items) override {
    auto answer = Next(label, "");
    if (!answer) return Fail(answer.error());
    auto it = std::find(items.begin(), items.end(), *answer);
    if (it == items.end()) return Fail(Error("no item " + *answer));
    return static_cast<size_t>(it - items.begin());
  }
  Result<bool> Confirm(std::string_view question, bool) override {
    auto answer = Next(question, "");
    if (!answer) return Fail(answer.error());
    return *answer == "y";
  }

 private:
  Result<std::string> Next(std::string_view label, std::string_view initial) {
    questions_.push_back(std::string(label) + " [" + std::string(initial) + "]");
    if (answers_.empty()) return Fail(Error("^C"));
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

  std::deque<std::string> answers_;
  std::vector<std::string> questions_;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_TESTING_FAKE_PROMPTER_H_
