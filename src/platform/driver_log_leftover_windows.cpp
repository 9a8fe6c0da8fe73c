#include "platform/connection_string.h"

namespace kelvatrix {

// Windows' psqlodbc is installed with its logs off.
void RemoveDriverLogLeftover() {}

}  // namespace kelvatrix
