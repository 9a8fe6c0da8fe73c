/*
 * Runs the Windows build from its command line. It first connects the standard streams to the
 * starting terminal. It then either prints the usage, runs a records command with no window, or
 * builds the main window and runs its message loop, or a batch in its place. Dialogs are the
 * scripted ones in batch mode and the on-screen ones otherwise, and handler errors are reported
 * through whichever is chosen. The exit status is 2 for a bad command line or a failed load, 0 for
 * help, 1 when the startup is refused, and otherwise what the records command, the batch or the
 * loop returns.
 */
#include "gui/win32/win32_program.h"

#include "gui/win32/user_formats.h"
#include "gui/win32/windows_api.h"


#include <cstdio>
#include <iostream>
#include <optional>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/meter_source.h"
#include "app/records_commands.h"
#include "gui/win32/handler_errors.h"
#include "gui/win32/win32_dialogs.h"
#include "gui/win32/win32_main_window.h"
#include "gui/win32/win32_message_loop.h"
#include "gui/win32/win32_print_jobs.h"
#include "platform/application_title.h"
#include "platform/scripted_dialogs.h"
#include "platform/user_settings.h"
#include "platform/user_settings.h"

namespace kelvatrix {
namespace {

// A program for the window subsystem has no console of its own: started from a terminal,
// it writes its lines to the terminal's console, unless they are redirected already.
void UseParentConsole() {
  // FILE_TYPE_UNKNOWN means the stream has no usable handle. A redirect to a file or pipe gives a
  // known type and is kept.
  const bool outKept = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN;
  const bool errKept = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN;
  if (outKept && errKept) return;
  // Started without a parent console, from the desktop for example, the streams stay as they are.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // The lines are UTF-8 ("30 °C", an asset's tag in any script): the console is told so.
  SetConsoleOutputCP(CP_UTF8);
  // clear() resets the stream's error state left by writes that failed before the console was
  // attached.
  if (!outKept && freopen("CONOUT$", "w", stdout)) std::cout.clear();
  if (!errKept && freopen("CONOUT$", "w", stderr)) std::cerr.clear();
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  UseParentConsole();
  const CommandLineResult parsed = ParseCommandLine(arguments);
  const std::string title = ApplicationTitle(ExecutablePath());
  if (!parsed.options) {
    // A bad command line prints its error and the usage to stderr and returns 2.
    std::cerr << title << ": " << parsed.error << "\n" << UsageText(title) << std::flush;
    return 2;
  }
  const CommandLine& options = *parsed.options;
  if (options.help) {
    std::cout << UsageText(title) << std::flush;
    return 0;
  }

  // The list view, progress and standard control classes are registered before any window uses
  // them.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  Win32Dialogs screenDialogs;
  ScriptedDialogs batchDialogs([](const std::string& line) { std::cerr << line << std::endl; });
  // The error reporter captures this reference. Both dialog objects live until RunProgram returns.
  Dialogs& dialogs = options.batch ? static_cast<Dialogs&>(batchDialogs) : screenDialogs;
  SetHandlerErrorReporter([&](const char* message) { ShowStandardError(dialogs, title, message); });

  // Records commands run without any window: they print to a metafile when printTo is given, else
  // to the printer with no owner window.
  if (options.recordsCommand != CommandLine::RecordsCommand::None) {
    const std::unique_ptr<PrintJobs> jobs =
        options.printTo.empty() ? MakePrinterJobs(nullptr, false) : MakeMetafileJobs(options.printTo);
    const int status = RunRecordsCommand(options, UserSettingsFile(),
                                         {std::cout, std::cerr, jobs.get(), UserNowText(), title});
    std::cout.flush();
    std::cerr.flush();
    return status;
  }

  std::optional<MeterRun> run;
  // A failed load ends the program with status 2 before any window exists.
  if (!LoadSimulatedRun(options, title, screenDialogs, run)) return 2;
  MeterSource meters(std::move(run));
  Win32MessageLoop loop;

  Win32MainWindow window(StartupSettingsOf(options, title, DefaultDataSourceSettings(), UserSettingsFile()), dialogs,
                         loop,
                         meters.Backend());
  MainWindow& logic = window.Logic();
  TakeRecordOptions(options, logic);
  // The dialogs get their owner only once the main window exists.
  screenDialogs.SetOwner(window.Handle());
  loop.SetDialogWindow(window.Handle());
  if (!options.printTo.empty()) {
    logic.SetPrintJobs(MakeMetafileJobs(options.printTo));
  } else if (options.batch) {
    logic.SetPrintJobs(MakePrinterJobs(window.Handle(), false));
  }
  // In batch mode the outcome goes to RunBatch. Otherwise a Refused outcome ends with 1 without
  // showing the window.
  const MainWindow::StartupOutcome outcome = logic.RunFormCreate();
  // The missing-library warning is only given for real meters, not simulated ones.
  if (!meters.Simulated() && !logic.HidCtl().HidLibraryBound()) std::cerr << MissingHidLibrariesText(title) << std::endl;

  int status = 0;
  if (options.batch) {
    status = RunBatch(outcome, logic, loop, batchDialogs, options);
  } else if (outcome != MainWindow::StartupOutcome::Refused) {
    window.Show(SW_SHOWNORMAL);
    status = loop.Run();
  } else {
    status = 1;
  }
  std::cout.flush();
  std::cerr.flush();
  return status;
}

}  // namespace kelvatrix
