/*
 * Writes a file's new contents to a temporary file beside it and moves that over the file only on
 * Commit, so a failed write leaves the old file whole. Open reserves the temporary name in the
 * target's folder, Flush writes the buffered bytes, Commit forces them to disk and renames, and
 * Discard, also run by the destructor, deletes any temporary file left. Fail keeps the first
 * error, and Commit then refuses.
 */
#include "platform/windows_api.h"

#include <cstring>
#include <vector>

#include "platform/replacing_file.h"
#include "platform/system_error_text.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;

// The folder of `path`, as a full path with its final separator: "C:\\" for
// "C:\\run.xls", where the folder "C:" would be the current folder of drive C.
std::wstring Directory(const std::string& path) {
  const std::wstring wide = Wide(path);
  std::vector<wchar_t> full(32768);
  wchar_t* name = nullptr;
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  // Zero means failure; a length at or above the buffer's size means the full path did not fit.
  if (length == 0 || length >= full.size()) return L".\\";
  // The file part begins at name, so "C:\\run.xls" yields "C:\\"; name is null for a path ending
  // in a separator, and the whole path is then the folder.
  return name ? std::wstring(full.data(), name) : std::wstring(full.data(), length);
}

// The folder as the operator reads it: without the final separator, but for a drive's root.
std::string Shown(const std::wstring& directory) {
  std::string folder = Utf8(directory);
  // Only above 3 characters, so a drive's root such as "C:\\" stays whole.
  if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd)); }

}  // namespace

ReplacingFile::ReplacingFile(std::string path, NewFile newFile)
    : path_(std::move(path)), newFile_(newFile), target_(path_), buffer_(kBufferSize) {}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ReplacingFile::IsReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string ReplacingFile::WhyNotWritable(const std::string& path) {
  return IsReadOnly(path) ? "the file is read-only" : std::string();
}

bool ReplacingFile::Fail(const std::string& what) {
  // Read before anything else can overwrite it.
  const DWORD code = GetLastError();
  failed_ = true;
  if (error_.empty()) error_ = what + ": " + SystemErrorText(code);
  return false;
}

bool ReplacingFile::Open() {
  if (IsReadOnly(path_)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return Fail("'" + path_ + "' is read-only");
  }
  wchar_t temp[MAX_PATH];
  // Unique number 0 makes the call create the file, reserving its name; the same folder keeps the
  // later move on one volume.
  if (GetTempFileNameW(Directory(path_).c_str(), L"kvx", 0, temp) == 0) {
    return Fail("cannot create a file in '" + Shown(Directory(path_)) + "'");
  }
  temp_ = Utf8(temp);
  // TRUNCATE_EXISTING opens that created file; share mode 0 keeps other openers out while it is
  // written.
  const HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return Fail("cannot create a file in '" + Shown(Directory(path_)) + "'");
  fd_ = static_cast<int>(reinterpret_cast<INT_PTR>(file));
  return true;
}

bool ReplacingFile::Flush() {
  std::size_t done = 0;
  while (done < used_) {
    DWORD written = 0;
    // A write of zero bytes counts as failure, so the loop cannot spin.
    if (!WriteFile(AsHandle(fd_), buffer_.data() + done, static_cast<DWORD>(used_ - done), &written,
                   nullptr) ||
        written == 0) {
      return Fail("cannot write '" + path_ + "'");
    }
    done += written;
  }
  used_ = 0;
  return true;
}

bool ReplacingFile::Commit() {
  if (failed_ || fd_ < 0) return false;
  if (!Flush()) return false;
  if (!FlushFileBuffers(AsHandle(fd_))) return Fail("cannot write '" + path_ + "'");
  CloseHandle(AsHandle(fd_));
  fd_ = -1;
  if (!MoveFileExW(Wide(temp_).c_str(), Wide(path_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail("cannot replace '" + path_ + "'");
  }
  // Cleared so Discard no longer deletes the file now at path_.
  temp_.clear();
  return true;
}

void ReplacingFile::Discard() {
  if (fd_ >= 0) CloseHandle(AsHandle(fd_));
  fd_ = -1;
  if (!temp_.empty()) DeleteFileW(Wide(temp_).c_str());
  temp_.clear();
}

}  // namespace kelvatrix
