/*
 * Defines the scroll test's shared state and the first-paint flag.
 */
#include "scroll_state.h"

namespace orvanta {

ScrollStateRecord ScrollState;
bool bFirstPaintPending = true;

}  // namespace orvanta
