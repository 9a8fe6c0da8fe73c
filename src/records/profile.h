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

// The profile a kept run was judged by, as people read it: "IEEE 43-2013, version 1";
// a run kept before profiles were kept was judged by "IEEE 43-2013 (before profiles)".
std::string ProfileOfRunText(const TestRun& run);

// A profile in one line for a list: "NETA MTS-2019, oil-immersed (built in, transformer):
// ANSI/NETA MTS-2019 Table 100.1; base 20 °C; ..."
std::string DescribeProfile(const Profile& profile);
// Every profile as CSV, one row each, numbers with a point (UTF-8 with its mark).
std::string ProfilesCsv(const std::vector<Profile>& profiles);

// What in `profile` no judgement could use, in words ("the factor table is not in
// ascending order of temperature"), or nothing.
std::optional<std::string> ProfileProblem(const Profile& profile);

}  // namespace kelvatrix
