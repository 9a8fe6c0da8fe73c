#pragma once
// The program's own settings for the user, kept between starts in a small text file of
// "name=value" lines: $XDG_CONFIG_HOME/kelvatrix/kelvatrix.conf (else ~/.config/...) on
// Linux, %APPDATA%\Kelvatrix\kelvatrix.ini on Windows.

#include <optional>
#include <string>

namespace kelvatrix {

// The settings file's path (UTF-8); empty where the user has no such folder.
std::string UserSettingsFile();

// A setting's value; nothing where it was never set or the file cannot be read.
std::optional<std::string> ReadUserSetting(const std::string& file, const std::string& name);
// Whether only the user can read the settings file (a password may be kept there): a
// file that is not there yet is made so. Windows keeps a user's application data to them.
bool UserSettingsPrivate(const std::string& file);
// Sets one setting, keeping the others; false with `error` told why it could not be.
bool WriteUserSetting(const std::string& file, const std::string& name, const std::string& value, std::string& error);

}  // namespace kelvatrix
