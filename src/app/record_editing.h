#pragma once
// The operator's questions about the test records, asked through the forms: a run's asset
// and conditions (a tag that names no asset yet made into one, with its details, when the
// run is kept), and an asset's details. A form filled wrongly is shown again, as typed,
// in the field refused, after saying what is wrong. The assets offered are those last read
// from the records: the questions never wait on a database.

#include <optional>
#include <string>
#include <vector>

#include "app/record_forms.h"
#include "platform/dialogs.h"
#include "store/test_record.h"

namespace kelvatrix {

struct RecordQuestions {
  FormDialogs& forms;
  Dialogs& dialogs;
  NumberFormat numbers;
  // The profiles an asset may name, as last read from the records (the built-in ones
  // first); empty: the built-in ones.
  std::vector<std::string> profiles = {};
};

// What Run record... gives: the run's conditions, and the asset to make where their tag
// names none of `assets` (nothing where it names one, or none).
struct RunRecordAnswer {
  RunConditions conditions;
  std::optional<Asset> newAsset;
};

// Asks for a run's asset and conditions, starting from `current`. Text that is no asset's
// tag but found in exactly one asset's tag or description takes that asset; a tag no
// asset has is made into one after a question, with its details. Nothing when the
// operator cancels.
std::optional<RunRecordAnswer> AskRunConditions(const RecordQuestions& ask, const std::vector<Asset>& assets,
                                                const std::string& caption, const RunConditions& current);

// Asks for an asset's details, starting from `asset`; a tag another of `assets` has is
// refused. Nothing when the operator cancels.
std::optional<Asset> AskAssetDetails(const RecordQuestions& ask, const std::vector<Asset>& assets,
                                     const std::string& caption, const Asset& asset);

}  // namespace kelvatrix
