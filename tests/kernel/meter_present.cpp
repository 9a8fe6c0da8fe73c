// Waits until the program's own Windows HID backend lists the meter (vendor 1234, product
// 5678) with read and write access: Wine's HID bus has made its device, as kelvatrix.exe
// will find it. The kernel HID stage starts the Windows program only then (a handshake
// sent before the bus had made the device went unanswered), and knows that a meter was
// there before it takes the access away. With --absent, waits until no meter is listed:
// the one pulled out is gone before the stage waits for it to come back.
//
// The meter is only listed, never claimed or written to: a download's handshake after a
// probe that had claimed the meter and handshaken with it went unanswered, every time.
//
// Usage: meter_present SECONDS [--absent]   exit status 0 once it is so
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hid/backends/windows/windows_hid_backend.h"
#include "hid/hid_device_controller.h"
#include "platform/queue_message_loop.h"

namespace {

bool MeterListed(const kelvatrix::HidDeviceController& controller, std::string& path) {
  for (const kelvatrix::HidDevice* device : controller.Devices()) {
    if (device && device->Attributes().VendorID == 0x1234 && device->Attributes().ProductID == 0x5678 &&
        device->ReadWriteAccess()) {
      path = device->PnPInfo().DevicePath;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const bool absent = argc > 2 && std::strcmp(argv[2], "--absent") == 0;
  kelvatrix::QueueMessageLoop loop;
  kelvatrix::WindowsHidBackend backend;
  kelvatrix::HidDeviceController controller(loop, backend);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string path;
  for (;;) {
    loop.ProcessMessages();
    if (MeterListed(controller, path) != absent) {
      std::printf(absent ? "meter: gone\n" : "meter: listed (%s)\n", path.c_str());
      return 0;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    controller.DeviceChange();
  }
  std::printf(absent ? "meter: still listed after %d s\n" : "meter: not listed after %d s\n", seconds);
  return 1;
}
