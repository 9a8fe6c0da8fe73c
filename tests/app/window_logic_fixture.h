#pragma once
// The window's logic without a window system, for tests: a skin and print jobs that
// record what they are asked, and a window made over the virtual HID bus and a test data
// source.

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/records_worker.h"
#include "hid/backends/virtual/virtual_hid_bus.h"
#include "odbc_test_source.h"
#include "platform/queue_message_loop.h"
#include "platform/scripted_dialogs.h"
#include "protocol/virtual_meter.h"
#include "recording_canvas.h"

namespace kelvatrix::test {

// The skin, as the logic drives it.
struct RecordingSkin final : WindowSkin {
  void SetStatusText(const std::string& text) override { said.push_back("status " + text); }
  void PlaceWindow() override { said.push_back("place"); }
  void RedrawButton(CommandButton button) override {
    said.push_back("redraw " + std::to_string(static_cast<int>(button)));
  }
  std::string NowText() override { return "11/12/2026 10:00"; }
  std::vector<std::string> said;
};

// Print jobs that draw every page on a recording canvas.
struct RecordingJobs final : PrintJobs {
  PrintedJob PrintReport(const std::string& title, const PageSetup&, const Render& render) override {
    titles.push_back(title);
    return {true, render(last), "recorder"};
  }
  PrintedJob PrintPage(const std::string& title, bool landscape, const Render& render) override {
    titles.push_back(title + (landscape ? " (landscape)" : ""));
    return {true, render(last), "recorder"};
  }
  std::vector<std::string> titles;
  RecordingPages last;
};

class MainWindowTest : public ::testing::Test {
 protected:
  // A window closed while its records worker was busy let the job go on with its
  // connection; while a driver is loaded unixODBC keeps the odbc.ini it read, and would
  // hand this test's data source to the next test of this program.
  void TearDown() override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (RecordsWorker::LetGoAndStillWorking() > 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::string Title() const { return "Kelvatrix-logic-test-" + std::to_string(getpid()); }
  StartupSettings Settings() const { return {Title(), source.Settings()}; }
  std::unique_ptr<MainWindow> Make(const StartupSettings& settings) {
    return std::make_unique<MainWindow>(settings,
                                        WindowPorts{dialogs, skin, feedback, measure, loop, bus.Backend(), {}});
  }
  void LeaveRowsOfAnEarlierRun() {
    MeasurementTable earlier(kDataSourceName);
    earlier.Reset();
    earlier.Append();
    earlier.SetField("recno", 0LL);
    earlier.Post();
  }
  int StoredRows() const { return std::stoi(*source.Query("SELECT COUNT(*) FROM savedata")[0][0]); }
  // Runs the message loop until `done` or five seconds have passed.
  template <typename Done>
  bool PumpUntil(Done done) {
    const auto deadline = MessageLoop::Clock::now() + std::chrono::seconds(5);
    while (!done() && MessageLoop::Clock::now() < deadline) {
      loop.WaitForMessages(MessageLoop::Clock::now() + std::chrono::milliseconds(20));
      loop.ProcessMessages();
    }
    return done();
  }

  test::OdbcTestSource source;
  ScriptedDialogs dialogs;
  RecordingSkin skin;
  NoExportFeedback feedback;
  test::FixedMeasure measure;
  QueueMessageLoop loop;
  VirtualHidBus bus;
};

}  // namespace kelvatrix::test
