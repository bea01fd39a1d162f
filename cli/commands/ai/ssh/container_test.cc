#include "cli/commands/ai/ssh/container.h"

#include <gtest/gtest.h>

namespace quorix::cli::ai {
namespace {

TEST(ContainerTest, NameAndCommandsOfTheWorkload) {
  EXPECT_EQ(ContainerName("aijob-e00abc", "job"), "aijob-e00abc-job-1");
  EXPECT_EQ(ContainerName("aiendpoint-e00abc", "endpoint"), "aiendpoint-e00abc-endpoint-1");
  // The shell goes in as the user wrote it, arguments and all.
  EXPECT_EQ(ExecShellCommand("aijob-e00abc-job-1", "bash -l"),
            "sudo docker container exec -it aijob-e00abc-job-1 bash -l");
  EXPECT_EQ(ExecShellCommand("a b", "sh"), "sudo docker container exec -it 'a b' sh");
}

TEST(ContainerTest, ListHoldsTheContainerOnlyByItsWholeName) {
  const std::string job1 = "aijob-e00a-job-1";
  struct Case {
    std::string name;
    std::string out;
    bool want;
  };
  for (const Case& c : std::vector<Case>{
           {"one line", R"({"ID":"1","Names":"aijob-e00a-job-1","State":"running"})", true},
           {"among others",
            "{\"Names\":\"other-1\"}\n{\"Names\":\"aijob-e00a-job-1\"}\n{\"Names\":\"x\"}\n", true},
           {"crlf lines", "{\"Names\":\"x\"}\r\n{\"Names\":\"aijob-e00a-job-1\"}\r\n", true},
           {"one of several names", R"({"Names":"alias,aijob-e00a-job-1"})", true},
           {"names as a list", R"({"Names":["aijob-e00a-job-1"]})", true},
           {"an array of objects", R"([{"Names":"x"},{"Names":"aijob-e00a-job-1"}])", true},
           // A longer name that starts with it is another workload's container.
           {"prefix of another", R"({"Names":"aijob-e00a-job-10"})", false},
           {"inside another", R"({"Names":"xaijob-e00a-job-1"})", false},
           {"only in another field", R"({"Names":"x","Image":"aijob-e00a-job-1"})", false},
           {"only in the text", "aijob-e00a-job-1\n", false},
           {"bad json line", "{\"Names\":\"aijob-e00a-job-1\"\n", false},
           {"no names", R"({"ID":"aijob-e00a-job-1"})", false},
           {"empty", "", false},
       }) {
    EXPECT_EQ(ListHoldsContainer(c.out, job1), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quorix::cli::ai
