// The short host name of a DFS name. It belongs with the host-unsafe character
// table in VASKET.cpp; this definition stands in until that one is merged, and
// goes then.
#include "archive/host_names.h"

namespace vasket {

std::string reduceer_unix_naam(const std::string& bbcnaam)
{
    // The separator in second place is always dropped; a name too short to have
    // one keeps what it has.
    const std::string after = bbcnaam.size() > 2 ? bbcnaam.substr(2) : "";
    if (bbcnaam.empty() || bbcnaam[0] == '$')
        return after;
    return bbcnaam[0] + after;
}

} // namespace vasket
