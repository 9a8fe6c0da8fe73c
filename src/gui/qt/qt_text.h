#pragma once
// Text crossing into Qt: the program's UTF-8 as a QString.

#include <QString>

#include <string_view>

namespace kelvatrix {

inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace kelvatrix
