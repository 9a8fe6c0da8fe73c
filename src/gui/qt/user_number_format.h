#pragma once
// How the user's locale writes numbers, as Qt reads it.

#include "platform/number_format.h"

namespace kelvatrix {

NumberFormat UserNumberFormat();

}  // namespace kelvatrix
