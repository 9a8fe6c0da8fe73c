/*
 * Judges stored runs again by a profile without writing anything: for one asset, or for every
 * asset judged by that profile, each run is read, assessed again and collected, with a line for
 * each verdict that changes. KeepJudgedAgain writes the collected assets and runs back.
 */
#include "records/judging_again.h"

#include "records/insulation_assessment.h"
#include "records/run_record.h"

namespace kelvatrix {
namespace {

void JudgeRunsOf(RecordStore& store, const Asset& asset, const Profile& profile, const std::string& prefix,
                 JudgedAgain& result) {
  std::vector<TestRun> judged;
  for (const TestRun& listed : store.RunsOf(asset.id)) {
    // A listed run that cannot be read by its id is skipped and is not counted.
    std::optional<TestRun> run = store.Run(listed.id);
    if (!run) continue;
    ++result.runs;
    const VerdictKind before = run->verdict;
    AssessRun(*run, asset, profile);
    if (run->verdict != before) {
      // Each change is written as the prefix, then the first ten characters of takenAt, then the
      // old and new verdict names.
      result.turned.push_back(prefix + run->takenAt.substr(0, 10) + " " + VerdictName(before) + " to " +
                              VerdictName(run->verdict));
    }
    judged.push_back(std::move(*run));
  }
  result.judged.emplace_back(asset, std::move(judged));
}

}  // namespace

JudgedAgain JudgeAgain(RecordStore& store, const Asset& asset, const Profile& profile) {
  JudgedAgain result;
  JudgeRunsOf(store, asset, profile, "", result);
  return result;
}

JudgedAgain JudgeAgain(RecordStore& store, const Profile& profile) {
  JudgedAgain result;
  for (const AssetSummary& summary : store.AssetSummaries()) {
    const AssetRating& rating = summary.asset.rating;
    const std::string& judgedBy = rating.profile.empty() ? BuiltInProfileFor(rating).name : rating.profile;
    // An asset naming no profile belongs to its built-in default's name. The kNoAsset entry is
    // skipped.
    if (summary.asset.id == kNoAsset || judgedBy != profile.name) continue;
    JudgeRunsOf(store, summary.asset, profile, summary.asset.tag + " ", result);
  }
  return result;
}

void KeepJudgedAgain(RecordStore& store, const JudgedAgain& judged) {
  for (const auto& [asset, runs] : judged.judged) store.ChangeAssetAndRuns(asset, runs);
}

std::string TurnedLines(const std::vector<std::string>& turned) {
  std::string lines;
  // Every line is preceded by a carriage return, so the result also starts with one.
  for (std::size_t i = 0; i < turned.size() && i < 5; ++i) lines += "\r" + turned[i];
  if (turned.size() > 5) lines += "\r...";
  return lines;
}

}  // namespace kelvatrix
