// A print job's title as a file name (--print-to): every title gives a name that a file
// can have on Linux and Windows alike, and the file made under it is found under it.
#include "export/print_jobs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kelvatrix {
namespace {

namespace fs = std::filesystem;

TEST(PrintFileName, EveryTitleGivesAFileOfThatName) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"Insulation resistance test", "Insulation resistance test"},
      {"Chart1", "Chart1"},
      {"Run 5/6: motor \\ M-101", "Run 5_6_ motor _ M-101"},
      {"What? *All* \"runs\" <5kV> | M", "What_ _All_ _runs_ _5kV_ _ M"},
      {"CON", "_CON"},
      {"con.report", "_con.report"},
      {"LPT1", "_LPT1"},
      {"COM10", "COM10"},
      {"Prüfung 5kV", "Prüfung 5kV"},
      {"Run.", "Run_"},
      {"Run ", "Run_"},
      {"", "_"},
      {"tab\there", "tab_here"},
  };
  const fs::path dir = fs::temp_directory_path() / "kelvatrix-print-names";
  fs::remove_all(dir);
  fs::create_directory(dir);
  for (const auto& c : cases) {
    const std::string name = PrintFileName(c.title);
    EXPECT_EQ(name, c.name) << c.title;
    const std::string file = name + ".pdf";
    const fs::path path = dir / fs::path(std::u8string(file.begin(), file.end()));
    std::ofstream(path) << "page";
    EXPECT_TRUE(fs::is_regular_file(path)) << c.title;
    bool found = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      const std::u8string listed = entry.path().filename().u8string();
      found = found || std::string(listed.begin(), listed.end()) == file;
    }
    EXPECT_TRUE(found) << "no file named " << file;
    fs::remove(path);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kelvatrix
