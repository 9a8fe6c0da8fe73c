/*
 * Reads the user's locale for the thousands and decimal separators, using comma and point when it
 * gives nothing, and writes the current local time as the short date and the time without seconds,
 * joined by a space.
 */
#include "gui/win32/user_formats.h"

#include "platform/wide_text.h"
#include "gui/win32/windows_api.h"

namespace kelvatrix {
namespace {

std::string LocaleText(LCTYPE what, const char* fallback) {
  wchar_t text[8] = {};
  // GetLocaleInfoEx returns the characters written, NUL included, or 0 on failure, so 1 or less
  // means nothing usable and the fallback is returned.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, text, 8) <= 1) return fallback;
  return Utf8(text);
}

}  // namespace

NumberFormat UserNumberFormat() { return {LocaleText(LOCALE_STHOUSAND, ","), LocaleText(LOCALE_SDECIMAL, ".")}; }

std::string UserNowText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t date[64] = {};
  wchar_t time[64] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 64);
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &now, nullptr, time, 64);
  return Utf8(date) + " " + Utf8(time);
}

}  // namespace kelvatrix
