// What a save must keep of a file, looked at in tests: its owner, group, mode, links, ACL
// (as getfacl prints it) and the attribute `user.origin`.
//
//   const KeptFile before = KeptOf(path);
//   ...save...
//   EXPECT_EQ(KeptOf(path), before);
#ifndef QUORIX_VOSDK_CONFIG_TESTING_KEPT_FILE_H_
#define QUORIX_VOSDK_CONFIG_TESTING_KEPT_FILE_H_

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace vosdk::config::testing {

struct KeptFile {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::string acl;     // getfacl's text
  std::string origin;  // the user.origin attribute
  bool operator==(const KeptFile&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeptFile& k) {
  return out << k.uid << ":" << k.gid << " " << std::oct << k.mode << std::dec << " links "
             << k.links << " origin '" << k.origin << "'\n"
             << k.acl;
}

/// The output of the shell command `command`.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

/// What `path` (its links followed) has now; all zero when there is nothing.
inline KeptFile KeptOf(const std::string& path) {
  KeptFile k;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return k;
  k.uid = st.st_uid;
  k.gid = st.st_gid;
  k.mode = st.st_mode & 07777;
  k.links = st.st_nlink;
  k.acl = CommandOutput("getfacl -cp '" + path + "' 2>/dev/null");
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), "user.origin", value, sizeof value);
  if (n > 0) k.origin.assign(value, static_cast<size_t>(n));
  return k;
}

}  // namespace vosdk::config::testing

#endif  // QUORIX_VOSDK_CONFIG_TESTING_KEPT_FILE_H_
