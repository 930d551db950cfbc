/*
 * Runs the binary under forkpty, which makes the terminal its standard error too, so `out` gathers
 * both streams and `err` stays empty.
 */
#include "support/terminal_run.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

outcome run_vasket_on_terminal(const scratch_dir& dir, const std::vector<std::string>& args)
{
    const std::string bin = vasket_binary();
    std::vector<char*> argv{const_cast<char*>(bin.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    outcome r;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return r;
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0)
            _exit(126);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    char buf[512];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        // On Linux the master gives EIO, not 0, once the child's side closes: the normal end.
        if (n <= 0)
            break;
        r.out.append(buf, static_cast<std::size_t>(n));
    }
    // Waiting before the drain could hang on a child blocked by a full terminal buffer.
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(master);
    // A child killed by SIGKILL (9) gives 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}
