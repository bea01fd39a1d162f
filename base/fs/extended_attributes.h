// The extended attributes of a file (its ACL, `system.posix_acl_access`, is one) given to
// the file that is to replace it. A replacement by rename is a new file: it carries only
// what it is given, so a save that cannot give it every attribute of the old file writes
// the old file in place instead (save.h).
#ifndef QUORIX_BASE_FS_EXTENDED_ATTRIBUTES_H_
#define QUORIX_BASE_FS_EXTENDED_ATTRIBUTES_H_

namespace quorix::fs {

/// Makes the extended attributes of the open file `to` those of the open file `from`: each
/// of `from`'s is set on `to` with its value, and each that `to` has but `from` lacks (one
/// it took from its folder's default ACL) is removed. 0 once `to` holds exactly what
/// `from` shows this process, or the errno value of the first step that failed (an
/// attribute this process may not set, a file system without them). Attributes this
/// process cannot see (`trusted.*` without privilege) are neither seen nor copied.
int CopyExtendedAttributes(int from, int to);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_EXTENDED_ATTRIBUTES_H_
