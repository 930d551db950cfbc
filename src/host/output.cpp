/*
 * Formats messages, writes them to standard output or another stream, and ends the run by
 * throwing. say, say_to and fail meet in write_formatted, which masks control characters when the
 * target is standard output on a terminal; show_line applies a stricter rule of its own. The mark
 * that some file failed and the text that fail prints first are shared by the whole run.
 */
#include "host/output.h"

#include <cerrno>
#include <cstdarg>
#include <string>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace vasket {

namespace {
bool file_failed = false;
std::string failure_context;

bool stdout_is_terminal()
{
    static const bool terminal = isatty(STDOUT_FILENO) != 0;
    return terminal;
}

std::string vformatted(const char* format, va_list args)
{
    // The first vsnprintf uses up its argument list, so it measures with a copy and leaves args
    // for the second. For "ab" it returns 2; a third byte is set aside for the closing zero and
    // then dropped.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

void write_formatted(std::FILE* out, const char* format, va_list args)
{
    if (out != stdout || !stdout_is_terminal()) {
        std::vfprintf(out, format, args);
        return;
    }
    std::string text = vformatted(format, args);
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Tabs and carriage returns are masked too; bytes from 0x80 on pass, so UTF-8 text stays
        // whole.
        if ((u < 0x20 && c != '\n') || u == 0x7F)
            c = '?';
    }
    std::fwrite(text.data(), 1, text.size(), out);
}
} // namespace

std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}

void note_failed_file()
{
    file_failed = true;
}

bool some_file_failed()
{
    return file_failed;
}

void end_run(int status)
{
    throw end_of_run{status};
}

void end_with_usage()
{
    throw wrong_arguments{{1}};
}

void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_formatted(stdout, format, args);
    va_end(args);
}

void show_line(std::string_view line)
{
    std::string shown(line);
    if (stdout_is_terminal())
        for (char& c : shown) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
                c = '?';
        }
    shown += '\n';
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

void say_to(std::FILE* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_formatted(out, format, args);
    va_end(args);
}

void set_failure_context(std::string text)
{
    failure_context = std::move(text);
}

void fail(const char* format, ...)
{
    // Passed as an argument, so that a percent sign in the context is not read as a format.
    say("%s", failure_context.c_str());
    va_list args;
    va_start(args, format);
    write_formatted(stdout, format, args);
    va_end(args);
    end_run(1);
}

bool flush_stdout()
{
    // An earlier failed write leaves the error flag set even when this flush has nothing left to
    // do.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void hold_closed_standard_streams()
{
    // The order matters: open takes the lowest free descriptor, and those below fd are already in
    // use.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", O_RDONLY); // the lowest free descriptor: this one
    }
}

} // namespace vasket
