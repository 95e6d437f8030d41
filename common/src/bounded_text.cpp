#include "common/bounded_text.h"

#include <cstring>

namespace common {

bool CopyToField(char* field, std::size_t capacity, std::string_view text, IfTooLong ifTooLong,
                 std::string_view suffix) {
    if (field == nullptr || capacity == 0) return false;
    const bool fits = text.size() < capacity && suffix.size() < capacity - text.size();
    if (!fits && ifTooLong == IfTooLong::LeaveUntouched) return false;
    if (!fits && ifTooLong == IfTooLong::Empty) {
        field[0] = '\0';
        return false;
    }
    const std::size_t room = capacity - 1;
    const std::size_t fromText = text.size() < room ? text.size() : room;
    const std::size_t fromSuffix = suffix.size() < room - fromText ? suffix.size() : room - fromText;
    if (fromText != 0) std::memmove(field, text.data(), fromText);
    if (fromSuffix != 0) std::memmove(field + fromText, suffix.data(), fromSuffix);
    field[fromText + fromSuffix] = '\0';
    return fits;
}

}  // namespace common
