#pragma once
// The counts of Lumbrix.dat that size a table or bound a loop, and the most
// each is taken as. A larger count is lowered to the limit, never refused:
// the limits lie far beyond what a real configuration file holds, so they
// only ever stop a count that would keep the program busy for hours.
#include <cstdint>

namespace lumbrix {

// "NumOfFoldItem": program items of the group (the rows of the item tables).
inline constexpr std::int32_t kMaxItems = 50;

// "Del_RegNum": clean-up rules, Del_Registry_0 .. Del_Registry_999. Each rule
// reads its section from the file again and may walk a key's subkeys.
inline constexpr std::int32_t kMaxRules = 1000;

// "Del_ItemNum": value names Del_Item0 .. Del_Item999 of one rule, read from
// the file again for every key the rule acts on.
inline constexpr std::int32_t kMaxValuesPerRule = 1000;

}  // namespace lumbrix
