// -w62dfs: a Watford 62-file image into two DFS images.
#pragma once

#include <string>

namespace vasket {

// -w62dfs w62image: base.w1 (the image renamed) and base.w2 (its second catalogue).
int w62dfs(int argc, char* argv[], int options);

// The work of -w62dfs on the image `image`; the outputs are named from its base name.
void split_w62_image(const std::string& image);

} // namespace vasket
