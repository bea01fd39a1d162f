#include "base/process_group.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace quorix {
namespace {

// A group whose leader is a zombie still has a member for kill(-pgid, 0); it runs only
// while another member does, a stopped one too.
TEST(ProcessGroupTest, AGroupRunsWhileAMemberOtherThanAZombieDoes) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t leader = ::fork();
  if (leader == 0) {
    ::setpgid(0, 0);
    // A member that outlives the leader, in the leader's group.
    if (::fork() == 0) {
      ::close(ready[0]);
      ::write(ready[1], "m", 1);
      ::pause();
      ::_exit(0);
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  // The leader ends at once; not reaped, it stays a zombie, as a waited child does.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(GroupHasRunningMember(leader));
  ASSERT_EQ(::kill(-leader, SIGSTOP), 0);
  EXPECT_TRUE(GroupHasRunningMember(leader));
  ASSERT_EQ(::kill(-leader, SIGKILL), 0);
  // The member, reparented, is reaped by someone else; a moment until it is a zombie.
  bool ran = true;
  for (int i = 0; i < 400 && ran; ++i) {
    ran = GroupHasRunningMember(leader);
    if (ran) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(::kill(-leader, 0), 0) << "the zombie leader is a member still";
  ::waitpid(leader, nullptr, 0);
  EXPECT_FALSE(GroupHasRunningMember(leader));
  // This process's own group runs: this process is in it.
  EXPECT_TRUE(GroupHasRunningMember(::getpgrp()));
}

// The member passed by is not counted, running or stopped: a leader that stays to the end
// leaves a group that runs only while another member does.
TEST(ProcessGroupTest, TheMemberPassedByIsNotCounted) {
  const pid_t leader = ::fork();
  if (leader == 0) {
    ::setpgid(0, 0);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(leader, 0);
  ::setpgid(leader, leader);
  EXPECT_TRUE(GroupHasRunningMember(leader));
  EXPECT_FALSE(GroupHasRunningMember(leader, /*besides=*/leader));
  const pid_t member = ::fork();
  if (member == 0) {
    ::setpgid(0, leader);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(member, 0);
  ::setpgid(member, leader);
  EXPECT_TRUE(GroupHasRunningMember(leader, /*besides=*/leader));
  EXPECT_TRUE(GroupHasRunningMember(leader, /*besides=*/member));
  ASSERT_EQ(::kill(member, SIGKILL), 0);
  ::waitpid(member, nullptr, 0);
  EXPECT_FALSE(GroupHasRunningMember(leader, /*besides=*/leader));
  ::kill(leader, SIGKILL);
  ::waitpid(leader, nullptr, 0);
}

}  // namespace
}  // namespace quorix
