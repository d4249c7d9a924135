// SPDX-License-Identifier: BSD-2-Clause
// The settings of the build machine's tool for another architecture, read from that
// architecture's values file: "key=value" lines in a fixed order, after comment lines
// that start with "#". Anything else in the file is damage, and is refused rather than
// guessed at, as is a value that configure would have refused.
#include "loaded_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "bytes.h"
#include "failure_line.h"
#include "layout.h"
#include "settings.h"
#include "value_rule.h"

namespace tolvane {

char version[layout::value_max + 1];
char libdir[layout::value_max + 1];
char userdb[layout::value_max + 1];
char authdaemonrc[layout::value_max + 1];
char authldaprc[layout::value_max + 1];
char authmysqlrc[layout::value_max + 1];
char authpgsqlrc[layout::value_max + 1];
char mailuser[layout::value_max + 1];
char mailgroup[layout::value_max + 1];
char sbindir[layout::value_max + 1];
// Only a relocatable tool finds its root from its own folder; this one is told its root.
const char bindir_from_root[] = "/bin";

char group_lookup_failure[layout::value_max + 64];
char user_lookup_failure[layout::value_max + 64];

namespace {

enum class kind : unsigned char { word, path, optional_path, library_dir, triplet };

struct entry {
    const char *key;
    char *to; // nullptr for the triplet, which is compared rather than kept
    kind what;
    const char *missing; // the reason when the file has no line for it
};

// The order the build writes them in (package/tolvane-config.values.in).
const entry entries[] = {
    {"triplet", nullptr, kind::triplet, "it has no line triplet= where one is due"},
    {"version", version, kind::word, "it has no line version= where one is due"},
    {"libdir", libdir, kind::library_dir, "it has no line libdir= where one is due"},
    {"userdb", userdb, kind::path, "it has no line userdb= where one is due"},
    {"authdaemonrc", authdaemonrc, kind::path,
     "it has no line authdaemonrc= where one is due"},
    {"authldaprc", authldaprc, kind::optional_path,
     "it has no line authldaprc= where one is due"},
    {"authmysqlrc", authmysqlrc, kind::path, "it has no line authmysqlrc= where one is due"},
    {"authpgsqlrc", authpgsqlrc, kind::path, "it has no line authpgsqlrc= where one is due"},
    {"mailuser", mailuser, kind::word, "it has no line mailuser= where one is due"},
    {"mailgroup", mailgroup, kind::word, "it has no line mailgroup= where one is due"},
    {"sbindir", sbindir, kind::path, "it has no line sbindir= where one is due"},
};

// The whole file: a few hundred bytes as the build writes it, at most every value at its
// longest.
char file_text[sizeof entries / sizeof entries[0] * (layout::value_max + 32) + 4096];

void join(char *to, const char *head, size_t head_length, const char *tail)
{
    copy_bytes(to, head, head_length);
    copy_bytes(to + head_length, tail, length_of(tail) + 1);
}

const char *file_path;
const char *program_name;

bool damaged(const char *why)
{
    failure_start(program_name);
    failure_add(": the values file '");
    failure_add_place(file_path, length_of(file_path));
    failure_add("' is damaged");
    return failure_give_up(why);
}

bool refused(const char *key, const char *value, size_t length, const refusal &r)
{
    failure_start(program_name);
    failure_add(": the values file '");
    failure_add_place(file_path, length_of(file_path));
    failure_add("' holds a value that cannot be reported: ");
    failure_add(key);
    failure_add(" '");
    failure_add_place(value, length);
    failure_add("'");
    if (r.at < length) {
        failure_add(": byte '");
        failure_add_place(value + r.at, 1);
        failure_add("'");
    }
    return failure_give_up(r.why);
}

// The reasons are the ones the tool gives for a path rewritten in place (install_root.cpp).
refusal check_entry(const char *value, size_t length, kind what)
{
    refusal r =
        check_value(value, length, what == kind::library_dir ? rule::libdir : rule::value);
    if (r.why != nullptr)
        return r;
    bool is_path =
        what == kind::path || what == kind::optional_path || what == kind::library_dir;
    if (is_path && length > 0 && value[0] != '/')
        return {length,
                "is not an absolute path, so it would name another file in each caller's "
                "working directory"};
    if (length == 0 && what == kind::library_dir)
        return {length, "is empty, and --ldflags needs the library's directory"};
    if (length == 0 && what != kind::optional_path)
        return {length, "is empty"};
    return {length, nullptr};
}

bool read_file(const char *path, size_t &length)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failure_start(program_name);
        failure_add(": cannot read the values file '");
        failure_add_place(path, length_of(path));
        failure_add("'");
        return failure_give_up(strerror(errno));
    }
    length = 0;
    for (;;) {
        ssize_t n = read(fd, file_text + length, sizeof file_text - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            failure_start(program_name);
            failure_add(": cannot read the values file '");
            failure_add_place(path, length_of(path));
            failure_add("'");
            return failure_give_up(strerror(err));
        }
        if (n == 0)
            break;
        length += static_cast<size_t>(n);
        if (length == sizeof file_text) {
            close(fd);
            return damaged("it is longer than any values file the build writes");
        }
    }
    close(fd);
    return true;
}

} // namespace

bool load_settings(const char *path, const char *triplet, const char *program)
{
    file_path = path;
    program_name = program;
    size_t length = 0;
    if (!read_file(path, length))
        return false;
    size_t at = 0;
    for (const entry &e : entries) {
        // Comment lines before a value.
        while (at < length && file_text[at] == '#') {
            while (at < length && file_text[at] != '\n')
                ++at;
            ++at;
        }
        size_t key_length = length_of(e.key);
        if (at + key_length + 1 > length || !same_bytes(file_text + at, e.key, key_length) ||
            file_text[at + key_length] != '=') {
            return damaged(e.missing);
        }
        const char *value = file_text + at + key_length + 1;
        size_t end = at + key_length + 1;
        while (end < length && file_text[end] != '\n')
            ++end;
        if (end == length)
            return damaged("its last line has no line end, so it may be cut short");
        auto value_length = static_cast<size_t>(file_text + end - value);
        at = end + 1;
        if (e.what == kind::triplet) {
            if (value_length != length_of(triplet) ||
                !same_bytes(value, triplet, value_length)) {
                failure_start(program_name);
                failure_add(": the values file '");
                failure_add_place(path, length_of(path));
                failure_add("' is for '");
                failure_add_place(value, value_length);
                failure_add("', not for ");
                failure_add(triplet);
                return failure_give_up("it belongs to another architecture");
            }
            continue;
        }
        refusal r = check_entry(value, value_length, e.what);
        if (r.why != nullptr)
            return refused(e.key, value, value_length, r);
        // A run of "/" at the start names one folder, as the tool reports it.
        while (value_length > 1 && value[0] == '/' && value[1] == '/') {
            ++value;
            --value_length;
        }
        copy_bytes(e.to, value, value_length);
        e.to[value_length] = '\0';
    }
    if (at != length)
        return damaged("it has lines after the last value");
    static const char group_words[] = "Cannot obtain information for groupid ";
    static const char user_words[] = "Cannot obtain information for user ";
    join(group_lookup_failure, group_words, sizeof group_words - 1, mailgroup);
    join(user_lookup_failure, user_words, sizeof user_words - 1, mailuser);
    return true;
}

} // namespace tolvane
