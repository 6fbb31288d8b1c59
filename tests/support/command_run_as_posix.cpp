// A command run as another user, in a child process: POSIX's users and fork.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "commands/commands.h"
#include "support/command_run.h"

namespace test {

Ran run_command_as(unsigned user, const std::vector<std::string>& arguments,
                   const std::string& input) {
    // Its standard input is opened by the parent, which may reach the temporary folder.
    const TempDir dir;
    dir.make_file("input", input);
    std::FILE* in = std::fopen(dir.inside("input").c_str(), "rb");
    if (in == nullptr) return {-1, "", "the test's standard input could not be opened"};
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {-1, "", "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::close(err[0]);
        if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(99);
        commands::CommandIo io;
        io.input = in;
        const int status = commands::run_command(arguments, io);
        // Both texts are far below a pipe's buffer.
        if (::write(out[1], io.out.data(), io.out.size()) < 0 ||
            ::write(err[1], io.err.data(), io.err.size()) < 0) {
            ::_exit(97);
        }
        ::_exit(status);
    }
    std::fclose(in);
    ::close(out[1]);
    ::close(err[1]);
    Ran ran{-1, "", ""};
    for (auto [fd, text] : {std::pair{out[0], &ran.out}, {err[0], &ran.err}}) {
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text->append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        ran.status = WEXITSTATUS(status);
    }
    return ran;
}

}  // namespace test
