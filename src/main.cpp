#include <csignal>
#include <cstdio>

#include "front_end.h"
#include "host/byte_file.h"
#include "host/output.h"

int main(int argc, char* argv[])
{
    vasket::hold_closed_standard_streams();
    // A write past a file-size limit then fails like a full disc, and is reported,
    // instead of killing the process half way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    int status;
    try {
        status = vasket::vasket_main(argc, argv);
    } catch (const vasket::end_of_run& end) {
        status = end.status;
    } catch (const vasket::read_failure& failure) {
        vasket::say("File %s cannot be read\n", failure.file.c_str());
        status = 1;
    }
    if (status == 0 && vasket::some_file_failed())
        status = 1;
    if (!vasket::flush_stdout()) {
        std::fputs("vasket: standard output could not be written\n", stderr);
        return 1;
    }
    return status;
}
