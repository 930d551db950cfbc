/*
 * Runs the binary in a child process and gathers its exit status and output. run_vasket only fills
 * in a run_options and hands over to run_vasket_with, which does the work: it stores the input in
 * a file, forks, redirects the child's streams to files, and reads those files back after the
 * child's end. The capture files lie beside the working directory, so they do not show up among
 * the files a test looks at.
 */
#include "support/run_vasket.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {
// A file that cannot be opened reads as "", unlike in golden, which throws.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

std::string vasket_binary()
{
    return VASKET_BINARY;
}

outcome run_vasket(const scratch_dir& dir, const std::vector<std::string>& args, const std::string& input,
                   const std::string& subdir)
{
    run_options options;
    options.input = input;
    options.subdir = subdir;
    return run_vasket_with(dir, args, options);
}

std::string golden(const std::string& name)
{
    const std::string path = std::string(VASKET_GOLDEN_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("no golden file " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>

outcome run_vasket_with(const scratch_dir& dir, const std::vector<std::string>& args, const run_options& options)
{
    const std::string in_path = dir.outside("stdin");
    const std::string out_path = options.stdout_path.empty() ? dir.outside("stdout") : options.stdout_path;
    const std::string err_path = dir.outside("stderr");
    {
        std::ofstream in(in_path, std::ios::binary | std::ios::trunc);
        in << options.input;
    }
    std::vector<std::string> argv_store;
    argv_store.push_back(VASKET_BINARY);
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    // Pointers into argv_store, taken once it is full: a later push_back could move the strings.
    std::vector<char*> argv;
    for (auto& a : argv_store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string cwd = options.subdir.empty() ? dir.path() : dir.at(options.subdir);
    const bool drop = options.unprivileged && geteuid() == 0;
    std::string binary = VASKET_BINARY;
    if (drop) {
        // nobody may enter the scratch folders, but write in them only where a test allows it;
        // the binary is copied beside them, since the build folder may be out of nobody's reach.
        chmod(dir.outside("").c_str(), 0755);
        chmod(dir.path().c_str(), 0755);
        binary = dir.outside("vasket");
        std::filesystem::copy_file(VASKET_BINARY, binary, std::filesystem::copy_options::overwrite_existing);
        chmod(binary.c_str(), 0755);
    }

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The files are opened while the child still has its rights and its old directory, so a
    // relative stdout_path counts from the caller's directory.
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Closed last, so that no file opened here takes the place of the closed stream.
        if (options.no_stdin)
            close(0);
        if (options.no_stdout)
            close(1);
        if (options.file_size_limit >= 0) {
            // An ignored signal stays ignored across execv, so the binary sees a failing write
            // instead of being killed.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // Groups go first: after setuid the process may no longer change them.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        execv(binary.c_str(), argv.data());
        // Reached only when execv failed; _exit leaves the parent's copied stream buffers
        // unwritten.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    outcome r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // A file named by the test is not read back: /dev/full, for one, yields zero bytes without
    // end.
    if (options.stdout_path.empty())
        r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}

// Works on its own copy of args; only a whole word equal to IMAGE is replaced.
std::vector<std::string> with_image(std::vector<std::string> args, const std::string& image)
{
    for (std::string& a : args)
        if (a == "IMAGE")
            a = image;
    return args;
}
