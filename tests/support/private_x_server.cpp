/*
 * Starts Xvfb with plain POSIX calls, learns its display number through a pipe, and can point this
 * process's Qt at it. The constructor passes the pipe's write end to Xvfb as -displayfd. It then
 * reads digits from the read end until a newline, end of file or 20 s, and builds display_ from
 * them. pid_ stays -1 unless the spawn succeeds, so the destructor signals only a child that was
 * started. use_for_qt only sets environment variables, so it has to run before the Qt application
 * object reads them.
 */
#include "support/private_x_server.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// An unset PATH falls back to /usr/bin:/bin. An empty entry makes the test "/" followed by the
// program name.
bool on_path(const char *program)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

}  // namespace

PrivateXServer::PrivateXServer(const std::string &size)
{
    if (!on_path("Xvfb")) {
        missing_ = true;
        error_ = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe";
        return;
    }
    // The server picks a free display number and writes it to the pipe once it
    // accepts connections.
    const std::string fd_text = std::to_string(fds[1]);
    const std::string screen = size + "x24";
    const char *argv[] = {"Xvfb",         "-displayfd", fd_text.c_str(), "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp",           "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, which it inherits because pipe() sets no close-on-exec.
    // Its stderr goes to /dev/null.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so read() returns 0 once Xvfb exits or closes
    // its own copy. The loop then ends instead of waiting out the deadline.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        pid_ = -1;
        error_ = std::string("Xvfb did not start: ") + std::strerror(spawned);
        return;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // The 100 ms poll timeout brings the loop back to check the deadline.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        const ssize_t n = read(fds[0], &c, 1);
        // Bytes are read one at a time until a newline or end of file. For example, "12\n" gives
        // number "12" and display ":12".
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb named no display";
        return;
    }
    display_ = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    // waitpid blocks until Xvfb has exited after SIGTERM and reaps it.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

void PrivateXServer::use_for_qt() const
{
    // Existing values are overwritten, and WAYLAND_DISPLAY is removed from the environment.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
}
