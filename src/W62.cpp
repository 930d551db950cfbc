#include "W62.h"

#include "host/output.h"

namespace vasket {

int w62dfs(int, char*[], int)
{
    fail("-w62dfs is not available yet\n");
}

} // namespace vasket
