/*
 * Turns a Windows error code into the system's message, in UTF-8.
 */
#include "platform/windows_api.h"

#include "platform/system_error_text.h"
#include "platform/wide_text.h"

namespace kelvatrix {

std::string SystemErrorText(std::uint32_t code) {
  wchar_t text[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, 512, nullptr);
  std::string result = Utf8(std::wstring_view(text, length));
  // Trailing line breaks and full stops go; with no text left, "system error" and the number stand
  // in.
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
    result.pop_back();
  return result.empty() ? "system error " + std::to_string(code) : result;
}

}  // namespace kelvatrix
