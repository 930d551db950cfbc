#include "host/image_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// True when `name` still names the open file. A look that fails otherwise than
// at a name that is gone ends the run as a failed read: taken for a file
// replaced, it would be opened again and again.
bool still_named(byte_file& file, const std::string& name)
{
    struct stat held {}, named {};
    if (fstat(fileno(file.get_stream()), &held) != 0)
        throw read_failure{name};
    if (stat(name.c_str(), &named) != 0) {
        if (errno == EIO)
            throw read_failure{name};
        return false;
    }
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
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

folder_lock::folder_lock(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

folder_lock::~folder_lock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace vasket
