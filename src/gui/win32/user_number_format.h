#pragma once
// How the user's locale writes numbers, as Windows' regional settings give it.

#include "platform/number_format.h"

namespace kelvatrix {

NumberFormat UserNumberFormat();

}  // namespace kelvatrix
