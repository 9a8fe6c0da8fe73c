#pragma once
// Windows' headers for this front end: the wide functions only (platform/windows_api.h),
// called by their full names.

#include "platform/windows_api.h"
