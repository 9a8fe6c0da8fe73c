#pragma once
// Windows' headers, for every file of the program that calls Windows. Text crosses to
// Windows only through the wide (W) functions, converted from UTF-8 at the call
// (platform/wide_text.h): an ANSI (A) function would read the program's UTF-8 names in
// the system's code page ("Prüfung" becomes "PrÃ¼fung"). So the ANSI names are refused
// here, and a new call of one does not compile. The HID device paths, ASCII by nature,
// are opened with CreateFileA by the HID backend alone (KELVATRIX_OPENS_HID_DEVICE_PATHS).

#include <windows.h>

// The controls' message macros send through the wide function.
#undef SNDMSG
#define SNDMSG ::SendMessageW
#include <commctrl.h>
#include <commdlg.h>
#include <odbcinst.h>
#include <winspool.h>

#ifndef KELVATRIX_OPENS_HID_DEVICE_PATHS
#pragma GCC poison CreateFileA
#endif
#pragma GCC poison GetFileAttributesA GetFileAttributesExA SetFileAttributesA GetFullPathNameA
#pragma GCC poison GetTempFileNameA GetTempPathA MoveFileA MoveFileExA DeleteFileA CopyFileA
#pragma GCC poison CreateDirectoryA RemoveDirectoryA FindFirstFileA FindNextFileA
#pragma GCC poison GetCurrentDirectoryA SetCurrentDirectoryA GetSystemDirectoryA GetWindowsDirectoryA
#pragma GCC poison GetModuleFileNameA GetModuleHandleA LoadLibraryA LoadLibraryExA FormatMessageA
#pragma GCC poison CreateMutexA OpenMutexA CreateEventA CreateProcessA GetEnvironmentVariableA
#pragma GCC poison SetEnvironmentVariableA OutputDebugStringA GetLocaleInfoA
#pragma GCC poison RegCreateKeyExA RegOpenKeyExA RegSetValueExA RegQueryValueExA RegDeleteKeyA
#pragma GCC poison RegDeleteValueA RegDeleteTreeA RegEnumKeyExA RegEnumValueA
#pragma GCC poison RegisterClassA RegisterClassExA CreateWindowExA DefWindowProcA CallWindowProcA
#pragma GCC poison GetMessageA PeekMessageA DispatchMessageA PostMessageA SendMessageA MessageBoxA
#pragma GCC poison SetWindowTextA GetWindowTextA LoadCursorA LoadIconA CreateFontA CreateFontIndirectA
#pragma GCC poison DrawTextA TextOutA ExtTextOutA GetTextExtentPoint32A GetTextMetricsA CreateDCA StartDocA
#pragma GCC poison GetSaveFileNameA GetOpenFileNameA PrintDlgA PrintDlgExA DocumentPropertiesA
#pragma GCC poison GetDefaultPrinterA OpenPrinterA ShellExecuteA

// Macros that name Windows' functions by their plain names would rename the program's
// methods of those names (Dialogs::MessageBox, Canvas::DrawText) to the ANSI ones.
#undef MessageBox
#undef DrawText
// The installer's plain name takes ANSI text; SQLConfigDataSourceW is the one to call.
#undef SQLConfigDataSource
