#include "tests/e2e/shared_files.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace quorix::e2e {

std::vector<SharedFileCase> SharedFileCases() {
  constexpr uid_t kOwner = kFileOwner;
  constexpr gid_t kShared = kSharedGroup;
  return {
      {"acl and attribute, the owner",
       kOwner,
       kOwner,
       0755,
       kOwner,
       kOwner,
       0640,
       "u:2002:r",
       true,
       false,
       kOwner,
       {},
       true},
      {"acl and attribute, root",
       kOwner,
       kOwner,
       0755,
       kOwner,
       kOwner,
       0640,
       "u:2002:r",
       true,
       false,
       0,
       {},
       true},
      {"linked, the owner",
       kOwner,
       kOwner,
       0755,
       kOwner,
       kOwner,
       0600,
       "",
       true,
       true,
       kOwner,
       {},
       true},
      {"linked, root", kOwner, kOwner, 0755, kOwner, kOwner, 0644, "", false, true, 0, {}, true},
      {"group folder, a file closed to the group",
       kOwner,
       kShared,
       02775,
       kOwner,
       kShared,
       0644,
       "",
       false,
       false,
       kOtherUser,
       {kShared},
       false},
      {"sticky group folder, a file open to the group",
       kOwner,
       kShared,
       03775,
       kOwner,
       kShared,
       0664,
       "",
       false,
       false,
       kOtherUser,
       {kShared},
       true},
      {"group folder, a file its acl opens to the writer",
       kOwner,
       kShared,
       02775,
       kOwner,
       kOwner,
       0640,
       "u:2001:rw",
       true,
       false,
       kOtherUser,
       {kShared},
       true},
  };
}

bool LayOut(const SharedFileCase& c, const std::string& dir, const std::string& name,
            const std::string& text) {
  const std::string path = dir + "/" + name;
  ::mkdir(dir.c_str(), 0755);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  if (::chown(dir.c_str(), c.dir_uid, c.dir_gid) != 0 || ::chmod(dir.c_str(), c.dir_mode) != 0 ||
      ::chown(path.c_str(), c.file_uid, c.file_gid) != 0 ||
      ::chmod(path.c_str(), c.file_mode) != 0) {
    return false;
  }
  if (!c.acl.empty() &&
      std::system(("setfacl -m " + c.acl + " '" + path + "' 2>/dev/null").c_str()) != 0) {
    return false;
  }
  if (c.origin && ::setxattr(path.c_str(), "user.origin", "dotfiles", 8, 0) != 0) return false;
  if (c.linked && ::link(path.c_str(), (path + ".other").c_str()) != 0) return false;
  return true;
}

RunResult RunWriter(const SharedFileCase& c, const NobodysHome& home, const CliRunner& like,
                    const std::string& program, const std::vector<std::string>& args) {
  if (c.writer != 0) return home.RunAs(c.writer, c.groups, like, program, args);
  CliRunner root(program);
  for (const std::string& entry : like.Environment()) {
    const size_t eq = entry.find('=');
    root.SetEnv(entry.substr(0, eq), entry.substr(eq + 1));
  }
  root.SetEnv("HOME", home.Dir());
  return root.Run(args);
}

}  // namespace quorix::e2e
