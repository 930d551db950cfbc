#include "basic/keywords.h"

namespace vasket::basic {

namespace {
// For each token byte, the first row of the table with that token; -1 for none.
constexpr std::array<int, 256> row_of_token = [] {
    std::array<int, 256> rows{};
    rows.fill(-1);
    for (std::size_t n = keywords.size(); n-- > 0;)
        rows[keywords[n].token] = static_cast<int>(n);
    return rows;
}();
} // namespace

std::string_view keyword_of(std::uint8_t token)
{
    const int row = row_of_token[token];
    return row < 0 ? std::string_view{} : keywords[static_cast<std::size_t>(row)].word;
}

} // namespace vasket::basic
