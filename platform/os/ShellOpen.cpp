#include "platform/os/ShellOpen.h"

#include "platform/os/Paths.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform::os {

namespace {

std::string& Opener() {
    static std::string program = "xdg-open";
    return program;
}

std::vector<pid_t>& RunningOpeners() {
    static std::vector<pid_t> children;
    return children;
}

} // namespace

void SetShellOpener(std::string program) {
    Opener() = program.empty() ? "xdg-open" : std::move(program);
}

std::size_t ReapShellChildren(bool wait) {
    std::vector<pid_t>& children = RunningOpeners();
    std::erase_if(children, [wait](pid_t pid) {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        // ECHILD: someone else reaped it (a host that ignores SIGCHLD, say); it is gone all the same.
        return result != 0;
    });
    return children.size();
}

int32_t ShellExecute(const std::string& file, const std::string& workingFolder) {
    ReapShellChildren();
    if (file.empty()) {
        return seErrFileNotFound;
    }
    std::string path = file;
    if (path.front() != '/') {
        path = workingFolder.empty() ? "./" + path : JoinPath(workingFolder, path);
        if (path.front() != '/' && !path.starts_with("./")) {
            path.insert(0, "./");
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return seErrFileNotFound;
    }
    std::string program = Opener();
    std::vector<char*> argv = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return seErrNoAssoc;
    }
    RunningOpeners().push_back(pid);
    return seOpenStarted;
}

} // namespace platform::os
