/*
 * Turns a report project's text into a ReportDefinition and loads it from its file.
 * ParseReportProject removes comments and blank lines, splits each remaining line into a setting's
 * name and the rest, and hands both to Setting, which fills the definition or returns what is
 * wrong; the first problem ends the parse with its line number. After the last line, the page must
 * leave room for a page of the report and at least one column must exist. ReportProject::Open
 * reads and parses the file once and keeps the result for Definition; FillPlaceholders fills
 * {date}, {page} and {pages} in a text.
 */
#include "export/report_project.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "export/number_text.h"

namespace kelvatrix {
namespace {

// Carriage returns count as blanks, so a file with CRLF line ends parses the same as one with LF;
// an all-blank text gives "".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A decimal number within [low, high], nothing else.
std::optional<double> Number(const std::string& word, double low, double high) {
  // Both bounds are inclusive; text ParseDecimal rejects and a value out of range both give
  // nothing, so each caller reports one message for either case.
  const std::optional<double> value = ParseDecimal(word);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Applies one setting; returns what is wrong with it, or nothing.
std::string Setting(const std::string& name, const std::string& rest, ReportDefinition& report) {
  // Read word by word by "page" and "margins"; "column" takes only its field from it before
  // reading the rest by hand.
  std::istringstream words(rest);
  if (name == "title" || name == "header" || name == "footer") {
    (name == "title" ? report.title : name == "header" ? report.header : report.footer) = rest;
    // The header and footer may be empty; only the title may not.
    if (name == "title" && rest.empty()) return "the title cannot be empty";
    return {};
  }
  if (name == "page") {
    std::string size, orientation, extra;
    // A word read from an exhausted stream stays empty, so a missing orientation shows as '' in
    // the message and `extra` holds anything past the second word.
    words >> size >> orientation >> extra;
    static const std::pair<const char*, ReportDefinition::PageSize> kSizes[] = {
        {"A3", ReportDefinition::PageSize::A3},
        {"A4", ReportDefinition::PageSize::A4},
        {"A5", ReportDefinition::PageSize::A5},
        {"Letter", ReportDefinition::PageSize::Letter},
        {"Legal", ReportDefinition::PageSize::Legal}};
    bool known = false;
    for (const auto& [label, value] : kSizes) {
      // Matches exactly and case-sensitively: "a4" is not a size.
      if (size == label) {
        report.pageSize = value;
        known = true;
      }
    }
    if (!known) return "the page size is A3, A4, A5, Letter or Legal, not '" + size + "'";
    if (orientation != "portrait" && orientation != "landscape") {
      return "the page is portrait or landscape, not '" + orientation + "'";
    }
    if (!extra.empty()) return "'page' takes a size and an orientation";
    report.landscape = orientation == "landscape";
    return {};
  }
  if (name == "margins") {
    std::string word[5];
    // A fifth word is read only to find one too many; an empty fourth word means fewer than four.
    words >> word[0] >> word[1] >> word[2] >> word[3] >> word[4];
    if (!word[4].empty() || word[3].empty())
      return "'margins' takes four numbers: left, top, right, bottom";
    for (int i = 0; i < 4; ++i) {
      // Each margin is stored as it passes, so an earlier margin may be set before a later one
      // fails; the parse stops on the failure either way.
      const auto value = Number(word[i], 0, 100);
      if (!value) return "a margin is a number of millimetres from 0 to 100, not '" + word[i] + "'";
      report.marginsMm[i] = *value;
    }
    return {};
  }
  if (name == "font") {
    // The size is the last word and all before it the family, so families with spaces work: "Times
    // New Roman 10" gives the family "Times New Roman" at 10 points. `rest` is already trimmed, so
    // this space precedes the size.
    const auto space = rest.find_last_of(" \t");
    if (space == std::string::npos) return "'font' takes a family and a size";
    const auto points = Number(rest.substr(space + 1), 4, 72);
    if (!points)
      return "a font size is a number of points from 4 to 72, not '" + rest.substr(space + 1) + "'";
    report.fontFamily = Trim(rest.substr(0, space));
    report.fontPoints = *points;
    return {};
  }
  if (name == "summary") {
    // Only the exact words; "Yes" or "true" are refused.
    if (rest != "yes" && rest != "no") return "'summary' takes yes or no, not '" + rest + "'";
    report.summary = rest == "yes";
    return {};
  }
  if (name == "column") {
    ReportColumn column;
    words >> column.field;
    std::string quoted;
    // The rest of the line from its first non-blank character, which must be the caption's opening
    // quote.
    std::getline(words >> std::ws, quoted);
    // The caption may be empty ("") and may hold spaces or "#", since comment stripping skips
    // quoted text.
    if (column.field.empty() || quoted.empty() || quoted[0] != '"' ||
        quoted.find('"', 1) == std::string::npos) {
      return "'column' takes a field, a caption in double quotes, a width and an alignment";
    }
    const auto close = quoted.find('"', 1);
    column.caption = quoted.substr(1, close - 1);
    // After the closing quote come the width and the alignment: `column times "Time" 20 right`
    // gives the field times, the caption Time, 20 mm, right-aligned.
    std::istringstream tail(quoted.substr(close + 1));
    std::string width, align, extra;
    tail >> width >> align >> extra;
    const auto widthMm = Number(width, 1, 1000);
    if (!widthMm)
      return "a column width is a number of millimetres from 1 to 1000, not '" + width + "'";
    column.widthMm = *widthMm;
    if (align == "left") {
      column.align = ReportColumn::Align::Left;
    } else if (align == "right") {
      column.align = ReportColumn::Align::Right;
    } else if (align == "center") {
      column.align = ReportColumn::Align::Center;
    } else {
      return "a column is aligned left, right or center, not '" + align + "'";
    }
    if (!extra.empty()) return "'column' has a word too many: '" + extra + "'";
    // Columns keep the file's order; nothing stops one field appearing in several columns.
    report.columns.push_back(column);
    return {};
  }
  return "unknown setting '" + name + "'";
}

// The paper's width and height in millimetres, portrait.
std::pair<double, double> PaperMm(ReportDefinition::PageSize size) {
  // A4 and any value outside the enum fall through to the 210 by 297 mm after the switch.
  switch (size) {
    case ReportDefinition::PageSize::A3: return {297, 420};
    case ReportDefinition::PageSize::A5: return {148, 210};
    case ReportDefinition::PageSize::Letter: return {215.9, 279.4};
    case ReportDefinition::PageSize::Legal: return {215.9, 355.6};
    case ReportDefinition::PageSize::A4: break;
  }
  return {210, 297};
}

// What the margins leave of the page, or nothing when it holds a page of the report: at
// least 20 mm across, and down the header, the title, the column headings, a row and the
// footer in the report's font (a point is 0.3528 mm; a line about 1.5 times its size).
std::string TooSmallForAPage(const ReportDefinition& report) {
  auto [width, height] = PaperMm(report.pageSize);
  if (report.landscape) std::swap(width, height);
  // Example: A4 portrait with 10 mm margins leaves 190 mm across and 277 mm down; at 10 points,
  // needed = 10 × 0.3528 × 1.5 × 8 ≈ 42.3 mm, so the page passes.
  const double across = width - report.marginsMm[0] - report.marginsMm[2];
  const double down = height - report.marginsMm[1] - report.marginsMm[3];
  const double needed = report.fontPoints * 0.3528 * 1.5 * 8;
  if (across >= 20 && down >= needed) return {};
  // Room is rounded down and the need rounded up, and negative room shows as 0 mm, so the message
  // never overstates the room or understates the need.
  const auto mm = [](double value) { return std::to_string(static_cast<long>(std::floor(value))) + " mm"; };
  return "the margins leave " + mm(std::max(across, 0.0)) + " across and " + mm(std::max(down, 0.0)) +
         " down of the page, which needs at least 20 mm across and " + mm(std::ceil(needed)) + " down";
}

}  // namespace

ReportParse ParseReportProject(const std::string& text) {
  ReportDefinition report;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  int pageLine = 0;  // the last line that set the page, the margins or the font
  // The increment is in the loop header, so blank and comment-only lines, skipped by continue, are
  // still counted.
  for (; std::getline(lines, line); ++number) {
    // A comment starts at the first "#" outside a caption's quotes.
    bool quoted = false;
    // Each quote toggles the state, so `title Run #3` gives the title "Run", while `column x "No
    // #" 10 left` keeps its "#".
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        line.erase(i);
        break;
      }
    }
    line = Trim(line);
    if (line.empty()) continue;
    const auto space = line.find_first_of(" \t");
    const std::string name = line.substr(0, space);
    // A line holding only a name gives an empty rest, which each setting then rejects or, for
    // header and footer, takes as no text.
    const std::string rest =
        space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
    if (const std::string problem = Setting(name, rest, report); !problem.empty()) {
      // Line numbers are counted from 1 here.
      return {std::nullopt, "line " + std::to_string(number + 1) + ": " + problem};
    }
    if (name == "page" || name == "margins" || name == "font") pageLine = number + 1;
  }
  // Margins wider than the paper would print every row on a page of its own.
  if (const std::string problem = TooSmallForAPage(report); !problem.empty())
    return {std::nullopt, "line " + std::to_string(pageLine) + ": " + problem};
  // `number` is now the count of lines read, so this error names the file's last line.
  if (report.columns.empty())
    return {std::nullopt, "line " + std::to_string(number) + ": the report has no column"};
  return {report, {}};
}

// Placeholders are filled in the order {date}, {page}, {pages}; "{page}" does not match inside
// "{pages}", because its closing brace is where "{pages}" has an "s".
std::string FillPlaceholders(std::string text, const std::string& date, int page, int pages) {
  const std::pair<std::string, std::string> fills[] = {
      {"{date}", date}, {"{page}", std::to_string(page)}, {"{pages}", std::to_string(pages)}};
  for (const auto& [placeholder, value] : fills) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
      text.replace(at, placeholder.size(), value);
    }
  }
  return text;
}

// Does nothing on a second call. The file is read whole in binary mode, since Trim removes the
// carriage returns; a missing file, a failed read and a parse error each raise ReportError.
void ReportProject::Open() {
  if (IsOpen()) return;
  std::ifstream in(projectFile_, std::ios::binary);
  if (!in)
    throw ReportError("The following reporting project does not exist:\r\"" + projectFile_ + "\"");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ReportError("The reporting project \"" + projectFile_ + "\" cannot be read");
  ReportParse parsed = ParseReportProject(text.str());
  if (!parsed.definition)
    throw ReportError("The reporting project \"" + projectFile_ + "\", " + parsed.error);
  // Set only after a successful parse, so a failed Open leaves no definition behind.
  definition_ = std::move(parsed.definition);
}

const ReportDefinition& ReportProject::Definition() const {
  // Raises until Open has succeeded.
  if (!definition_) throw ReportError("The reporting project is not open");
  return *definition_;
}

}  // namespace kelvatrix
