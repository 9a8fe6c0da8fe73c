#pragma once
// How the user's locale writes numbers, and dates with their times, as Qt reads it.

#include <string>

#include "platform/number_format.h"

namespace kelvatrix {

NumberFormat UserNumberFormat();
// Now, as the user writes a date and time: the one form of every "printed ..." line.
std::string UserNowText();

}  // namespace kelvatrix
