#include "tests/e2e/other_user.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

// Copies the file `from` to `to` through descriptors closed on exec: a child that another
// thread starts meanwhile keeps no descriptor open for writing the copy.
void CopyClosedOnExec(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  char buffer[65536];
  for (ssize_t n; in >= 0 && out >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0;) {
    if (::write(out, buffer, static_cast<size_t>(n)) != n) break;
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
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
  // Asked by runs side by side: made once, whole under a temporary name and renamed into
  // place, never removed or written while another run executes it (a run started from a
  // file some process has open for writing fails, "Text file busy").
  std::lock_guard lock(copies_mu_);
  auto [it, made] = reachable_.try_emplace(program);
  if (!made) return it->second;
  it->second = dir_ + "/" + std::filesystem::path(program).filename().string();
  const std::string temp = it->second + ".tmp";
  std::error_code error;
  std::filesystem::remove(temp, error);
  error.clear();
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

std::string PlantName(Plant plant) {
  switch (plant) {
    case Plant::kFifo:
      return "a FIFO";
    case Plant::kFolder:
      return "a folder";
    case Plant::kSocket:
      return "a socket";
  }
  return "";
}

bool PlantAs(uid_t uid, Plant plant, const std::string& path) {
  switch (plant) {
    case Plant::kFifo:
      if (::mkfifo(path.c_str(), 0644) != 0) return false;
      break;
    case Plant::kFolder:
      if (::mkdir(path.c_str(), 0755) != 0) return false;
      break;
    case Plant::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return false;
      const bool bound =
          ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (!bound) return false;
      break;
    }
  }
  return ::lchown(path.c_str(), uid, uid) == 0;
}

}  // namespace quorix::e2e
