#include "platform/windows_api.h"

#include "platform/instance_guard.h"
#include "platform/system_error_text.h"
#include "platform/wide_text.h"

namespace kelvatrix {

// The mutex handle stays open for the life of the process; the name stays taken until
// the process ends.
InstanceGuard::~InstanceGuard() = default;

std::string InstanceGuard::LockPath(const std::string& name) { return name; }

bool InstanceGuard::Acquire(const std::string& name) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, Wide(name).c_str());
  const DWORD created = GetLastError();
  bool refused = created == ERROR_ALREADY_EXISTS;
  if (!refused && mutex) refused = WaitForSingleObject(mutex, 100) == WAIT_TIMEOUT;
  if (!mutex) {
    refused = true;
    if (created != ERROR_ALREADY_EXISTS && created != ERROR_ACCESS_DENIED)
      problem_ = "the mutex " + name + " cannot be made (" + SystemErrorText(created) + ")";
  }
  if (mutex) ReleaseMutex(mutex);
  mutex_ = mutex;
  return !refused;
}

}  // namespace kelvatrix
