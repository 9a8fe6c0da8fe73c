// Waits until kelvatrix.exe could download from the meter (vendor 1234, product 5678):
// the program's own Windows HID backend lists it with read and write access, and it
// answers a handshake through Wine's HID bus. The kernel HID stage starts the Windows
// program only then: a meter just plugged in is listed before Wine's bus passes its
// reports on, and a handshake sent meanwhile went unanswered. And it knows a meter was
// there before it takes the access away. (A handshake only starts the meter's run again,
// as every download's does.)
//
// Usage: meter_present SECONDS   exit status 0 once the meter answered
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "hid/backends/windows/windows_hid_backend.h"
#include "hid/hid_device_controller.h"
#include "platform/queue_message_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Reply {
  void OnData(kelvatrix::HidDevice&, std::uint8_t, const std::uint8_t* data, std::uint16_t size) {
    if (size > 0) first = data[0];
  }
  int first = -1;
};

// Claims the meter, sends the handshake and waits a second for its answer.
bool Answers(kelvatrix::HidDeviceController& controller, kelvatrix::QueueMessageLoop& loop, std::int32_t index) {
  std::unique_ptr<kelvatrix::HidDevice> meter;
  if (!controller.ClaimByIndex(meter, index) || !meter) return false;
  Reply reply;
  meter->SetOnData(kelvatrix::HidDataEvent::Bind<&Reply::OnData>(&reply));
  std::vector<std::uint8_t> report(std::max<std::uint16_t>(meter->QueryCaps().OutputReportByteLength, 2), 0);
  report[1] = 0xB5;
  std::uint32_t written = 0;
  if (!meter->WriteReport(report.data(), static_cast<std::uint32_t>(report.size()), written)) return false;
  const auto end = Clock::now() + std::chrono::seconds(1);
  while (reply.first < 0 && Clock::now() < end) {
    loop.WaitForMessages(std::min(end, Clock::now() + std::chrono::milliseconds(20)));
    loop.ProcessMessages();
  }
  return reply.first == 0xEF;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  kelvatrix::QueueMessageLoop loop;
  kelvatrix::WindowsHidBackend backend;
  kelvatrix::HidDeviceController controller(loop, backend);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  const char* seen = "not listed";
  for (;;) {
    loop.ProcessMessages();
    const auto& devices = controller.Devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const kelvatrix::HidDevice* device = devices[i];
      if (!device || device->Attributes().VendorID != 0x1234 || device->Attributes().ProductID != 0x5678) continue;
      if (!device->ReadWriteAccess()) {
        seen = "listed without read and write access";
        continue;
      }
      const std::string path = device->PnPInfo().DevicePath;
      if (Answers(controller, loop, static_cast<std::int32_t>(i))) {
        std::printf("meter: answers (%s)\n", path.c_str());
        return 0;
      }
      seen = "listed, but no answer to a handshake";
    }
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    controller.DeviceChange();
  }
  std::printf("meter: %s after %d s\n", seen, seconds);
  return 1;
}
