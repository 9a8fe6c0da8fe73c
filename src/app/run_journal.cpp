/*
 * Turns a download's journal entry into text of name=value lines and back, and keeps one such file
 * a download in a folder beside the database. JournalText and ParseJournalText are a pair: what
 * the first writes the second reads, and the parser checks the whole text before it hands back an
 * entry. RunJournal only places files: Write names a new entry after its first run and moves the
 * earlier release's note into the folder, Remove and SetAside take files away, and Read parses
 * every file it finds, keeping apart those that fail, oldest download first.
 */
#include "app/run_journal.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/random_identity.h"
#include "platform/replacing_file.h"

namespace kelvatrix {
namespace {

// Reads the bytes as UTF-8 through u8string rather than in the platform's narrow encoding; Utf8Of
// is its inverse.
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// One value a line: backslashes and line ends escaped.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Reverses Escaped: a backslash takes the next character as it is, save n and r, which become line
// ends, so a doubled backslash gives one; a lone backslash at the very end is kept.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// A number as the journal keeps it: exact, with a point; "-" for none.
std::string NumberText(const std::optional<double>& value, const char* none = "") {
  // None gives `none`, empty by default; readings pass "-" so their space-separated fields keep
  // their places. to_chars with no format writes the shortest text that reads back to the same
  // double.
  if (!value) return none;
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
  return error == std::errc() ? std::string(text, end) : std::string(none);
}

// Nothing for an empty text; `bad` set for a text that is not a number.
std::optional<double> NumberOf(const std::string& text, bool& bad) {
  // Empty and "-" both read as none without touching `bad`, which is only ever set, never cleared,
  // so one flag serves many calls and is tested once.
  if (text.empty() || text == "-") return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12.5kV" stops at the k and sets `bad`.
  if (error != std::errc() || end != text.data() + text.size()) {
    bad = true;
    return std::nullopt;
  }
  return value;
}

std::optional<long> WholeOf(const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "YYYY-MM-DD HH:MM:SS", as the records keep a time.
bool IsTime(const std::string& text) {
  // Checks the shape only: a digit at each digit place and the separators at positions 4, 7, 10,
  // 13 and 16; a month written 13 still passes.
  if (text.size() != 19) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
    if (expected == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != expected) return false;
  }
  return true;
}

constexpr const char* kFolder = "kelvatrix-runs";
constexpr const char* kLegacyNote = "kelvatrix-run-to-keep.txt";
constexpr const char* kEnding = ".run";

}  // namespace

int JournalEntry::Readings() const {
  int count = 0;
  for (const auto& run : readings) count += static_cast<int>(run.size());
  return count;
}

std::string JournalText(const JournalEntry& entry) {
  std::ostringstream text;
  text << "# Kelvatrix: runs on their way to the test records, kept here until they are.\n";
  // Run lines come first because the parser checks each reading's run number against the runs seen
  // so far.
  for (const std::string& run : entry.runs) text << "run=" << run << "\n";
  const RunConditions& c = entry.conditions;
  const AssetRating& rating = entry.newAsset.rating;
  // Free texts go through Escaped so each stays on its line; run identities and the time are
  // written as they are. A number that is none is written as an empty value, which the parser
  // reads back as none.
  text << "state=" << (entry.downloaded ? "downloaded" : "downloading") << "\nended-early=" << Escaped(entry.endedEarly)
       << "\ntaken=" << entry.taken.text << "\nutc-offset=" << entry.taken.utcOffsetMinutes
       << "\nhost=" << Escaped(entry.host) << "\nasset=" << Escaped(c.assetTag)
       << "\ntemperature=" << NumberText(c.windingC) << "\nhumidity=" << NumberText(c.humidityPercent)
       << "\noperator=" << Escaped(c.operatorName) << "\nnotes=" << Escaped(c.notes)
       << "\nasset-description=" << Escaped(entry.newAsset.description)
       << "\nasset-location=" << Escaped(entry.newAsset.location) << "\nasset-kind=" << KindName(rating.kind) << "\nasset-kv=" << NumberText(rating.ratedKv)
       << "\nasset-class=" << ClassName(rating.insulation) << "\nasset-winding=" << FormName(rating.winding)
       << "\nasset-built=" << EraName(rating.era) << "\nasset-base=" << NumberText(rating.baseTemperatureC)
       << "\nasset-min-mohm=" << NumberText(rating.own.minResistanceMegaOhm)
       << "\nasset-min-pi=" << NumberText(rating.own.minPolarisationIndex)
       << "\nasset-min-dar=" << NumberText(rating.own.minAbsorptionRatio)
       << "\nasset-profile=" << Escaped(rating.profile) << "\nasset-interval=" << (rating.testIntervalMonths ? std::to_string(*rating.testIntervalMonths) : "") << "\n";
  // One line a reading, its run counted from 1: the second run's reading at 60 s of 500 V and 1200
  // MOhm is "reading=2 60 500 1200"; missing volts are written "-".
  for (std::size_t run = 0; run < entry.readings.size(); ++run) {
    for (const RecordedReading& reading : entry.readings[run]) {
      text << "reading=" << run + 1 << " " << reading.seconds << " " << NumberText(reading.volts, "-") << " "
           << NumberText(reading.megaOhm, "-") << "\n";
    }
  }
  return text.str();
}

std::optional<JournalEntry> ParseJournalText(const std::string& text, std::string& why) {
  JournalEntry entry;
  std::istringstream in(text);
  std::string line;
  bool stateSeen = false;
  bool bad = false;
  std::vector<std::pair<std::string, std::string>> values;
  // A first pass only splits the lines, so one line without '=' rejects the text before any value
  // is used; a trailing carriage return is dropped first, so CRLF files read too.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) {
      why = "the line \"" + line + "\" is not a name and its value";
      return std::nullopt;
    }
    values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  AssetRating& rating = entry.newAsset.rating;
  RunConditions& c = entry.conditions;
  // Values apply in file order: a name given twice keeps its last value, while run and reading
  // lines add up. Names not known here are passed over.
  for (const auto& [name, raw] : values) {
    const std::string value = Unescaped(raw);
    if (name == "run") {
      if (!IsUuid(value)) {
        why = "\"" + value + "\" is not a run's identity";
        return std::nullopt;
      }
      entry.runs.push_back(value);
    } else if (name == "state") {
      if (value != "downloading" && value != "downloaded") {
        why = "the state \"" + value + "\" is not known";
        return std::nullopt;
      }
      entry.downloaded = value == "downloaded";
      stateSeen = true;
    } else if (name == "ended-early") {
      entry.endedEarly = value;
    } else if (name == "taken") {
      entry.taken.text = value;
    } else if (name == "utc-offset") {
      // An offset that is not a whole number reads as 0 rather than rejecting the entry.
      entry.taken.utcOffsetMinutes = static_cast<int>(WholeOf(value).value_or(0));
    } else if (name == "host") {
      entry.host = value;
    } else if (name == "asset") {
      c.assetTag = value;
    } else if (name == "temperature") {
      c.windingC = NumberOf(value, bad);
    } else if (name == "humidity") {
      c.humidityPercent = NumberOf(value, bad);
    } else if (name == "operator") {
      c.operatorName = value;
    } else if (name == "notes") {
      c.notes = value;
    } else if (name == "asset-description") {
      entry.newAsset.description = value;
    } else if (name == "asset-location") {
      entry.newAsset.location = value;
    } else if (name == "asset-profile") {
      rating.profile = value;
    } else if (name == "asset-kind") {
      // A kind, class, winding or era name not known leaves the default in place instead of
      // failing.
      rating.kind = KindNamed(value).value_or(rating.kind);
    } else if (name == "asset-kv") {
      rating.ratedKv = NumberOf(value, bad);
    } else if (name == "asset-class") {
      rating.insulation = ClassNamed(value).value_or(rating.insulation);
    } else if (name == "asset-winding") {
      rating.winding = FormNamed(value).value_or(rating.winding);
    } else if (name == "asset-built") {
      rating.era = EraNamed(value).value_or(rating.era);
    } else if (name == "asset-base") {
      rating.baseTemperatureC = NumberOf(value, bad);
    } else if (name == "asset-interval") {
      rating.testIntervalMonths = TestIntervalMonths(NumberOf(value, bad));
    } else if (name == "asset-min-mohm") {
      rating.own.minResistanceMegaOhm = NumberOf(value, bad);
    } else if (name == "asset-min-pi") {
      rating.own.minPolarisationIndex = NumberOf(value, bad);
    } else if (name == "asset-min-dar") {
      rating.own.minAbsorptionRatio = NumberOf(value, bad);
    } else if (name == "reading") {
      std::istringstream fields(value);
      std::string run, seconds, volts, megaOhm, more;
      fields >> run >> seconds >> volts >> megaOhm;
      const std::optional<long> index = WholeOf(run);
      const std::optional<long> time = WholeOf(seconds);
      // Rejects a run number outside 1 to the runs named so far, a negative or non-whole time,
      // fewer than four fields (the fourth is then empty) or a fifth. Volts or megohms that are
      // not numbers fail later through `bad`.
      if (!index || *index < 1 || *index > static_cast<long>(entry.runs.size()) || !time || *time < 0 ||
          megaOhm.empty() || (fields >> more)) {
        why = "the reading \"" + value + "\" is not one";
        return std::nullopt;
      }
      // With two runs named, "reading=2 ..." lands in readings[1].
      entry.readings.resize(entry.runs.size());
      entry.readings[static_cast<std::size_t>(*index - 1)].push_back(
          {static_cast<int>(*time), NumberOf(volts, bad), NumberOf(megaOhm, bad)});
    }
  }
  // One bad number anywhere rejects the entry, checked only after every line was applied.
  if (bad) {
    why = "a number in it is not one";
    return std::nullopt;
  }
  if (!IsTime(entry.taken.text)) {
    why = "the time of its download, \"" + entry.taken.text + "\", is not one (YYYY-MM-DD HH:MM:SS)";
    return std::nullopt;
  }
  // A text without a state line is accepted only if it names no run; NewUuid then gives it an
  // identity that differs at every read.
  if (!stateSeen) {
    // The note of an earlier release: a download whose readings wait in savedata.
    if (!entry.runs.empty()) {
      why = "it does not say whether its download ended";
      return std::nullopt;
    }
    entry.runs.push_back(NewUuid());
    entry.earlierNote = true;
  }
  if (entry.runs.empty()) {
    why = "it names no run";
    return std::nullopt;
  }
  // A finished download gets one list a run, empty for a run with no readings, so readings[i]
  // matches runs[i].
  if (entry.downloaded) entry.readings.resize(entry.runs.size());
  return entry;
}

// With no folder in `databaseFile`, parent_path is empty and both paths are relative to the
// working folder.
RunJournal::RunJournal(const std::string& databaseFile) {
  const std::filesystem::path beside = PathOf(databaseFile).parent_path();
  folder_ = Utf8Of(beside / kFolder);
  legacyNote_ = Utf8Of(beside / kLegacyNote);
}

bool RunJournal::Write(JournalEntry& entry, std::string& error) const {
  std::error_code made;
  // A folder that cannot be made is not reported here; the write that follows decides the result.
  std::filesystem::create_directories(PathOf(folder_), made);
  // An earlier release's note becomes an entry of the folder, then goes.
  const std::string earlier = entry.file == legacyNote_ ? entry.file : std::string();
  // A new entry, or the earlier note, is named after its first run, so `runs` must not be empty;
  // an entry already in the folder keeps its file.
  if (entry.file.empty() || !earlier.empty()) entry.file = Utf8Of(PathOf(folder_) / (entry.runs.front() + kEnding));
  const std::string text = JournalText(entry);
  ReplacingFile file(entry.file);
  if (!file.Open() || !file.Write(text.data(), text.size()) || !file.Commit()) {
    error = file.Error();
    // The note's path is given back so the entry still reads as the earlier note and a later Write
    // moves it again.
    if (!earlier.empty()) entry.file = earlier;
    return false;
  }
  // The note goes only after the new file is committed, so neither copy is ever missing from the
  // disk; a failed remove is ignored.
  if (!earlier.empty()) {
    std::error_code ignored;
    std::filesystem::remove(PathOf(earlier), ignored);
    entry.earlierNote = false;
  }
  return true;
}

void RunJournal::Remove(const JournalEntry& entry) const {
  if (entry.file.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(PathOf(entry.file), ignored);
}

RunJournal::Contents RunJournal::Read() const {
  Contents contents;
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a missing folder yields no items instead of throwing. A set-aside file
  // ends in .unreadable, so the extension test passes it over.
  for (const auto& item : std::filesystem::directory_iterator(PathOf(folder_), error)) {
    if (item.path().extension() == kEnding) files.push_back(Utf8Of(item.path()));
  }
  if (std::filesystem::exists(PathOf(legacyNote_), error)) files.push_back(legacyNote_);
  for (const std::string& file : files) {
    std::ifstream in(PathOf(file), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    // A file that could not be opened is not parsed and is listed as unreadable.
    std::optional<JournalEntry> entry = in ? ParseJournalText(text.str(), why) : std::nullopt;
    if (!in) why = "it cannot be read";
    if (!entry) {
      contents.unreadable.push_back({file, why});
      continue;
    }
    entry->file = file;
    contents.entries.push_back(std::move(*entry));
  }
  // Text order is time order for the fixed-width time IsTime demands; the UTC offset is not
  // considered, and equal times keep the order found.
  std::stable_sort(contents.entries.begin(), contents.entries.end(),
                   [](const JournalEntry& a, const JournalEntry& b) { return a.taken.text < b.taken.text; });
  return contents;
}

void RunJournal::SetAside(const UnreadableEntry& entry) const {
  std::error_code ignored;
  // The new name no longer ends in .run, so Read passes it over; a failed rename leaves the file
  // to be found unreadable again.
  std::filesystem::rename(PathOf(entry.file), PathOf(entry.file + ".unreadable"), ignored);
}

}  // namespace kelvatrix
