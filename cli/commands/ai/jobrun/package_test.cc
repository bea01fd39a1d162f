#include "cli/commands/ai/jobrun/package.h"

#include <archive.h>
#include <archive_entry.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/common/shell_quote.h"
#include "cli/commands/ai/display/human_bytes.h"
#include "cli/commands/ai/jobrun/package_steps.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// One entry of an archive as libarchive reads it back.
struct ArchivedFile {
  std::string name;
  int64_t size = 0;
  int type = 0;
  int mode = 0;
  std::string content;
};

// Every entry of a tar.gz, read with libarchive; fails the test when it is not one.
std::vector<ArchivedFile> ReadArchive(const std::string& bytes) {
  std::vector<ArchivedFile> out;
  archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  EXPECT_EQ(archive_read_open_memory(a, bytes.data(), bytes.size()), ARCHIVE_OK)
      << archive_error_string(a);
  archive_entry* entry = nullptr;
  int rc = 0;
  while ((rc = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    ArchivedFile f;
    const char* utf8 = archive_entry_pathname_utf8(entry);
    f.name = utf8 != nullptr ? utf8 : archive_entry_pathname(entry);
    f.size = archive_entry_size(entry);
    f.type = archive_entry_filetype(entry);
    f.mode = archive_entry_perm(entry);
    char buffer[8192];
    la_ssize_t n = 0;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) f.content.append(buffer, n);
    EXPECT_GE(n, 0) << archive_error_string(a);
    out.push_back(std::move(f));
  }
  EXPECT_EQ(rc, ARCHIVE_EOF) << archive_error_string(a);
  archive_read_free(a);
  return out;
}

std::vector<std::string> Names(const std::vector<ArchivedFile>& files) {
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.name);
  return names;
}

std::vector<std::string> Rels(const std::vector<PackedFile>& files) {
  std::vector<std::string> rels;
  for (const auto& f : files) rels.push_back(f.rel);
  return rels;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The exit status of a shell command line, its output and its error stream.
struct ShellRun {
  int status = -1;
  std::string out;
  std::string err;
};

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quorix-package-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ + "/project";
    temp_ = base_ + "/tmp";
    fs::create_directories(root_);
    fs::create_directories(temp_);
    settings_.temp_dir = temp_;
  }
  void TearDown() override { fs::remove_all(base_); }

  void Write(const std::string& rel, const std::string& content, mode_t mode = 0644) {
    const fs::path path = fs::path(root_) / rel;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs `command` with sh in `dir`; output and error stream captured.
  ShellRun Shell(const std::string& dir, const std::string& command) const {
    const std::string out = base_ + "/shell.out";
    const std::string err = base_ + "/shell.err";
    const std::string line = "cd " + ShellQuote(dir) + " && (" + command + ") >" + ShellQuote(out) +
                             " 2>" + ShellQuote(err);
    const int raw = std::system(line.c_str());
    ShellRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  // The fixture project: what is packaged and what is not.
  void WriteFixtureTree() {
    Write("main.py", "import util.helper\n", 0755);
    Write("util/helper.py", "X = 1\n");
    Write(".env", "MODE=dev\n");  // dot-files are packaged
    Write(".hidden/config.txt", "c\n");
    Write("env", "a file named like a built-in directory\n");
    Write("données.txt", "é\n");
    Write("raw\xff.bin", "a name that is not UTF-8\n");
    Write("util/" + std::string(150, 'n') + ".py", "a name longer than a ustar header holds\n");
    Write("[unclosed", "matched by no pattern\n");
    Write("a/b", "excluded by a/b\n");
    Write("a/c.txt", "kept\n");
    Write("x/a/b", "a/b is rooted\n");
    Write("build", "excluded by /build\n");
    Write("src/build", "kept: /build is rooted\n");
    Write("data/big.bin", "excluded by data/\n");
    Write("src/data", "kept: data/ is for directories\n");
    Write("model.ckpt", "excluded by *.ckpt\n");
    Write("spaced.txt", "excluded by a line with blanks and a carriage return\n");
    Write("src/.quorixignore", "keep.txt\n");  // left out, and its lines are not read
    Write("src/keep.txt", "kept\n");
    Write(".git/HEAD", "ref\n");
    Write("venv/bin/python", "binary\n");
    Write("__pycache__/m.cpython-312.pyc", "x\n");
    Write("node_modules/x/index.js", "x\n");
    Write("logs.log", "x\n");
    Write("pkg.egg-info/PKG-INFO", "x\n");
    Write("notes.tmp", "x\n");
    Write(".quorixignore",
          "# extra exclusions\ndata/\n/build\na/b\n*.ckpt\n  spaced.txt "
          "\r\n!model.ckpt\n[unclosed\n");
    fs::create_symlink("main.py", fs::path(root_) / "link.py");
    fs::create_symlink("/etc", fs::path(root_) / "outside");
    ASSERT_EQ(::mkfifo((root_ + "/fifo").c_str(), 0600), 0);
  }

  std::string base_, root_, temp_;
  PackageSettings settings_;
};

TEST_F(PackageTest, PackagesTheTreeInByteOrderLessTheExclusions) {
  WriteFixtureTree();
  RunPackage pkg;
  ASSERT_THAT(PackageScript(root_, "main.py", &pkg, settings_), IsOk());
  const std::vector<std::string> expected = {".env",
                                             ".hidden/config.txt",
                                             "[unclosed",
                                             "a/c.txt",
                                             "données.txt",
                                             "env",
                                             "main.py",
                                             "raw\xff.bin",
                                             "src/build",
                                             "src/data",
                                             "src/keep.txt",
                                             "util/helper.py",
                                             "util/" + std::string(150, 'n') + ".py",
                                             "x/a/b"};
  EXPECT_THAT(Rels(pkg.files), ElementsAreArray(expected));
  EXPECT_EQ(pkg.files[6].size, 19) << "main.py's size as listed";
  EXPECT_THAT(pkg.warnings, ElementsAre(HasSubstr("\"!model.ckpt\" has no effect")));

  // The injected-file texts, with their temporary files.
  ASSERT_EQ(pkg.injects.size(), 2u);
  EXPECT_THAT(pkg.injects[0], EndsWith(":/app/.quorix-code.tar.gz"));
  EXPECT_THAT(pkg.injects[1], EndsWith(":/app/.quorix-run.sh"));
  EXPECT_EQ(pkg.container_command, "/bin/sh");
  EXPECT_EQ(pkg.entry, "/app/.quorix-run.sh");
  const std::string archive_path = pkg.injects[0].substr(0, pkg.injects[0].find(':'));
  const std::string runner_path = pkg.injects[1].substr(0, pkg.injects[1].find(':'));
  EXPECT_THAT(pkg.TemporaryFiles(), ElementsAre(archive_path, runner_path));
  EXPECT_THAT(archive_path, AllOf(StartsWith(temp_ + "/quorix-code-"), EndsWith(".tar.gz")));
  EXPECT_THAT(runner_path, AllOf(StartsWith(temp_ + "/quorix-run-"), EndsWith(".sh")));
  for (const std::string& path : {archive_path, runner_path}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
  }
  EXPECT_EQ(ReadFile(runner_path), RunnerScript("main.py"));

  // The archive, read back with libarchive: regular files only, in list order, with
  // their content and permission bits.
  const std::string bytes = ReadFile(archive_path);
  EXPECT_EQ(pkg.compressed_bytes, static_cast<int64_t>(bytes.size()));
  const std::vector<ArchivedFile> archived = ReadArchive(bytes);
  EXPECT_THAT(Names(archived), ElementsAreArray(expected));
  for (const ArchivedFile& f : archived) {
    EXPECT_EQ(f.type, AE_IFREG) << f.name;
    EXPECT_EQ(f.content, ReadFile(root_ + "/" + f.name)) << f.name;
    EXPECT_EQ(f.size, static_cast<int64_t>(f.content.size())) << f.name;
    EXPECT_EQ(f.mode, f.name == "main.py" ? 0755 : 0644) << f.name;
  }

  // ...and with tar, which lists the same names and unpacks the same files.
  const ShellRun list =
      Shell(base_, "tar --quoting-style=literal -tzf " + ShellQuote(archive_path));
  ASSERT_EQ(list.status, 0) << list.err;
  std::string names;
  for (const std::string& name : expected) names += name + "\n";
  EXPECT_EQ(list.out, names);
  fs::create_directory(base_ + "/unpacked");
  const ShellRun unpack = Shell(base_ + "/unpacked", "tar -xzf " + ShellQuote(archive_path));
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  for (const std::string& name : expected) {
    EXPECT_EQ(ReadFile(base_ + "/unpacked/" + name), ReadFile(root_ + "/" + name)) << name;
  }

  pkg.Cleanup();
  EXPECT_THAT(TempFiles(), IsEmpty());
  EXPECT_THAT(pkg.TemporaryFiles(), IsEmpty());
  pkg.Cleanup();  // again: nothing to do
}

// The files are registered from the moment they exist: a termination signal at its default
// action removes them (here in a child, which shares their paths) before the process ends.
TEST_F(PackageTest, ATerminationSignalRemovesThePackagesFiles) {
  Write("main.py", "print(1)\n");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    RunPackage pkg;
    ASSERT_THAT(PackageScript(root_, "main.py", &pkg, settings_), IsOk());
    ASSERT_EQ(TempFiles().size(), 2u);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::raise(sig);
      ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_THAT(TempFiles(), IsEmpty());
    pkg.Cleanup();
  }
}

TEST_F(PackageTest, TheRootIsNeverTestedAgainstTheExclusions) {
  root_ = base_ + "/venv";
  Write("train.py", "print(1)\n");
  RunPackage pkg;
  ASSERT_THAT(PackageScript(root_, "train.py", &pkg, settings_), IsOk());
  EXPECT_THAT(Rels(pkg.files), ElementsAre("train.py"));
  EXPECT_THAT(Names(ReadArchive(ReadFile(pkg.TemporaryFiles()[0]))), ElementsAre("train.py"));
  pkg.Cleanup();
}

TEST_F(PackageTest, AnEntryThatIsNotPackagedIsRefusedWithoutTemporaryFiles) {
  Write("main.py", "x\n");
  Write("venv/run.py", "x\n");
  Write("__pycache__/run.py", "x\n");
  Write("run.log", "x\n");
  Write("skip.py", "x\n");
  Write("sub/run.py", "x\n");
  Write(".quorixignore", "skip.py\n!skip.py\n");
  fs::create_symlink("main.py", fs::path(root_) / "link.py");
  for (const std::string entry : {"link.py", "venv/run.py", "__pycache__/run.py", "run.log",
                                  "skip.py", "missing.py", "./main.py", "run.py", "/main.py"}) {
    RunPackage pkg;
    const Status s = PackageScript(root_, entry, &pkg, settings_);
    EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>()) << entry;
    EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("the entry script \"" + entry +
                                                "\" is not included in the packaged context")))
        << entry;
    EXPECT_THAT(pkg.injects, IsEmpty());
    EXPECT_EQ(pkg.warnings.size(), 1u) << "the \"!\" line may be why: " << entry;
  }
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(PackageTest, TheRawTotalMayReachTheLimitButNotPassIt) {
  Write("a.py", std::string(60, 'a'));
  Write("b.py", std::string(40, 'b'));
  settings_.raw_limit = 100;
  RunPackage pkg;
  ASSERT_THAT(PackageScript(root_, "a.py", &pkg, settings_), IsOk()) << "exactly the limit";
  pkg.Cleanup();

  Write("c.py", "c");
  const Status s = PackageScript(root_, "a.py", &pkg, settings_);
  EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(s, IsErrorWithMessage(
                     "packaged context exceeds 100 bytes uncompressed; exclude large files with a "
                     ".quorixignore or move them to a --volume"));
  EXPECT_THAT(TempFiles(), IsEmpty());

  const auto listed = CollectContext(root_, {}, 100);
  EXPECT_THAT(listed, IsErrorKind<errors::InvalidArgumentError>());
}

TEST_F(PackageTest, AnArchiveOverTheCompressedLimitKeepsItsListingAndWritesNothing) {
  // Incompressible content, so that the archive's size follows the files'.
  std::string noise;
  uint32_t x = 12345;
  for (int i = 0; i < 9000; ++i) {
    x = x * 1103515245 + 12345;
    noise += static_cast<char>(x >> 24);
  }
  Write("main.py", "print(1)\n");
  Write("a.bin", noise.substr(0, 3000));
  Write("b.bin", noise.substr(0, 2000));
  Write("c.bin", noise.substr(0, 2000));
  Write("d.bin", noise.substr(0, 1000));
  Write("e.bin", noise.substr(0, 500));
  Write("f.bin", noise.substr(0, 400));
  Write("g.bin", noise.substr(0, 100));

  settings_.compressed_limit = 1 << 20;
  RunPackage sized;
  ASSERT_THAT(PackageScript(root_, "main.py", &sized, settings_), IsOk());
  const int64_t length = sized.compressed_bytes;
  sized.Cleanup();

  settings_.compressed_limit = length;
  RunPackage at_limit;
  EXPECT_THAT(PackageScript(root_, "main.py", &at_limit, settings_), IsOk()) << "exactly the limit";
  EXPECT_EQ(at_limit.compressed_bytes, length);
  at_limit.Cleanup();

  settings_.compressed_limit = length - 1;
  RunPackage over;
  const Status s = PackageScript(root_, "main.py", &over, settings_);
  EXPECT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(s, IsErrorWithMessage(
                     "packaged code is " + HumanBytes(length) + " gzip, over the " +
                     HumanBytes(length - 1) +
                     " limit for beta.\n"
                     "\nLargest files:\n   2.9 KiB  a.bin\n   1.9 KiB  b.bin\n   1.9 KiB  c.bin\n"
                     "    1000 B  d.bin\n     500 B  e.bin\n"
                     "Trim it with a .quorixignore, move data to a --volume, or bake it into "
                     "--image; see the full list with --show-context"));
  EXPECT_EQ(over.compressed_bytes, length);
  EXPECT_EQ(over.files.size(), 8u) << "the whole list, for --show-context";
  EXPECT_THAT(over.injects, IsEmpty());
  EXPECT_THAT(over.TemporaryFiles(), IsEmpty());
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST(LargestFilesHintTest, ListsTheLargestFirstAndEqualSizesByPath) {
  EXPECT_EQ(LargestFilesHint({}, 5), "");
  const std::vector<PackedFile> files = {{"z", 10},        {"b", 2048}, {"a", 2048},
                                         {"big", 1 << 20}, {"c", 1},    {"d", 0}};
  EXPECT_EQ(LargestFilesHint(files, 3),
            "\n\nLargest files:\n     1 MiB  big\n     2 KiB  a\n     2 KiB  b");
  EXPECT_EQ(LargestFilesHint({{"only", 5}}, 5), "\n\nLargest files:\n       5 B  only");
}

TEST_F(PackageTest, ALinkSwappedInAfterTheWalkCannotLeadOutOfTheRoot) {
  fs::create_directories(base_ + "/outside/util");
  std::ofstream(base_ + "/outside/secret") << "secret\n";
  std::ofstream(base_ + "/outside/util/helper.py") << "secret\n";
  Write("main.py", "x\n");
  Write("util/helper.py", "X = 1\n");

  struct Swap {
    std::string what;
    std::function<void()> swap;
  };
  const Swap swaps[] = {
      {"the file",
       [&] {
         fs::remove(root_ + "/main.py");
         fs::create_symlink(base_ + "/outside/secret", root_ + "/main.py");
       }},
      {"its directory",
       [&] {
         fs::remove_all(root_ + "/util");
         fs::create_symlink(base_ + "/outside/util", root_ + "/util");
       }},
      {"another file renamed over it",
       [&] {
         std::ofstream(root_ + "/new") << "other\n";
         fs::rename(root_ + "/main.py", root_ + "/old");  // keeps the inode in use
         fs::rename(root_ + "/new", root_ + "/main.py");
       }},
  };
  for (const Swap& swap : swaps) {
    fs::remove_all(root_);
    Write("main.py", "x\n");
    Write("util/helper.py", "X = 1\n");
    auto listed = CollectContext(root_, {}, kPackageRawLimit);
    ASSERT_THAT(listed, IsOk());
    swap.swap();
    auto archive = BuildTarGz(root_, *listed);
    EXPECT_THAT(archive, IsErrorKind<errors::InternalError>()) << swap.what;
    EXPECT_THAT(archive, IsErrorWithMessage(StartsWith("open " + root_ + "/"))) << swap.what;
  }
}

TEST_F(PackageTest, AFileThatChangesSizeAfterTheWalkCannotCorruptTheArchive) {
  Write("a.py", "12345");
  Write("b.py", "after");
  auto listed = CollectContext(root_, {}, kPackageRawLimit);
  ASSERT_THAT(listed, IsOk());

  // Grown: the entry keeps the listed size and content, and the next entry is intact.
  std::ofstream(root_ + "/a.py", std::ios::app) << std::string(100000, 'g');
  auto grown = BuildTarGz(root_, *listed);
  ASSERT_THAT(grown, IsOk());
  const auto archived = ReadArchive(*grown);
  ASSERT_EQ(archived.size(), 2u);
  EXPECT_EQ(archived[0].content, "12345");
  EXPECT_EQ(archived[1].name, "b.py");
  EXPECT_EQ(archived[1].content, "after");
  std::ofstream(base_ + "/grown.tar.gz", std::ios::binary) << *grown;
  const ShellRun list = Shell(base_, "tar -tzvf grown.tar.gz");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_THAT(list.out, AllOf(HasSubstr(" 5 "), HasSubstr("a.py"), HasSubstr("b.py")));

  // Growing while it is copied: whatever the timing, the entry is the listed bytes.
  const std::string original(4 << 20, 'o');
  Write("a.py", original);
  auto big = CollectContext(root_, {}, kPackageRawLimit);
  ASSERT_THAT(big, IsOk());
  std::atomic<bool> stop = false;
  std::thread writer([&] {
    std::ofstream out(root_ + "/a.py", std::ios::app | std::ios::binary);
    while (!stop) out.write("grow", 4).flush();
  });
  auto racing = BuildTarGz(root_, *big);
  stop = true;
  writer.join();
  ASSERT_THAT(racing, IsOk());
  const auto raced = ReadArchive(*racing);
  ASSERT_EQ(raced.size(), 2u);
  EXPECT_EQ(raced[0].size, static_cast<int64_t>(original.size()));
  EXPECT_TRUE(raced[0].content == original) << "the listed content, nothing appended";
  EXPECT_EQ(raced[1].content, "after");
  listed = std::move(big);

  // Shrunk: an entry cannot be filled with what is not there.
  ASSERT_EQ(::truncate((root_ + "/a.py").c_str(), 2), 0);
  auto shrunk = BuildTarGz(root_, *listed);
  EXPECT_THAT(shrunk, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(shrunk, IsErrorWithMessage(HasSubstr("copy " + root_ + "/a.py: the file shrank")));
}

TEST_F(PackageTest, TemporaryFilesNeverGoWherePathsHoldAColon) {
  const Environment tmpdir = Environment::Of({{"TMPDIR", "/srv/t"}});
  EXPECT_EQ(PackageTempDir("/var/tmp/", tmpdir), "/var/tmp");
  EXPECT_EQ(PackageTempDir("/x:y", tmpdir), "/tmp");
  EXPECT_EQ(PackageTempDir("", Environment::Of({{"TMPDIR", "/run/a:b"}})), "/tmp");
  EXPECT_EQ(PackageTempDir("", tmpdir), "/srv/t");
  EXPECT_EQ(PackageTempDir("", Environment()), "/tmp");

  const std::string colon = base_ + "/with:colon";
  fs::create_directories(colon);
  settings_.temp_dir = colon;
  Write("main.py", "x\n");
  RunPackage pkg;
  ASSERT_THAT(PackageScript(root_, "main.py", &pkg, settings_), IsOk());
  for (const std::string& path : pkg.TemporaryFiles()) {
    EXPECT_THAT(path, StartsWith("/tmp/quorix-"));
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_TRUE(fs::is_empty(colon));
  const std::vector<std::string> files = pkg.TemporaryFiles();
  pkg.Cleanup();
  for (const std::string& path : files) EXPECT_FALSE(fs::exists(path)) << path;
}

TEST_F(PackageTest, AMovedPackageOwnsItsTemporaryFiles) {
  Write("main.py", "x\n");
  RunPackage first;
  ASSERT_THAT(PackageScript(root_, "main.py", &first, settings_), IsOk());
  RunPackage second = std::move(first);
  first.Cleanup();  // the moved-from package removes nothing
  EXPECT_EQ(TempFiles().size(), 2u);
  EXPECT_EQ(second.files.size(), 1u);
  second.Cleanup();
  EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(PackageTest, AFailingWalkIsAnInternalErrorNamingTheRoot) {
  const auto missing = CollectContext(base_ + "/missing", {}, kPackageRawLimit);
  EXPECT_THAT(missing, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(missing, IsErrorWithMessage(StartsWith("scan " + base_ + "/missing: ")));
  RunPackage pkg;
  EXPECT_THAT(PackageScript(base_ + "/missing", "main.py", &pkg, settings_),
              IsErrorKind<errors::InternalError>());
}

// The runner, run with sh in a directory that stands in for the container's /app, with
// python3 from PATH and a pip that only records its arguments.
class RunnerScriptTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // The interpreter itself rather than a launcher in front of it, which can take a
    // second to start; found once.
    static const std::string python = [this] {
      const ShellRun where = Shell(base_, "python3 -c 'import sys; print(sys.executable)'");
      return where.status == 0 ? where.out.substr(0, where.out.find('\n')) : std::string();
    }();
    if (python.empty()) GTEST_SKIP() << "python3 is not on PATH";
    app_ = base_ + "/app";
    bin_ = base_ + "/bin";
    fs::create_directories(app_);
    fs::create_directories(bin_);
    fs::create_symlink(python, bin_ + "/python3");
    WritePip(0);
    // sync flushes every file system of the machine, which can take long beside builds.
    std::ofstream(bin_ + "/sync") << "#!/bin/sh\ntouch " << ShellQuote(base_ + "/synced") << "\n";
    fs::permissions(bin_ + "/sync", fs::perms::owner_all);
  }

  void WritePip(int status) {
    std::ofstream(bin_ + "/pip") << "#!/bin/sh\necho \"$@\" >" << ShellQuote(base_ + "/pip.args")
                                 << "\necho pip-output\nexit " << status << "\n";
    fs::permissions(bin_ + "/pip", fs::perms::owner_all);
  }

  // Packages the project for `entry`, puts the archive where the runner looks for it and
  // runs the runner with `args`.
  ShellRun Run(const std::string& entry, const std::vector<std::string>& args) {
    RunPackage pkg;
    const Status s = PackageScript(root_, entry, &pkg, settings_);
    EXPECT_THAT(s, IsOk());
    if (!s) return {};
    fs::copy_file(pkg.TemporaryFiles()[0], app_ + "/.quorix-code.tar.gz",
                  fs::copy_options::overwrite_existing);
    pkg.Cleanup();
    std::ofstream(base_ + "/runner.sh") << RunnerScript(entry, app_);
    std::string line =
        "PATH=" + ShellQuote(bin_) + ":\"$PATH\" sh " + ShellQuote(base_ + "/runner.sh");
    for (const std::string& arg : args) line += " " + ShellQuote(arg);
    return Shell(base_, line);
  }

  std::string app_, bin_;
};

TEST_F(RunnerScriptTest, UnpacksInstallsAndRunsTheEntryWithItsArgumentsAndStatus) {
  Write("main.py",
        "import sys, os\n"
        "from util import helper\n"
        "print(repr(sys.argv[1:]), helper.X, os.getcwd())\n"
        "sys.exit(3)\n");
  Write("util/helper.py", "X = 'helper'\n");
  Write("requirements.txt", "requests\n");
  const ShellRun run = Run("main.py", {"--msg", "a b", "", "$HOME", "it's"});
  EXPECT_EQ(run.status, 3) << "the script's status\n" << run.err;
  EXPECT_EQ(run.out,
            "['--msg', 'a b', '', '$HOME', \"it's\"] helper " + fs::canonical(app_).string() + "\n")
      << "only the script writes on standard output";
  EXPECT_THAT(run.err, HasSubstr("[quorix-run] pip install -r requirements.txt ...\n"
                                 "pip-output\n"
                                 "[quorix-run] deps installed\n"));
  EXPECT_EQ(ReadFile(base_ + "/pip.args"), "install --no-cache-dir -r requirements.txt\n");
  EXPECT_FALSE(fs::exists(app_ + "/.quorix-code.tar.gz")) << "the archive is removed";
  EXPECT_EQ(ReadFile(app_ + "/util/helper.py"), "X = 'helper'\n");
  EXPECT_TRUE(fs::exists(base_ + "/synced")) << "written data is flushed before the end";
}

TEST_F(RunnerScriptTest, AnEntryWithAQuoteInASubdirectoryRunsWithoutPip) {
  Write("src/it's here.py", "print('ran')\n");
  const ShellRun run = Run("src/it's here.py", {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ran\n");
  EXPECT_FALSE(fs::exists(base_ + "/pip.args")) << "no requirements.txt, no pip";
  EXPECT_THAT(RunnerScript("it's.py"), HasSubstr("python3 'it'\\''s.py' \"$@\"\n"));
}

TEST_F(RunnerScriptTest, AFailingInstallOrExtractionEndsTheRunnerBeforeTheScript) {
  Write("main.py", "print('ran')\n");
  Write("requirements.txt", "missing-package\n");
  WritePip(7);
  const ShellRun failed_pip = Run("main.py", {});
  EXPECT_EQ(failed_pip.status, 7) << "pip's status";
  EXPECT_EQ(failed_pip.out, "");
  EXPECT_THAT(failed_pip.err, Not(HasSubstr("deps installed")));

  std::ofstream(app_ + "/.quorix-code.tar.gz") << "not an archive";
  std::ofstream(base_ + "/runner.sh") << RunnerScript("main.py", app_);
  fs::remove(app_ + "/main.py");
  const ShellRun failed_unpack =
      Shell(base_, "PATH=" + ShellQuote(bin_) + ":\"$PATH\" sh runner.sh");
  EXPECT_NE(failed_unpack.status, 0);
  EXPECT_EQ(failed_unpack.out, "");
  EXPECT_THAT(failed_unpack.err, HasSubstr("tarfile"));
}

}  // namespace
}  // namespace quorix::cli::ai
