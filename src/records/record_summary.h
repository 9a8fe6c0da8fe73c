#pragma once
// A kept run in one line: its id and asset, R(60 s) as measured and at the base
// temperature, DAR, PI and the verdict with its reasons. What --batch prints after a
// download, and what the window shows the operator without printing. Standard library only.

#include <optional>
#include <string>

#include "platform/number_format.h"
#include "store/test_record.h"

namespace kelvatrix {

// "run 12 of M-101: R(60 s) 1,230 M ohm at 30 °C, 2,460 M ohm at 40 °C (x 2.000); DAR 1.25;
// PI 2.10; Pass".
std::string DescribeRun(const TestRun& run, const std::optional<Asset>& asset, const NumberFormat& numbers = {});
// The same without the verdict: "run 12 of M-101: R(60 s) ...; DAR 1.25; PI 2.10".
std::string DescribeRunFigures(const TestRun& run, const std::optional<Asset>& asset, const NumberFormat& numbers = {});

// Which run, and where it is filed: "run 12 of M-101", "run 3 without an asset".
std::string RunSubject(const TestRun& run, const std::optional<Asset>& asset);
// The figures for a narrow place, what matters first: "R(60 s) at 40 °C 5,600 M ohm,
// PI 3.45, DAR 1.86".
std::string DescribeRunBriefly(const TestRun& run, const NumberFormat& numbers = {});
// Why a run is not a Pass, briefly: its failed limits without their bases ("PI 1.80 is
// below 2.00"), or the first reason it was not assessed; empty for a Pass.
std::string BriefVerdictReason(const TestRun& run, const NumberFormat& numbers = {});

// A resistance in M ohm as the records show it ("1,230 M ohm", "over range" for none).
std::string MegaOhmText(const std::optional<double>& megaOhm, const NumberFormat& numbers);
// A run's corrected R(60 s), PI or DAR as everything that shows the run writes it: with the
// digits that show it below a limit it failed, as its verdict does ("99.98 M ohm", "1.998").
std::string RunFigureText(const TestRun& run, LimitFigure figure, const NumberFormat& numbers);
// A ratio, "1.86"; "not available" for none.
std::string RatioText(const std::optional<double>& ratio, const NumberFormat& numbers);
// Whether the run's reading at `seconds` was over the meter's range.
bool OverRangeAt(const TestRun& run, int seconds);
// A temperature, "30 °C"; "not given" for none.
std::string CelsiusText(const std::optional<double>& celsius, const NumberFormat& numbers);

}  // namespace kelvatrix
