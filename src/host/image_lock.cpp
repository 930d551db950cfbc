#include "host/image_lock.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>

namespace vasket {

namespace {
// Waits for the lock; false when the file system gives none.
bool take_lock(byte_file& file, image_access access)
{
    const int how = access == image_access::change ? LOCK_EX : LOCK_SH;
    const int fd = fileno(file.get_stream());
    while (flock(fd, how) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// True when `name` still names the open file.
bool still_named(byte_file& file, const std::string& name)
{
    struct stat held {}, named {};
    return fstat(fileno(file.get_stream()), &held) == 0 && stat(name.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
} // namespace

byte_file open_image(const std::string& name, byte_file::mode m, image_access access)
{
    for (;;) {
        byte_file file(name, m);
        if (!file || !take_lock(file, access) || still_named(file, name))
            return file;
        // Replaced or removed while this run waited: what stands under the name now.
    }
}

} // namespace vasket
