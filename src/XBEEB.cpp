/*
 * Refuses -x: hands fail a message and reads no argument.
 */
#include "XBEEB.h"

#include "host/output.h"

namespace vasket {

void xbeeb(int, char*[], int)
{
    fail("-x is not available yet\n");
}

} // namespace vasket
