// Where a Duzezo made from a job puts what it adds: path overlaps, the primary route, the
// workspace moved out of the job's way or refused, and the RaverEre directory.
#include "cli/commands/ai/common/duzezo/raverere_placement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAreArray;

std::vector<Volume> VolumesAt(const std::vector<std::string>& paths) {
  std::vector<Volume> volumes;
  for (const std::string& path : paths) {
    Volume volume;
    volume.source = "computefilesystem-e00data";
    volume.container_path = path;
    volumes.push_back(volume);
  }
  return volumes;
}

std::vector<FileInjection> FilesAt(const std::vector<std::string>& paths) {
  std::vector<FileInjection> files;
  for (const std::string& path : paths) files.push_back({path, "x"});
  return files;
}

TEST(ContainerPathsOverlapTest, Table) {
  struct Case {
    std::string a, b;
    bool overlap;
  };
  for (const Case& c : std::vector<Case>{
           {"/workspace", "/workspace", true},
           {"/workspace/", "/./workspace", true},
           {"/workspace", "/workspace/data", true},
           {"/workspace/data/x", "/workspace", true},
           {"/", "/anything", true},
           {"/x", "//", true},
           {"/a/..", "/b", true},  // the root once cleaned
           {"/workspace", "/workspace2", false},
           {"/workspace-1", "/workspace", false},
           {"/a/b", "/a/c", false},
           {"", "/", false},
           {"/", "", false},
           {"", "", false},
       }) {
    EXPECT_EQ(ContainerPathsOverlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
    EXPECT_EQ(ContainerPathsOverlap(c.b, c.a), c.overlap) << c.b << " " << c.a;
  }
}

TEST(ResolveRaverereRouteTest, Table) {
  struct Case {
    std::vector<Port> ports;
    int given = 0;
    int route;
    std::vector<Port> after;
  };
  const Port ssh{2222, 0, "tcp"};
  std::vector<Port> busy;  // every port from 8888 up is taken
  for (int p = 8888; p <= 65535; ++p) busy.push_back(Port{p, 0, "udp"});
  std::vector<Port> busy_after = busy;
  busy_after.push_back(Port{8888, 8888, "http"});
  for (const Case& c : std::vector<Case>{
           // The user's route stays, whatever the ports.
           {{ssh}, 9000, 9000, {ssh}},
           // The first HTTP port, by any spelling.
           {{ssh, {8080, 80, "HTTP"}, {9090, 0, "http"}},
            0,
            8080,
            {ssh, {8080, 80, "HTTP"}, {9090, 0, "http"}}},
           {{{7000, 0, ""}}, 0, 7000, {{7000, 0, ""}}},
           // No HTTP port: a new one from 8888 up, past used container and host ports.
           {{ssh}, 0, 8888, {ssh, {8888, 8888, "http"}}},
           {{{8888, 0, "tcp"}}, 0, 8889, {{8888, 0, "tcp"}, {8889, 8889, "http"}}},
           {{{22, 8888, "tcp"}, {8889, 0, "udp"}},
            0,
            8890,
            {{22, 8888, "tcp"}, {8889, 0, "udp"}, {8890, 8890, "http"}}},
           {{}, 0, 8888, {{8888, 8888, "http"}}},
           {busy, 0, 8888, busy_after},
       }) {
    DuzezoRunImpl run;
    run.ports = c.ports;
    run.primary_route_port = c.given;
    run.ResolveRaverereRoute();
    EXPECT_EQ(run.primary_route_port, c.route);
    EXPECT_THAT(run.ports, ElementsAreArray(c.after)) << c.route;
  }
}

TEST(ResolveRaverereWorkspacePathTest, Table) {
  struct Case {
    std::vector<std::string> volumes, files;
    std::string workspace;
    bool given;
    std::string result;  // the workspace, or the error
    bool fails = false;
  };
  for (const Case& c : std::vector<Case>{
           {{"/data"}, {"/app/config.yaml"}, "/workspace", false, "/workspace"},
           {{"/data"}, {}, "/home/dev", true, "/home/dev"},
           // The default moves out of the job's way.
           {{"/workspace"}, {}, "/workspace", false, "/quorix-duzezo-workspace"},
           {{"/workspace/data", "/quorix-duzezo-workspace"},
            {},
            "/workspace",
            false,
            "/quorix-duzezo-workspace-1"},
           {{},
            {"/workspace/x.yaml", "/quorix-duzezo-workspace/a", "/quorix-duzezo-workspace-1"},
            "/workspace",
            false,
            "/quorix-duzezo-workspace-2"},
           // The user's path is refused instead, naming the first conflict.
           {{"/data"},
            {},
            "/data/ws",
            true,
            "--workspace-path \"/data/ws\" overlaps volume path \"/data\"; choose a "
            "non-overlapping absolute path",
            true},
           {{"/data"},
            {"/ws/a.yaml"},
            "/ws",
            true,
            "--workspace-path \"/ws\" overlaps injected file path \"/ws/a.yaml\"; choose a "
            "non-overlapping absolute path",
            true},
           // Something at the root leaves no place at all.
           {{"/data", "//"},
            {},
            "/workspace",
            false,
            "source Job volume \"//\" leaves no valid path for the Duzezo workspace",
            true},
           {{},
            {"/x/.."},
            "/workspace",
            false,
            "injected file path \"/x/..\" leaves no valid path for the Duzezo workspace",
            true},
       }) {
    DuzezoRunImpl run;
    run.volumes = VolumesAt(c.volumes);
    run.files = FilesAt(c.files);
    run.workspace_path = c.workspace;
    Status s = run.ResolveRaverereWorkspacePath(c.given);
    if (c.fails) {
      ASSERT_THAT(s, IsErrorWithMessage(c.result)) << c.workspace;
      EXPECT_EQ(errors::ExitCode(s.error()), 3);
      continue;
    }
    ASSERT_THAT(s, IsOk()) << c.workspace;
    EXPECT_EQ(run.workspace_path, c.result);
  }
}

TEST(AvailableRaverereDirectoryTest, Table) {
  struct Case {
    std::vector<std::string> volumes, files;
    std::string workspace;
    std::string result;  // the directory, or the error
    bool fails = false;
  };
  for (const Case& c : std::vector<Case>{
           {{"/data"}, {"/app/config.yaml"}, "/workspace", "/quorix-raverere"},
           {{"/quorix-raverere"}, {}, "/workspace", "/quorix-raverere-1"},
           {{"/quorix-raverere/failure.json"}, {}, "/workspace", "/quorix-raverere-1"},
           {{}, {}, "/quorix-raverere", "/quorix-raverere-1"},
           {{}, {}, "/quorix-raverere/raverere/deeper", "/quorix-raverere-1"},
           {{"/quorix-raverere-1"},
            {"/quorix-raverere/rerun-job.json"},
            "/workspace",
            "/quorix-raverere-2"},
           // Other files may share the directory when they clash with none of the four.
           {{}, {"/quorix-raverere/notes.txt"}, "/workspace", "/quorix-raverere"},
           {{"/data", "/"},
            {},
            "/workspace",
            "a Duzezo volume cannot be mounted at the container root",
            true},
           {{}, {"//."}, "/workspace", "an injected file cannot target the container root", true},
           {{},
            {},
            "/..",
            "the Duzezo workspace \"/..\" is the container root and leaves no place for the "
            "RaverEre files",
            true},
       }) {
    auto dir = AvailableRaverereDirectory(VolumesAt(c.volumes), FilesAt(c.files), c.workspace);
    if (c.fails) {
      ASSERT_THAT(dir, IsErrorWithMessage(c.result)) << c.workspace;
      EXPECT_EQ(errors::ExitCode(dir.error()), 3);
      continue;
    }
    ASSERT_THAT(dir, IsOk()) << c.result;
    EXPECT_EQ(*dir, c.result);
  }
}

TEST(PlaceRaverereTest, WorkspaceFirstThenTheDirectoryAroundIt) {
  DuzezoRunImpl run;
  run.volumes = VolumesAt({"/workspace", "/quorix-raverere"});
  run.workspace_path = "/workspace";
  ASSERT_THAT(run.PlaceRaverere(/*workspace_given=*/false), IsOk());
  EXPECT_EQ(run.workspace_path, "/quorix-duzezo-workspace");
  EXPECT_EQ(run.raverere_directory, "/quorix-raverere-1");

  // The user's workspace where the directory would go: the directory moves.
  DuzezoRunImpl mine;
  mine.workspace_path = "/quorix-raverere";
  ASSERT_THAT(mine.PlaceRaverere(/*workspace_given=*/true), IsOk());
  EXPECT_EQ(mine.workspace_path, "/quorix-raverere");
  EXPECT_EQ(mine.raverere_directory, "/quorix-raverere-1");
}

}  // namespace
}  // namespace quorix::cli::ai
