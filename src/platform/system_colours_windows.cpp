/*
 * Splits the desktop's system colour into red, green and blue.
 */
#include "platform/system_colours.h"

#include "platform/windows_api.h"

namespace kelvatrix {

Rgb DesktopColour() {
  const COLORREF colour = GetSysColor(COLOR_BACKGROUND);
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

}  // namespace kelvatrix
