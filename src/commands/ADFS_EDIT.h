// The image commands on an ADFS disc: -new, -a, -d, -cdir, -min, -title,
// -opt, -lock, -unlock and -ren. Each change is one step of whole-block writes
// through the side view, in the order that keeps the map and the directories
// in agreement at every moment.
#pragma once

#include <string>
#include <vector>

#include "host/byte_file.h"
#include "host/image_side.h"

namespace vasket {

// The image commands of the front end on an ADFS image: -a (making the image
// when there is none), -min, and the DFS size changes, refused. `image` is the
// image as the front end opened it, holding the lock for a change (closed when
// there is none); the command keeps it open to its end.
enum class adfs_change_command { add, compact, resize };
void change_adfs_image(const image_name& name, byte_file& image, adfs_change_command command, int argc, char* argv[],
                       int options, bool remove_file, bool use_infofiles);

// -new: an empty disc of the size the name's ending gives, replacing any file
// of that name only once it is complete (with `only_if_free`, only when no
// other run put a file under the name meanwhile; the result then says whether
// it was made).
bool adfs_new(const std::string& disk, bool only_if_free = false);

// -d: the files (and empty directories named exactly) of the list.
void adfs_delete(const image_name& name, const std::vector<std::string>& list);

// -cdir IMAGE NAME...: new directories; on a DFS image a one-line refusal.
void make_directories(int argc, char* argv[], int options);

void adfs_title(const image_name& name, const std::string& title);
void adfs_boot_option(const image_name& name, int bootoption);
void adfs_lock(const image_name& name, const std::vector<std::string>& list, bool locked);
void adfs_rename(const image_name& name, const std::string& from, const std::string& to);

} // namespace vasket
