// The Win32 main window, built as the program builds it (no database needed to size it):
// sized smaller than its designed minimum, it keeps a client area that shows both charts
// and the four buttons, as the Qt window does.
#include <gtest/gtest.h>

#include "app/window_placement.h"
#include "gui/win32/win32_main_window.h"
#include "gui/win32/win32_message_loop.h"
#include "hid/backends/virtual/virtual_hid_bus.h"
#include "platform/scripted_dialogs.h"

namespace kelvatrix {
namespace {

TEST(Win32MainWindowTest, KeepsItsDesignedMinimumWhenMadeSmaller) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  ScriptedDialogs dialogs;
  Win32MessageLoop loop;
  VirtualHidBus bus;
  Win32MainWindow window({"Kelvatrix-size-test", DefaultDataSourceSettings()}, dialogs, loop, bus.Backend());
  ASSERT_NE(window.Handle(), nullptr);
  for (const SIZE asked : {SIZE{300, 200}, SIZE{100, 600}, SIZE{900, 100}}) {
    SetWindowPos(window.Handle(), nullptr, 0, 0, asked.cx, asked.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window.Handle(), &client);
    EXPECT_GE(client.right - client.left, kMinimumClientWidth) << asked.cx << " x " << asked.cy;
    EXPECT_GE(client.bottom - client.top, kMinimumClientHeight) << asked.cx << " x " << asked.cy;
  }
}

}  // namespace
}  // namespace kelvatrix
