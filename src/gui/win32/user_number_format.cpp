/*
 * Reads the user's thousands and decimal separators from the locale, using comma and point when
 * the locale gives an empty text or the call fails.
 */
#include "gui/win32/user_number_format.h"

#include "platform/wide_text.h"
#include "gui/win32/windows_api.h"

namespace kelvatrix {
namespace {

std::string LocaleText(LCTYPE what, const char* fallback) {
  wchar_t text[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, 8) <= 1) return fallback;
  return Utf8(text);
}

}  // namespace

NumberFormat UserNumberFormat() { return {LocaleText(LOCALE_STHOUSAND, ","), LocaleText(LOCALE_SDECIMAL, ".")}; }

}  // namespace kelvatrix
