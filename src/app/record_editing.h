#pragma once
// The operator's questions about the test records, asked through the forms: a run's
// asset and conditions (a tag that names no asset yet made into one on the spot, with its
// details), and an asset's details. A form the operator filled wrongly is shown again,
// as typed, after saying what is wrong.

#include <optional>
#include <string>

#include "app/record_forms.h"
#include "platform/dialogs.h"
#include "store/record_store.h"

namespace kelvatrix {

struct RecordQuestions {
  FormDialogs& forms;
  Dialogs& dialogs;
  NumberFormat numbers;
};

// Asks for a run's asset and conditions, starting from `current`. With no store (the
// records cannot be reached) no asset is offered and a new tag is left for the records to
// make when they take the run. Nothing when the operator cancels.
std::optional<RunConditions> AskRunConditions(const RecordQuestions& ask, RecordStore* store,
                                              const std::string& caption, const RunConditions& current);

// Asks for an asset's details, starting from `asset`; a tag another asset has is refused.
// Nothing when the operator cancels. The asset is not stored.
std::optional<Asset> AskAssetDetails(const RecordQuestions& ask, RecordStore& store, const std::string& caption,
                                     const Asset& asset);

}  // namespace kelvatrix
