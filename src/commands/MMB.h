// The MMB file as a whole: its table of images, and the commands that move
// images in and out of its slots, lock and remove them, and choose the images
// the drives get at start-up.
#pragma once

#include <string>

namespace vasket {

// -c on an MMB file named without an image number: one line per formatted
// image, then the start-up images of the drives and the count.
void mmb_catalogue(const std::string& mmbfile);

// -mnew mmbfile: a blank MMB file of 511 unformatted images.
void mmb_new(int argc, char* argv[], int options);
// -mput mmbfile N image: a single-sided image into slot N.
void mmb_put(int argc, char* argv[], int options);
// -mget mmbfile N image: image N out as a single-sided image file.
void mmb_get(int argc, char* argv[], int options);
// -mlock and -munlock mmbfile N: image N read-only or read-write.
void mmb_lock(int argc, char* argv[], int options, bool lock);
// -mrm mmbfile N: slot N unformatted.
void mmb_remove(int argc, char* argv[], int options);
// -mdrive mmbfile D N: drive D gets image N at start-up.
void mmb_drive(int argc, char* argv[], int options);
// -mextend mmbfile chunks: the file holds that many chunks of 511 images.
void mmb_extend(int argc, char* argv[], int options);
// -mrestore mmbfile N: a removed image whose bytes still hold a sound catalogue
// is read-write again.
void mmb_restore(int argc, char* argv[], int options);
// -mrecat mmbfile: every formatted image's table title becomes its catalogue's.
void mmb_recat(int argc, char* argv[], int options);

} // namespace vasket
