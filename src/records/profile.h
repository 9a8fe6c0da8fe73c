#pragma once
// The profiles a run is judged by: the built-in ones (IEEE 43-2013 for rotating machines;
// ANSI/NETA MTS-2019's minimums by voltage class for other apparatus, corrected to 20 degC
// by the oil-immersed factors or, for solid insulation, by halving per 10 degC as a rule
// of thumb), which row of a table by rated voltage applies, and what a plant's own profile
// may not be. Standard library only.

#include <optional>
#include <string>
#include <vector>

#include "store/profile_record.h"

namespace kelvatrix {

// The profiles every records database has, in the order they are listed.
const std::vector<Profile>& BuiltInProfiles();
// The built-in profile an asset of `kind` is judged by unless it names another.
const Profile& DefaultProfile(AssetKind kind);
// A built-in profile by name, or nothing.
const Profile* BuiltInProfile(const std::string& name);

// The row of `rows` that equipment rated `ratedVolts` falls in: the first whose rating is
// not below it (between two rows, the next one up), or the last for anything above.
const VoltageClassRow* RowForRating(const std::vector<VoltageClassRow>& rows, double ratedVolts);

// What in `profile` no judgement could use, in words ("the factor table is not in
// ascending order of temperature"), or nothing.
std::optional<std::string> ProfileProblem(const Profile& profile);

}  // namespace kelvatrix
