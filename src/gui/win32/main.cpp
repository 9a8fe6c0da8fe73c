/*
 * Windows entry point: turns the command line into UTF-8 arguments, leaving out the program's own
 * path, and returns what ProgramEnd makes of the program's run.
 */
#include "gui/win32/windows_api.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/records_worker.h"
#include "gui/win32/win32_program.h"
#include "platform/wide_text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(kelvatrix::Utf8(words[i]));
  LocalFree(words);
  return kelvatrix::ProgramEnd(kelvatrix::RunProgram(arguments));
}
