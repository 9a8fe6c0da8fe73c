/*
 * Keeps a download's runs in the test records on a connection opened for each attempt and, when an
 * attempt fails, leaves a note beside the database so the rest can be kept later. A Pending
 * carries what the runs are kept with: time, host, conditions, the rating a new asset gets, and
 * how many runs are already in. It lives in the note file, or in unnoted_ while the note cannot be
 * written; Waiting, WaitingSince and KeepWaiting look at unnoted_ first. Success clears both.
 */
#include "app/run_keeper.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/replacing_file.h"
#include "store/record_store.h"

namespace kelvatrix {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// One value a line: backslashes, line ends and nothing else escaped.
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

std::string NumberText(const std::optional<double>& value) {
  if (!value) return {};
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, *value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

// A value with anything after the number reads as none, and so does a key missing from the note,
// which reads as empty.
std::optional<double> NumberOf(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Not a number gives 0, and digits followed by other text give the digits: "12x" is 12.
int IntegerOf(const std::string& text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string RecordsConnection(const std::string& name) {
  // A bare name is taken as a data source name: "Plant" becomes "DSN=Plant"; text holding '=' is
  // used unchanged.
  return name.find('=') == std::string::npos ? "DSN=" + name : name;
}

std::string WaitingRunNotePath(const std::string& databaseFile) {
  const std::filesystem::path database = PathOf(databaseFile);
  const std::u8string folder = database.parent_path().u8string();
  const std::string text(folder.begin(), folder.end());
  // The same file name RunJournal reads as the earlier release's note; a database with no folder
  // puts it in the working folder.
  return (text.empty() ? std::string() : text + "/") + "kelvatrix-run-to-keep.txt";
}

RunKeeper::RunKeeper(std::string connection, std::string notePath)
    : connection_(std::move(connection)), notePath_(std::move(notePath)) {}

KeptRuns RunKeeper::KeepDownload(const std::vector<RunRow>& rows) {
  // A fresh attempt: now, this host, the keeper's conditions and new-asset rating, and no run kept
  // yet.
  return Keep(rows, {LocalTimeNow(), HostName(), conditions_, newAssetRating_, 0});
}

// A note on disk counts even with empty values, as ReadNote gives a Pending whenever the file
// opens.
bool RunKeeper::Waiting() const { return unnoted_.has_value() || ReadNote().has_value(); }

std::string RunKeeper::WaitingSince() const {
  const std::optional<Pending> pending = unnoted_ ? unnoted_ : ReadNote();
  return pending ? pending->when.text : std::string();
}

KeptRuns RunKeeper::KeepWaiting(const std::vector<RunRow>& rows) {
  // `rows` must be the same download as the pending, as keptRuns counts into the runs built from
  // them; with no pending there is nothing to do and no error.
  std::optional<Pending> pending = unnoted_ ? unnoted_ : ReadNote();
  if (!pending) return {};
  return Keep(rows, *pending);
}

void RunKeeper::Forget() {
  unnoted_.reset();
  std::error_code ignored;
  std::filesystem::remove(PathOf(notePath_), ignored);
}

KeptRuns RunKeeper::Keep(const std::vector<RunRow>& rows, Pending pending) {
  KeptRuns kept;
  try {
    RecordStore store(connection_);
    // A tag not yet in the records is added with the noted rating; if a run then fails, the next
    // attempt finds that asset by its tag instead of adding it again.
    if (!pending.conditions.assetTag.empty()) {
      kept.asset = store.AssetByTag(pending.conditions.assetTag);
      if (!kept.asset) {
        Asset asset;
        asset.tag = pending.conditions.assetTag;
        asset.rating = pending.newAsset;
        asset.id = store.AddAsset(asset);
        kept.asset = asset;
      }
    }
    std::vector<TestRun> runs = RecordsOfDownload(rows, kept.asset, pending.conditions, pending.when, pending.host);
    // keptRuns grows after each run is stored, so a failure at the second of three leaves 1 and
    // the next attempt starts at the second.
    for (std::size_t i = static_cast<std::size_t>(pending.keptRuns); i < runs.size(); ++i) {
      runs[i].id = store.KeepRun(runs[i]);
      ++pending.keptRuns;
      kept.runs.push_back(std::move(runs[i]));
    }
  } catch (const std::exception& error) {
    kept.error = error.what();
    std::string noteError;
    // Once the note holds the pending, the memory copy is dropped; otherwise it stays in memory
    // and the error says so.
    if (WriteNote(pending, noteError)) {
      unnoted_.reset();
    } else {
      unnoted_ = pending;
      kept.error += "; and the note that the run waits to be kept could not be written (" + noteError +
                    "): keep it before this program ends";
    }
    return kept;
  }
  Forget();
  return kept;
}

std::optional<RunKeeper::Pending> RunKeeper::ReadNote() const {
  std::ifstream in(PathOf(notePath_), std::ios::binary);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    // Lines without '=' are passed over, and a name given twice keeps its last value.
    if (equals != std::string::npos) values[line.substr(0, equals)] = Unescaped(line.substr(equals + 1));
  }
  Pending pending;
  // Keys missing from the note read as empty through the map: empty texts, no numbers, default
  // choices.
  pending.when = {values["taken"], IntegerOf(values["utc-offset"])};
  pending.host = values["host"];
  pending.conditions.assetTag = values["asset"];
  pending.conditions.windingC = NumberOf(values["temperature"]);
  pending.conditions.humidityPercent = NumberOf(values["humidity"]);
  pending.conditions.operatorName = values["operator"];
  pending.conditions.notes = values["notes"];
  AssetRating& rating = pending.newAsset;
  rating.kind = KindNamed(values["asset-kind"]).value_or(rating.kind);
  rating.ratedKv = NumberOf(values["asset-kv"]);
  rating.insulation = ClassNamed(values["asset-class"]).value_or(rating.insulation);
  rating.winding = FormNamed(values["asset-winding"]).value_or(rating.winding);
  rating.era = EraNamed(values["asset-built"]).value_or(rating.era);
  // Only the base temperature keeps its default when the note gives none.
  rating.baseTemperatureC = NumberOf(values["asset-base"]).value_or(rating.baseTemperatureC);
  rating.own = {NumberOf(values["asset-min-mohm"]), NumberOf(values["asset-min-pi"]), NumberOf(values["asset-min-dar"])};
  pending.keptRuns = IntegerOf(values["kept-runs"]);
  return pending;
}

bool RunKeeper::WriteNote(const Pending& pending, std::string& error) const {
  std::ostringstream text;
  // No state or run line is written, which is how ParseJournalText tells this note from a journal
  // entry; kept-runs lets a later attempt skip runs already stored.
  text << "# Kelvatrix: the download in savedata waits to be kept in the test records.\n"
       << "# It is kept before the table is next emptied; remove this file to let it go.\n"
       << "taken=" << Escaped(pending.when.text) << "\nutc-offset=" << pending.when.utcOffsetMinutes
       << "\nhost=" << Escaped(pending.host) << "\nasset=" << Escaped(pending.conditions.assetTag)
       << "\ntemperature=" << NumberText(pending.conditions.windingC)
       << "\nhumidity=" << NumberText(pending.conditions.humidityPercent)
       << "\noperator=" << Escaped(pending.conditions.operatorName) << "\nnotes=" << Escaped(pending.conditions.notes)
       << "\nasset-kind=" << KindName(pending.newAsset.kind) << "\nasset-kv=" << NumberText(pending.newAsset.ratedKv)
       << "\nasset-class=" << ClassName(pending.newAsset.insulation)
       << "\nasset-winding=" << FormName(pending.newAsset.winding) << "\nasset-built=" << EraName(pending.newAsset.era)
       << "\nasset-base=" << NumberText(pending.newAsset.baseTemperatureC)
       << "\nasset-min-mohm=" << NumberText(pending.newAsset.own.minResistanceMegaOhm)
       << "\nasset-min-pi=" << NumberText(pending.newAsset.own.minPolarisationIndex)
       << "\nasset-min-dar=" << NumberText(pending.newAsset.own.minAbsorptionRatio) << "\nkept-runs=" << pending.keptRuns
       << "\n";
  const std::string bytes = text.str();
  ReplacingFile note(notePath_);
  if (note.Open() && note.Write(bytes.data(), bytes.size()) && note.Commit()) return true;
  error = note.Error();
  return false;
}

}  // namespace kelvatrix
