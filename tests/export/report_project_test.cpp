/*
 * Checks the reader of the report layout text and the ReportProject that loads it from a file.
 * ParseReportProject turns the text, line by line, into a ReportDefinition, or else gives an error
 * that names the line where it failed. FillPlaceholders fills the page, page count and date into
 * texts such as the footer. ReportProject keeps what it loaded until Close, so Open on an open
 * project does not read the file again. A missing or malformed file makes Open throw ReportError
 * and leaves the project closed.
 */
#include "export/report_project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__linux__)
#include "decimal_comma_locale.h"
#endif

namespace kelvatrix {
namespace {

namespace fs = std::filesystem;

#if defined(__linux__)
// The layout file is the same text for every user: a decimal comma locale must not turn
// "9.5" into an error (or into 9).
TEST(ReportProject, NumbersReadTheSameUnderADecimalCommaLocale) {
  // The locale is set before parsing and restored before the assertions, so no assertion returns
  // early while it is still changed.
  const std::string locale = test::DecimalCommaLocale();
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, locale.c_str()), nullptr);
  // The font name may hold spaces, the size being its last word. Margins run left, top, right,
  // bottom, so marginsMm[0] is the left one.
  const ReportParse parsed = ParseReportProject(
      "font Liberation Sans 9.5\nmargins 12.5 10 10 10\ncolumn recno \"No.\" 12.5 right\n");
  std::setlocale(LC_ALL, before.c_str());
  ASSERT_TRUE(parsed.definition) << parsed.error;
  EXPECT_EQ(parsed.definition->fontPoints, 9.5);
  EXPECT_EQ(parsed.definition->marginsMm[0], 12.5);
  EXPECT_EQ(parsed.definition->columns[0].widthMm, 12.5);
}
#endif

TEST(ReportProject, TheInstalledProjectReadsAsWritten) {
  // Read from the source tree's data directory, so any change to that file must keep the values
  // checked below.
  std::ifstream in(std::string(KELVATRIX_SOURCE_DIR) + "/data/kelvatrix.rpt");
  std::ostringstream text;
  text << in.rdbuf();
  const ReportParse parsed = ParseReportProject(text.str());
  ASSERT_TRUE(parsed.definition) << parsed.error;
  const ReportDefinition& report = *parsed.definition;
  EXPECT_EQ(report.title, "Insulation resistance test");
  EXPECT_FALSE(report.landscape);
  EXPECT_TRUE(report.summary);
  ASSERT_EQ(report.columns.size(), 6u);
  EXPECT_EQ(report.columns[4].field, "register");
  EXPECT_EQ(report.columns[4].caption, "Resistance");
  EXPECT_EQ(report.columns[4].align, ReportColumn::Align::Right);
  EXPECT_EQ(report.footer, "Page {page} of {pages}");
}

TEST(ReportProject, EveryMistakeNamesItsLine) {
  // Added to most cases so that they fail on their own mistake and not on a report without
  // columns.
  const std::string column = "column recno \"No.\" 12 right\n";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {column + "colum x \"X\" 10 left\n", "line 2: unknown setting 'colum'"},
      {"page A6 portrait\n" + column,
       "line 1: the page size is A3, A4, A5, Letter or Legal, not 'A6'"},
      {"page A4 sideways\n" + column, "line 1: the page is portrait or landscape, not 'sideways'"},
      {"margins 10 10 10\n" + column,
       "line 1: 'margins' takes four numbers: left, top, right, bottom"},
      {"margins 10 10 10 -1\n" + column,
       "line 1: a margin is a number of millimetres from 0 to 100, not '-1'"},
      {"font Arial huge\n" + column,
       "line 1: a font size is a number of points from 4 to 72, not 'huge'"},
      {"summary maybe\n" + column, "line 1: 'summary' takes yes or no, not 'maybe'"},
      {"column recno No. 12 right\n",
       "line 1: 'column' takes a field, a caption in double quotes, a width and an alignment"},
      {"column recno \"No.\" wide right\n",
       "line 1: a column width is a number of millimetres from 1 to 1000, not 'wide'"},
      {"column recno \"No.\" 12 up\n",
       "line 1: a column is aligned left, right or center, not 'up'"},
      {"title\n" + column, "line 1: the title cannot be empty"},
      {"# only a comment\ntitle Run\n", "line 2: the report has no column"},
      // Margins wider than the paper: every row would go on a page of its own.
      {"page A5 portrait\nmargins 100 100 100 100\n" + column,
       "line 2: the margins leave 0 mm across and 10 mm down of the page, which needs at least 20 mm across and 39 mm "
       "down"},
      {"margins 100 10 100 10\npage A4 portrait\n" + column,
       "line 2: the margins leave 10 mm across and 277 mm down of the page, which needs at least 20 mm across and 39 "
       "mm down"},
      {"page A5 landscape\nmargins 10 60 10 60\nfont Arial 20\n" + column,
       "line 3: the margins leave 190 mm across and 28 mm down of the page, which needs at least 20 mm across and 85 "
       "mm down"},
  };
  // A5 portrait is 148 x 210 mm, so margins of 100 leave 0 across, never less, and 10 mm down. A4
  // is 210 x 297, which leaves 10 and 277. The error names the line that completes the layout,
  // which may be a page line after the margins. A 20-point font raises the height needed from 39
  // to 85 mm.
  for (const auto& c : cases) {
    const ReportParse parsed = ParseReportProject(c.text);
    EXPECT_FALSE(parsed.definition) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
  // A5 landscape is 210 x 148 mm; margins of 10 and 40 leave 190 by 68 mm, above the 20 by 39 mm
  // minimum.
  EXPECT_TRUE(ParseReportProject("page A5 landscape\nmargins 10 40 10 40\n" + column).definition)
      << "a small page that holds a row is printed";
}

TEST(ReportProject, CaptionsMayHoldHashesAndPlaceholdersAreFilledEverywhere) {
  // The hash inside the quoted caption stays in it; the one after the alignment starts a comment.
  const ReportParse parsed =
      ParseReportProject("column recno \"# of reading\" 12 center # a comment\n");
  ASSERT_TRUE(parsed.definition) << parsed.error;
  EXPECT_EQ(parsed.definition->columns[0].caption, "# of reading");
  EXPECT_EQ(parsed.definition->columns[0].align, ReportColumn::Align::Center);
  // Each placeholder is replaced wherever it stands, {page} twice here.
  EXPECT_EQ(FillPlaceholders("Page {page} of {pages}, {date}; {page}", "10.12.2026", 3, 12),
            "Page 3 of 12, 10.12.2026; 3");
}

TEST(ReportProject, OpeningLoadsTheFileEachTimeAndSaysWhichIsMissing) {
  // The process id in the name keeps concurrent runs of this test apart.
  const fs::path directory =
      fs::temp_directory_path() / ("kelvatrix-rpt-" + std::to_string(::getpid()));
  fs::create_directories(directory);
  const fs::path file = directory / "kelvatrix.rpt";
  ReportProject project;
  project.SetProjectFile(file.string());
  try {
    project.Open();
    FAIL() << "a missing project opens";
  } catch (const ReportError& error) {
    // The message joins its text and the quoted path with a carriage return, not a newline.
    EXPECT_EQ(std::string(error.what()),
              "The following reporting project does not exist:\r\"" + file.string() + "\"");
  }
  // The temporary stream is closed, and the file written, at the end of this statement, before
  // Open reads it.
  std::ofstream(file) << "title First\ncolumn recno \"No.\" 12 right\n";
  project.Open();
  EXPECT_EQ(project.Definition().title, "First");
  std::ofstream(file) << "title Second\ncolumn recno \"No.\" 12 right\n";
  // Open on an open project keeps what it loaded, whatever the file now says.
  project.Open();
  EXPECT_EQ(project.Definition().title, "First") << "an open project stays as it is";
  project.Close();
  project.Open();
  EXPECT_EQ(project.Definition().title, "Second") << "closed and opened: loaded again";
  // The second line names a page size the reader rejects, so the next Open throws with the file's
  // path and that line.
  std::ofstream(file) << "title Third\npage B5 portrait\n";
  project.Close();
  try {
    project.Open();
    FAIL() << "a malformed project opens";
  } catch (const ReportError& error) {
    EXPECT_EQ(std::string(error.what()),
              "The reporting project \"" + file.string() +
                  "\", line 2: the page size is A3, A4, A5, Letter or Legal, not 'B5'");
  }
  // A failed Open leaves the project closed.
  EXPECT_FALSE(project.IsOpen());
  fs::remove_all(directory);
}

}  // namespace
}  // namespace kelvatrix
