// SPDX-License-Identifier: BSD-2-Clause
#include "run_tool.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

#include <stdexcept>

#include "layout.h"
#include "settings.h"

namespace {

std::string env_or(const char *name, const char *fallback)
{
    const char *value = getenv(name);
    return value != nullptr ? value : fallback;
}

void check(int rc, const char *what)
{
    if (rc != 0)
        throw std::runtime_error(std::string(what) + ": " + strerror(rc));
}

// The root of the tree that holds the copy of a relocatable tool; empty until made. A
// function's own, since tests may ask for it while other files' globals are constructed.
std::string &copy_root_of_run()
{
    static std::string root;
    return root;
}

// The folder of REST, a path below ROOT such as "/bin/tolvane-config".
std::string folder_of(const std::string &rest) { return rest.substr(0, rest.rfind('/')); }

// Removes FILE, a path below ROOT, and the folders from its own up to ROOT, deepest
// first; a folder that still holds something stays.
void remove_below(const std::string &root, const std::string &file)
{
    unlink((root + file).c_str());
    std::string dir = root + folder_of(file);
    while (dir.size() > root.size()) {
        rmdir(dir.c_str());
        dir.erase(dir.rfind('/'));
    }
}

void remove_copy()
{
    const std::string &copy_root = copy_root_of_run();
    remove_below(copy_root, std::string(tolvane::bindir_from_root) + "/tolvane-config");
    remove_below(copy_root, tolvane::layout::tree_mark);
    rmdir(copy_root.c_str());
}

// Makes the folders of FILE, a path below ROOT, that are not there yet.
void make_folders(const std::string &root, const std::string &file)
{
    std::string rest = folder_of(file);
    for (size_t at = 1; at <= rest.size(); ++at) {
        if (at == rest.size() || rest[at] == '/') {
            std::string dir = root + rest.substr(0, at);
            if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                throw std::runtime_error("mkdir " + dir + ": " + strerror(errno));
        }
    }
}

void copy_file(const std::string &from, const std::string &to)
{
    FILE *in = fopen(from.c_str(), "rb");
    FILE *out = fopen(to.c_str(), "wb");
    bool ok = in != nullptr && out != nullptr;
    char buf[65536];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0)
        ok = fwrite(buf, 1, n, out) == n;
    ok = ok && ferror(in) == 0;
    if (in != nullptr)
        fclose(in);
    if (out != nullptr && fclose(out) != 0)
        ok = false;
    if (!ok || chmod(to.c_str(), 0755) != 0)
        throw std::runtime_error("cannot copy " + from + " to " + to + ": " + strerror(errno));
}

// Copies the relocatable tool into a fresh tree below TMPDIR, at its install folder.
const std::string &relocatable_copy()
{
    std::string &copy_root = copy_root_of_run();
    if (!copy_root.empty())
        return copy_root;
    std::string pattern = env_or("TMPDIR", "/tmp") + "/tolvane_relocatable_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + strerror(errno));
    copy_root = pattern;
    atexit(remove_copy);
    // The tree as an install lays it out: the tool in its folder, and the file that
    // tells it its tree is there.
    std::string tool = std::string(tolvane::bindir_from_root) + "/tolvane-config";
    make_folders(copy_root, tool);
    copy_file(TOOL_PATH, copy_root + tool);
    make_folders(copy_root, tolvane::layout::tree_mark);
    FILE *mark = fopen((copy_root + tolvane::layout::tree_mark).c_str(), "w");
    if (mark == nullptr || fclose(mark) != 0)
        throw std::runtime_error("cannot make " + copy_root + tolvane::layout::tree_mark);
    return copy_root;
}

std::string tool_path()
{
    const char *other = getenv("TOLVANE_TEST_TOOL");
    if (other != nullptr && *other != '\0')
        return other;
    if (tolvane::layout::relocatable)
        return relocatable_copy() + tolvane::bindir_from_root + "/tolvane-config";
    return TOOL_PATH;
}

// posix_spawn takes a path, and the lean environment has no PATH to search.
std::string find_in_path(const std::string &name)
{
    std::string path = env_or("PATH", "/usr/bin:/bin");
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    throw std::runtime_error(name + " is not on PATH");
}

#ifdef __linux__
void write_file(const char *path, const std::string &text)
{
    FILE *f = fopen(path, "w");
    bool ok = f != nullptr && fputs(text.c_str(), f) >= 0;
    if (f != nullptr && fclose(f) != 0)
        ok = false;
    if (!ok)
        throw std::runtime_error(std::string("cannot write ") + path + ": " + strerror(errno));
}

// The test process moves into a mount namespace of its own once, so that what it binds
// over /etc is seen by the tools it starts and by nothing else on the machine. Root can do
// that directly; anyone else needs a user namespace in which they are root.
void enter_private_mount_namespace()
{
    static bool entered = false;
    if (entered)
        return;
    if (unshare(CLONE_NEWNS) != 0) {
        int as_root = errno;
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            throw std::runtime_error(
                std::string("cannot make a private mount namespace for the account files (") +
                strerror(as_root) + ", and with a user namespace: " + strerror(errno) +
                "); run the tests as root, or allow unprivileged user namespaces");
        write_file("/proc/self/setgroups", "deny");
        write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        throw std::runtime_error(std::string("cannot make / private: ") + strerror(errno));
    entered = true;
}

// Puts at /etc/NAME of the private /etc what stands for the real one: the real link as it
// is, which reads the same from here as from the real folder (readlink's answer included,
// the zone of localtime), or a link to the entry below the machine's tree at
// /etc/.machine. Nothing for an entry that the machine lacks.
void link_machine_entry(const std::string &name)
{
    std::string real = "/etc/.machine/etc/" + name;
    std::string to = "/etc/" + name;
    struct stat st;
    if (lstat(real.c_str(), &st) != 0)
        return;
    std::string target = ".machine/etc/" + name;
    if (S_ISLNK(st.st_mode)) {
        char buf[4096];
        ssize_t n = readlink(real.c_str(), buf, sizeof buf);
        if (n < 0 || static_cast<size_t>(n) == sizeof buf)
            throw std::runtime_error("cannot read the link " + real);
        target.assign(buf, static_cast<size_t>(n));
    }
    if (symlink(target.c_str(), to.c_str()) != 0)
        throw std::runtime_error("cannot link " + to + ": " + strerror(errno));
}

// The test program's own /etc, made once: a tmpfs with a link for every entry of the real
// folder, which lies at /etc/.machine/etc below a recursive bind of the machine's whole
// tree, so that a relative link at any depth of it ("../usr/lib/os-release") resolves as
// it does on the machine. The fixture's files are copied into it in place of the links to
// the account files for as long as they are bound, as tests/account_files.sh does for
// the scripts, and for the same reason: useradd and userdel rename a new file over the
// real /etc/passwd, and the kernel then drops every mount on the old file, so that a
// fixture bound over the file itself would silently give way to the machine's accounts.
// Nothing renamed inside the real /etc reaches this one.
void make_private_etc()
{
    static bool made = false;
    if (made)
        return;
    enter_private_mount_namespace();
    // Unbindable, so that the recursive bind of / leaves it out and shows the real /etc
    // in its place.
    if (mount("tolvane-accounts", "/etc", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0 ||
        mount(nullptr, "/etc", nullptr, MS_UNBINDABLE, nullptr) != 0 ||
        mkdir("/etc/.machine", 0755) != 0 ||
        mount("/", "/etc/.machine", nullptr, MS_BIND | MS_REC, nullptr) != 0)
        throw std::runtime_error(std::string("cannot make a private /etc: ") +
                                 strerror(errno));
    DIR *dir = opendir("/etc/.machine/etc");
    if (dir == nullptr)
        throw std::runtime_error(std::string("cannot read /etc: ") + strerror(errno));
    try {
        while (const dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != ".machine")
                link_machine_entry(name);
        }
    } catch (const std::exception &) {
        closedir(dir);
        throw;
    }
    closedir(dir);
    made = true;
}

// The machine's nsswitch.conf with every account database sent to the files alone: a
// second source that it names (a userdb record, a directory service) would answer for an
// account that the fixture lacks. Its other databases stay as they are.
std::string accounts_nsswitch()
{
    std::string text;
    if (FILE *f = fopen("/etc/.machine/etc/nsswitch.conf", "r")) {
        char line[4096];
        while (fgets(line, sizeof line, f) != nullptr) {
            const char *at = line;
            while (*at == ' ' || *at == '\t')
                ++at;
            size_t length = strcspn(at, " \t:");
            const char *colon = at + length + strspn(at + length, " \t");
            bool account = false;
            for (const char *database : {"passwd", "group", "shadow", "gshadow", "initgroups"})
                account = account || (*colon == ':' && length == strlen(database) &&
                                      strncasecmp(at, database, length) == 0);
            if (!account)
                text += line;
        }
        fclose(f);
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + "passwd: files\ngroup: files\nshadow: files\ngshadow: files\n";
}

// Puts TEXT, or the file FROM, in the place of /etc/NAME; a folder FROM as an empty
// folder, which reads as a file that cannot be read.
void replace_in_etc(const std::string &name, const std::string &from, const std::string &text)
{
    std::string to = "/etc/" + name;
    if (unlink(to.c_str()) != 0 && errno == EISDIR)
        rmdir(to.c_str());
    struct stat st;
    bool ok;
    if (from.empty()) {
        write_file(to.c_str(), text);
        ok = chmod(to.c_str(), 0644) == 0;
    } else if (stat(from.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        ok = mkdir(to.c_str(), 0755) == 0;
    else {
        copy_file(from, to);
        ok = chmod(to.c_str(), 0644) == 0;
    }
    if (!ok)
        throw std::runtime_error("cannot put " + from + " at " + to + ": " + strerror(errno));
}

// The machine's entry again in the place of /etc/NAME.
void restore_in_etc(const std::string &name)
{
    std::string to = "/etc/" + name;
    if (unlink(to.c_str()) != 0 && errno == EISDIR)
        rmdir(to.c_str());
    link_machine_entry(name);
}

// What the fixture replaces: the whole account database, and the table that says where
// the C library looks for it.
const char *const account_entries[] = {"passwd", "group", "shadow", "gshadow",
                                       "nsswitch.conf"};

// Puts the fixture's files in the place of the real ones for as long as it lives.
struct bound_accounts {
    bool bound = false;
    explicit bound_accounts(const std::string &accounts)
    {
        if (accounts.empty() || !accounts_from_files())
            return;
        make_private_etc();
        bound = true;
        replace_in_etc("passwd", fixture_dir(accounts) + "/passwd", "");
        replace_in_etc("group", fixture_dir(accounts) + "/group", "");
        replace_in_etc("shadow", "", "");
        replace_in_etc("gshadow", "", "");
        replace_in_etc("nsswitch.conf", "", accounts_nsswitch());
    }
    ~bound_accounts()
    {
        if (!bound)
            return;
        // The real files again, for a later run that asks for the machine's database;
        // a destructor has no way to tell of a failure, and the next binding replaces
        // whatever is left.
        try {
            for (const char *name : account_entries)
                restore_in_etc(name);
        } catch (const std::exception &) {
        }
    }
    bound_accounts(const bound_accounts &) = delete;
    bound_accounts &operator=(const bound_accounts &) = delete;
};
#else
struct bound_accounts {
    explicit bound_accounts(const std::string &accounts)
    {
        if (!accounts.empty() && accounts_from_files())
            throw std::runtime_error("binding account files needs Linux mount namespaces");
    }
};
#endif

// A lean environment keeps the runs independent of the caller's locale and settings;
// only the sanitizer options pass through. ASan must tolerate nss_wrapper being preloaded
// ahead of its own runtime.
std::vector<std::string> environment(const std::string &accounts)
{
    std::vector<std::string> env = {
        "ASAN_OPTIONS=verify_asan_link_order=0:" + env_or("ASAN_OPTIONS", ""),
        "UBSAN_OPTIONS=" + env_or("UBSAN_OPTIONS", "print_stacktrace=1"),
    };
    if (!accounts.empty() && !accounts_from_files()) {
        if (std::string(NSS_WRAPPER_LIBRARY).empty())
            throw std::runtime_error("libnss_wrapper.so was not found when the build was "
                                     "configured; install libnss-wrapper and reconfigure");
        env.push_back("LD_PRELOAD=" NSS_WRAPPER_LIBRARY);
        env.push_back("NSS_WRAPPER_PASSWD=" + fixture_dir(accounts) + "/passwd");
        env.push_back("NSS_WRAPPER_GROUP=" + fixture_dir(accounts) + "/group");
    }
    return env;
}

// TOLVANE_TEST_VALGRIND names valgrind to run every tool process under memcheck; an error
// it finds turns into exit status 99, which no test expects.
// TOLVANE_TEST_EMULATOR runs a tool built for another machine: the emulator's words,
// separated by ";" as in a CMake list (qemu-aarch64;-L;/usr/aarch64-linux-gnu).
std::vector<std::string> wrapper()
{
    std::vector<std::string> words;
    std::string emulator = env_or("TOLVANE_TEST_EMULATOR", "");
    for (size_t start = 0; !emulator.empty() && start <= emulator.size();) {
        size_t end = emulator.find(';', start);
        if (end == std::string::npos)
            end = emulator.size();
        words.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    const char *valgrind = getenv("TOLVANE_TEST_VALGRIND");
    if (valgrind == nullptr || *valgrind == '\0')
        return words;
    return {valgrind, "-q", "--error-exitcode=99", "--leak-check=full",
            "--errors-for-leak-kinds=definite"};
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (std::string &s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Reads both pipes together, so a child that fills one of them never blocks on it. A slow
// reader takes a small piece at a time and pauses, so that the child finds the pipe full.
void drain(int out_fd, int err_fd, run_result &r, bool slow)
{
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {&r.out, &r.err};
    int open_fds = (out_fd >= 0) + 1;
    if (out_fd < 0)
        fds[0].fd = -1;
    char buf[65536];
    while (open_fds > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = read(fds[i].fd, buf, slow ? 4096 : sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
                if (slow)
                    usleep(1000);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
}

} // namespace

bool accounts_from_files() { return env_or("TOLVANE_TEST_ACCOUNTS", "") == "files"; }

std::string fixture_dir(const std::string &accounts)
{
    return std::string(FIXTURE_DIR) + "/" + accounts;
}

run_result run_tool(const std::vector<std::string> &args, const std::string &accounts,
                    stdout_to where)
{
    std::vector<std::string> argv_strings = {tool_path()};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = environment(accounts);
    std::vector<char *> envp = pointers(env_strings);

    int out_pipe[2] = {-1, -1};
    int err_pipe[2];
    bool piped = where == stdout_to::pipe || where == stdout_to::broken ||
                 where == stdout_to::slow_nonblocking;
    if ((piped && pipe2(out_pipe, O_CLOEXEC) != 0) || pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    if (where == stdout_to::broken) {
        close(out_pipe[0]);
        out_pipe[0] = -1;
    }
    // O_NONBLOCK belongs to the pipe's open file, which the child shares.
    if (where == stdout_to::slow_nonblocking &&
        fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK) != 0)
        throw std::runtime_error("fcntl failed");
    switch (where) {
    case stdout_to::pipe:
    case stdout_to::broken:
    case stdout_to::slow_nonblocking:
        check(posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1), "adddup2");
        break;
    case stdout_to::dev_full:
        check(posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0),
              "addopen");
        break;
    case stdout_to::closed:
        check(posix_spawn_file_actions_addclose(&actions, 1), "addclose");
        break;
    }
    check(posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2), "adddup2");

    // Whatever the test runner does with SIGPIPE, the tool starts with the default, as
    // it does under a shell.
    posix_spawnattr_t attr;
    check(posix_spawnattr_init(&attr), "posix_spawnattr_init");
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    check(posix_spawnattr_setsigdefault(&attr, &defaults), "setsigdefault");
    check(posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF), "setflags");

    std::vector<std::string> wrapped = wrapper();
    if (!wrapped.empty() && wrapped[0].find('/') == std::string::npos)
        wrapped[0] = find_in_path(wrapped[0]);
    wrapped.insert(wrapped.end(), argv_strings.begin(), argv_strings.end());
    std::vector<char *> argv = pointers(wrapped);

    bound_accounts bound(accounts);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (out_pipe[1] >= 0)
        close(out_pipe[1]);
    close(err_pipe[1]);
    check(rc, "posix_spawn");

    run_result r;
    drain(out_pipe[0], err_pipe[0], r, where == stdout_to::slow_nonblocking);
    int wstatus;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waitpid failed");
    }
    if (WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        r.signal = WTERMSIG(wstatus);
    return r;
}

std::string reported(const char *value, bool in_root)
{
    const char *other = getenv("TOLVANE_TEST_TOOL");
    bool copied = other == nullptr || *other == '\0';
    if (tolvane::layout::relocatable && in_root && copied)
        return relocatable_copy() + value;
    return value;
}
