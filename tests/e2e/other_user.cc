#include "tests/e2e/other_user.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

namespace quorix::e2e {
namespace {

// Each variable of `from`'s environment set in `to`, its value first given to `adjust`.
void CopyEnvironment(
    const CliRunner& from, CliRunner& to,
    const std::function<void(const std::string& name, std::string& value)>& adjust = nullptr) {
  for (const std::string& entry : from.Environment()) {
    const size_t eq = entry.find('=');
    const std::string name = entry.substr(0, eq);
    std::string value = entry.substr(eq + 1);
    if (adjust) adjust(name, value);
    to.SetEnv(name, std::move(value));
  }
}

// The words of setpriv that run `program` with `args` as `uid`, of the group of that number
// and of `groups` besides.
std::vector<std::string> SetprivWords(uid_t uid, const std::vector<gid_t>& groups,
                                      const std::string& program,
                                      const std::vector<std::string>& args) {
  std::string group_list;
  for (gid_t gid : groups) group_list += (group_list.empty() ? "" : ",") + std::to_string(gid);
  std::vector<std::string> words = {
      "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
      groups.empty() ? "--clear-groups" : "--groups=" + group_list, "--", program};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Copies `from` to a new file `to` through descriptors closed on exec, so that a program
// another thread starts meanwhile holds no writer of the copy, which would keep it from
// being run.
void CopyClosedOnExec(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (out >= 0) {
    char buffer[1 << 16];
    bool failed = false;
    for (ssize_t n; !failed && (n = ::read(in, buffer, sizeof buffer)) > 0;) {
      for (ssize_t done = 0; !failed && done < n;) {
        const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(n - done));
        failed = put < 0 && errno != EINTR;
        if (put > 0) done += put;
      }
    }
    ::close(out);
  }
  ::close(in);
}

}  // namespace

NobodysHome::NobodysHome() {
  std::string pattern = "/tmp/quorix-e2e-nobody-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  dir_ = pattern;
  ::chmod(dir_.c_str(), 0755);
  const std::string home = dir_ + "/home";
  if (::mkdir(home.c_str(), 0755) == 0 && ::chown(home.c_str(), kNobody, kNobody) == 0) {
    home_ = home;
  }
}

NobodysHome::~NobodysHome() {
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string NobodysHome::Path(std::string_view relative) const {
  return home_ + "/" + std::string(relative);
}

void NobodysHome::GiveAll() const {
  ::lchown(home_.c_str(), kNobody, kNobody);
  for (const auto& e : std::filesystem::recursive_directory_iterator(home_)) {
    ::lchown(e.path().c_str(), kNobody, kNobody);
  }
}

std::string NobodysHome::Reachable(const std::string& program) const {
  std::lock_guard lock(copies_mu_);
  auto [it, made] = reachable_.try_emplace(program);
  if (!made) return it->second;
  // Remade for each run, the copy was being written while runs beside it started it, which
  // the system refuses ("Text file busy"): it is made once, under a temporary name renamed
  // into place whole, and written through a descriptor no child started meanwhile keeps.
  it->second = dir_ + "/" + std::filesystem::path(program).filename().string();
  const std::string temp = it->second + ".tmp";
  std::error_code error;
  std::filesystem::remove(temp, error);
  std::filesystem::create_hard_link(program, temp, error);
  if (error) CopyClosedOnExec(program, temp);
  ::chmod(temp.c_str(), 0755);
  ::rename(temp.c_str(), it->second.c_str());
  return it->second;
}

std::string NobodysHome::CopyForAll(const std::string& source) const {
  std::lock_guard lock(copies_mu_);
  auto [it, made] = copies_.try_emplace(source);
  if (!made) return it->second;
  // Rewritten for each run, the copy was read empty or cut short by the runs beside it
  // (gRPC reads its roots once a run, as it starts): it is written once, under a temporary
  // name renamed into place whole.
  it->second = dir_ + "/ca-" + std::to_string(copies_.size()) + ".pem";
  const std::string temp = it->second + ".tmp";
  std::error_code ignored;
  std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing,
                             ignored);
  ::chmod(temp.c_str(), 0644);
  ::rename(temp.c_str(), it->second.c_str());
  return it->second;
}

RunResult NobodysHome::Run(const CliRunner& like, const std::string& program,
                           const std::vector<std::string>& args) const {
  return RunAs(kNobody, {}, like, program, args);
}

RunResult NobodysHome::RunAs(uid_t uid, const std::vector<gid_t>& groups, const CliRunner& like,
                             const std::string& program,
                             const std::vector<std::string>& args) const {
  CliRunner setpriv("/usr/bin/setpriv");
  CopyEnvironment(like, setpriv, [&](const std::string& name, std::string& value) {
    if (name == "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH") value = CopyForAll(value);
  });
  setpriv.SetEnv("HOME", home_);
  return setpriv.Run(SetprivWords(uid, groups, program, args));
}

std::unique_ptr<CliProcess> NobodysHome::StartAs(uid_t uid, const std::vector<gid_t>& groups,
                                                 const CliRunner& like, const std::string& program,
                                                 const std::vector<std::string>& args) const {
  CliRunner setpriv("/usr/bin/setpriv");
  CopyEnvironment(like, setpriv);
  setpriv.SetEnv("HOME", home_);
  return setpriv.Start(SetprivWords(uid, groups, program, args));
}

RunResult RunInHomeAs(uid_t writer, const std::vector<gid_t>& groups, const NobodysHome& home,
                      const CliRunner& like, const std::string& program,
                      const std::vector<std::string>& args) {
  if (writer != 0) return home.RunAs(writer, groups, like, program, args);
  CliRunner root(program);
  CopyEnvironment(like, root);
  root.SetEnv("HOME", home.Dir());
  return root.Run(args);
}

uid_t OwnerOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return static_cast<uid_t>(-1);
  return st.st_uid;
}

}  // namespace quorix::e2e
