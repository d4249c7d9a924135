// SPDX-License-Identifier: BSD-2-Clause
// The lookups of the mail account in a root's own account files (account_files.h).
#include "account_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include "bytes.h"
#include "failure_line.h"

namespace tolvane {

namespace {

const char *files_root = "";
size_t files_root_length = 0;
const char *program_name = "tolvane-config";

struct group found_group;
struct passwd found_user;

[[noreturn]] void give_up_on(const char *path, int err)
{
    failure_start(program_name);
    failure_add(": cannot read the account file '");
    failure_add_place(path, length_of(path));
    failure_add("'");
    failure_give_up(strerror(err));
    _exit(1);
}

// One line's state as its bytes go by: the files are read in blocks, and a line (a group
// with many members) may be longer than a block. Only the name and the third field, the
// id, are needed.
struct line_state {
    unsigned field;     // 0 the name, 1 the password, 2 the id, then the rest
    size_t name_at;     // bytes of the name matched so far
    bool name_differs;  // a byte of the name did not match
    uint64_t id;        // the id's value so far
    unsigned id_digits; // and its count of digits
    bool id_bad;        // a byte that is not a digit, or more than an id holds
};

// An entry counts when its name is the whole name asked for and its id is a plain
// decimal number of at most 32 bits, as the C library's files module reads it; any
// other line is passed over, as that module passes over a line it cannot parse.
bool entry_matches(const line_state &s, size_t name_length)
{
    return s.field >= 2 && !s.name_differs && s.name_at == name_length && s.id_digits > 0 &&
           !s.id_bad;
}

void take_byte(line_state &s, char c, const char *name, size_t name_length)
{
    if (c == ':') {
        if (s.field == 0 && s.name_at != name_length)
            s.name_differs = true;
        ++s.field;
        return;
    }
    if (s.field == 0) {
        if (s.name_at < name_length && name[s.name_at] == c)
            ++s.name_at;
        else
            s.name_differs = true;
    } else if (s.field == 2) {
        if (c < '0' || c > '9' || s.id_digits >= 10) {
            s.id_bad = true;
            return;
        }
        s.id = s.id * 10 + static_cast<unsigned>(c - '0');
        ++s.id_digits;
        if (s.id > UINT32_MAX)
            s.id_bad = true;
    }
}

// Reads ROOT/FILE line by line and gives the id of the first entry named NAME.
bool find_id(const char *file, const char *name, uint64_t &id)
{
    char path[4096 + 32];
    size_t file_length = length_of(file);
    if (files_root_length + file_length >= sizeof path)
        give_up_on(file, ENAMETOOLONG);
    copy_bytes(path, files_root, files_root_length);
    copy_bytes(path + files_root_length, file, file_length + 1);

    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        give_up_on(path, errno);
    size_t name_length = length_of(name);
    line_state s = {};
    static char block[8192];
    bool found = false;
    for (;;) {
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            give_up_on(path, err);
        }
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n && !found; ++i) {
            if (block[i] != '\n') {
                take_byte(s, block[i], name, name_length);
                continue;
            }
            found = entry_matches(s, name_length);
            if (!found)
                s = {};
        }
        if (found)
            break;
    }
    // A last line without its newline is an entry too.
    found = found || entry_matches(s, name_length);
    close(fd);
    id = s.id;
    return found;
}

} // namespace

void account_files_root(const char *root, size_t root_length, const char *program)
{
    files_root = root;
    files_root_length = root_length;
    program_name = program;
}

const struct group *getgrnam(const char *name)
{
    uint64_t id = 0;
    errno = 0;
    if (!find_id("/etc/group", name, id)) {
        errno = 0;
        return nullptr;
    }
    found_group.gr_gid = static_cast<gid_t>(id);
    return &found_group;
}

const struct passwd *getpwnam(const char *name)
{
    uint64_t id = 0;
    errno = 0;
    if (!find_id("/etc/passwd", name, id)) {
        errno = 0;
        return nullptr;
    }
    found_user.pw_uid = static_cast<uid_t>(id);
    return &found_user;
}

} // namespace tolvane
