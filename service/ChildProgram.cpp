#include "service/ChildProgram.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ChildProgram {

std::string Find(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        std::string candidate = folder + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

namespace {

// A user namespace that maps the caller's own ids, so that the new network namespace needs no
// privilege; the namespace has only a loopback interface, and it is down.
bool EnterPrivateNetwork() {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    auto write = [](const char* file, const std::string& text) {
        int fd = open(file, O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        return ok;
    };
    write("/proc/self/setgroups", "deny");
    return write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") &&
           write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
}

} // namespace

bool Run(const std::vector<std::string>& argv, const std::string& folder, bool isolate, std::string& error,
         std::string* output) {
    if (argv.empty()) return error = "nothing to run", false;
    int err[2], out[2];
    if (pipe2(err, O_CLOEXEC) != 0) return error = "no pipe", false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(err[0]);
        close(err[1]);
        return error = "no pipe", false;
    }
    // Prepared before the fork: the child only calls what is safe after it.
    // One thread each: the task's parallelism is its own (pages at once up to the converter
    // slots); a converter's default of a thread per core fights every other task for the cores.
    std::vector<std::string> environment = {"HOME=" + folder, "TMPDIR=" + folder, "LANG=C.UTF-8",
                                            "PATH=/usr/local/bin:/usr/bin:/bin", "OMP_THREAD_LIMIT=1"};
    std::vector<char*> args, env;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (const auto& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(err[1], 2);
        dup2(out[1], 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (isolate && !EnterPrivateNetwork()) {
            static const char kRefused[] = "the converter could not be cut off from the network on this machine\n";
            (void)!write(2, kRefused, sizeof kRefused - 1);
            _exit(125);
        }
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    close(err[1]);
    close(out[1]);
    if (child < 0) {
        close(err[0]);
        close(out[0]);
        return error = "the converter could not start", false;
    }
    std::string text, printed;
    struct pollfd fds[2] = {{err[0], POLLIN, 0}, {out[0], POLLIN, 0}};
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        for (auto& fd : fds) {
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = read(fd.fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
            } else if (&fd == &fds[0]) {
                text.append(buffer, got);
                if (text.size() > 2048) text.erase(0, text.size() - 2048);
            } else if (printed.size() < 65536) {
                printed.append(buffer, got);
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    if (output) *output = printed;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    error = !text.empty() ? text
            : WIFSIGNALED(status) ? "the converter stopped (out of memory, or the file is damaged)"
                                  : "the converter failed";
    return false;
}

} // namespace ChildProgram
