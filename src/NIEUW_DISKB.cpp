#include "NIEUW_DISKB.h"

#include "host/output.h"

namespace vasket {

void new_diskim(const std::string&, unsigned)
{
    fail("-new is not available yet\n");
}

} // namespace vasket
