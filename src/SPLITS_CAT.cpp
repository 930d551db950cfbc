/*
 * Refuses -s: hands fail a message and reads no argument.
 */
#include "SPLITS_CAT.h"

#include "host/output.h"

namespace vasket {

void split_cat(int, char*[], int, const std::string&)
{
    fail("-s is not available yet\n");
}

} // namespace vasket
