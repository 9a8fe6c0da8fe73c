/*
 * Starts the program from its command line. Bad arguments are printed with the usage and end with
 * 2, and --help prints the usage and ends with 0. A records command runs without a window, on a
 * printer or on PDF files in a folder. Otherwise the main window is built, its print jobs are
 * chosen, and its startup is run. Then either a batch run takes over, a refused start returns 1,
 * or the window is shown and the event loop runs.
 */
#include "gui/qt/qt_program.h"

#include <QApplication>

#include <iostream>
#include <optional>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/meter_source.h"
#include "app/records_commands.h"
#include "gui/qt/qt_dialogs.h"
#include "gui/qt/qt_main_window.h"
#include "gui/qt/qt_message_loop.h"
#include "gui/qt/qt_print_jobs.h"
#include "gui/qt/user_formats.h"
#include "platform/application_title.h"
#include "platform/scripted_dialogs.h"
#include "platform/user_settings.h"
#include "platform/user_settings.h"

namespace kelvatrix {
namespace {

// Reports an error that escapes an event handler the way the program reports every
// error it does not handle itself, instead of letting it end the program.
class Application final : public QApplication {
 public:
  Application(int& argc, char** argv, Dialogs& dialogs, std::string title)
      : QApplication(argc, argv), dialogs_(dialogs), title_(std::move(title)) {}

  // Only std::exception is caught here; the event then counts as not handled (false).
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      ShowStandardError(dialogs_, title_, error.what());
    }
    return false;
  }

 private:
  Dialogs& dialogs_;
  std::string title_;
};

}  // namespace

int RunProgram(int argc, char** argv) {
  // argv[0] is the program itself, so the arguments start after it when it is present.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLineResult parsed = ParseCommandLine(arguments);
  const std::string executable = ExecutablePath();
  // When the executable's path cannot be found, the title comes from argv[0].
  const std::string title = ApplicationTitle(executable.empty() && argc > 0 ? argv[0] : executable);
  if (!parsed.options) {
    std::cerr << title << ": " << parsed.error << "\n" << UsageText(title);
    return 2;
  }
  const CommandLine& options = *parsed.options;
  if (options.help) {
    std::cout << UsageText(title);
    return 0;
  }

  // A batch run and a records command show nothing, so they need no display.
  const bool recordsCommand = options.recordsCommand != CommandLine::RecordsCommand::None;
  // The platform is chosen when the QApplication is constructed, so this must come before it. A
  // platform set in the environment is left as it is.
  if ((options.batch || recordsCommand) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  QtDialogs screenDialogs;
  ScriptedDialogs batchDialogs([](const std::string& line) { std::cerr << line << std::endl; });
  // In a batch run, messages go to the error stream as lines; otherwise they are shown on screen.
  Dialogs& dialogs = options.batch ? static_cast<Dialogs&>(batchDialogs) : screenDialogs;

  Application application(argc, argv, dialogs, title);
  QApplication::setApplicationName(QString::fromStdString(title));
  QtMessageLoop loop;

  if (recordsCommand) {
    const std::unique_ptr<PrintJobs> jobs = options.printTo.empty()
                                                ? MakePrinterJobs(nullptr, false)
                                                : MakePdfJobs(QString::fromStdString(options.printTo));
    return RunRecordsCommand(options, UserSettingsFile(),
                             {std::cout, std::cerr, jobs.get(), UserNowText(), title});
  }

  std::optional<MeterRun> run;
  if (!LoadSimulatedRun(options, title, screenDialogs, run)) return 2;
  MeterSource meters(std::move(run));

  QtMainWindow window(StartupSettingsOf(options, title, DefaultDataSourceSettings(), UserSettingsFile()), dialogs, loop,
                      meters.Backend());
  MainWindow& logic = window.Logic();
  TakeRecordOptions(options, logic);
  screenDialogs.SetOwner(&window);
  // --print-to takes precedence over --batch. Without either, the window keeps the printer jobs
  // with dialogs that its constructor set up.
  if (!options.printTo.empty()) {
    logic.SetPrintJobs(MakePdfJobs(QString::fromStdString(options.printTo)));
  } else if (options.batch) {
    logic.SetPrintJobs(MakePrinterJobs(&window, false));
  }
  const MainWindow::StartupOutcome outcome = logic.RunFormCreate();
  // The warning is printed only for real meters, when the HID library could not be bound.
  if (!meters.Simulated() && !logic.HidCtl().HidLibraryBound()) std::cerr << MissingHidLibrariesText(title) << std::endl;

  if (options.batch) return RunBatch(outcome, logic, loop, batchDialogs, options);
  // A refused start ends before the window is ever shown.
  if (outcome == MainWindow::StartupOutcome::Refused) return 1;
  window.show();
  return QApplication::exec();
}

}  // namespace kelvatrix
