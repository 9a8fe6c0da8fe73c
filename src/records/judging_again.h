#pragma once
// Runs judged again: when an asset's details change, or a plant's own profile does, the
// runs it judges keep the verdicts they were given until the operator asks to judge them
// again. What that would change is read first, so the question can say how many turn.

#include <string>
#include <vector>

#include "store/profile_record.h"
#include "store/record_store.h"

namespace kelvatrix {

// Runs judged as they would be now: how many were looked at, which change verdict, in
// words ("2026-03-01 Pass to Fail", the asset's tag first where several assets are), and
// each run as judged now, ready to keep.
struct JudgedAgain {
  int runs = 0;
  std::vector<std::string> turned;
  std::vector<std::pair<Asset, std::vector<TestRun>>> judged;
};

// The runs of `asset` (as it is, or as the operator would have it) judged by `profile`.
JudgedAgain JudgeAgain(RecordStore& store, const Asset& asset, const Profile& profile);
// The runs of every asset judged by `profile` (naming it, or a built-in one its kind's
// default) judged by it as it is now.
JudgedAgain JudgeAgain(RecordStore& store, const Profile& profile);

// Keeps what was judged: each asset with its runs at once.
void KeepJudgedAgain(RecordStore& store, const JudgedAgain& judged);

// The turned verdicts as lines of a question: the first five, then "...".
std::string TurnedLines(const std::vector<std::string>& turned);

}  // namespace kelvatrix
