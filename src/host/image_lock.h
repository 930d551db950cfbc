// Opening an image file for a command. Every command that reads or changes an
// image, a side of one or an MMB file opens it here, so that runs of the tool
// on one file at the same time take turns and never lose each other's changes;
// and the lock on a folder with which runs writing archive and info files into
// it take turns.
#pragma once

#include <string>

#include "host/byte_file.h"

namespace vasket {

// What a run does with the file while it holds it open.
enum class image_access {
    read,   // reads only: a shared lock, held beside other readers
    change, // writes into it, replaces it by a rename, or deletes it: an exclusive lock
};

// The file under `name`, opened in mode `m` (read or read_write: an image is
// never made here) and holding the lock `access` asks for (flock, on the whole
// file: both sides of a .dsd, every image and the table of an MMB file) until it
// is closed. A lock held by another run is waited for, without a message. Once
// the lock is held, the file under the name must still be the one opened (the
// same device and inode): when another run has replaced it meanwhile (renamed a
// new file onto the name), the name is opened again and the wait starts over;
// when it has removed it, the result is a closed file, as for a name that was
// never there (errno ENOENT). A file system that gives no locks (ENOLCK,
// EOPNOTSUPP) has the file used without one. A closed result otherwise means
// the name could not be opened, as for byte_file.
//
// A run that replaces or removes a file holds it from here until the rename or
// removal is done, so that a run waiting for the old file sees it gone.
//
// A run that holds a file for a change waits for no other lock (the other files
// it reads, archive files or the image -mput copies, are opened without one),
// and a run waits for a change's lock only while it holds none, so that runs
// never wait for each other in a circle. Nor does a run open a file it holds a
// second time through here: the second lock would wait for the first.
byte_file open_image(const std::string& name, byte_file::mode m, image_access access);

// The folder that holds the host file `name` (the part before its last "/", or
// the current directory), locked exclusively (flock) while this lives, and
// waited for while another run holds it. A run that writes an archive file and
// its info file (or its line of __CATALOG__), or an info file alone, holds it
// from the test of the name to the last of them, so that runs writing the same
// names into one folder take turns: none writes one half of a pair over
// another's, nor finds a file it was to move aside gone. No lock is waited
// for while it is held (the image being extracted is locked before), so runs
// never wait for each other in a circle. A folder that cannot be opened or
// locked is used without.
class folder_lock {
public:
    explicit folder_lock(const std::string& name);
    folder_lock(const folder_lock&) = delete;
    folder_lock& operator=(const folder_lock&) = delete;
    ~folder_lock();

private:
    int fd_ = -1;
};

} // namespace vasket
