/*
 * Asks the operator for a run's conditions or an asset's details through a form, looping until the
 * form reads without a problem or is cancelled. A typed asset is settled against `assets` in this
 * order: empty text or an exact tag passes, and a single partial match by AssetMatches takes that
 * asset's tag. Several matches are listed for the operator to choose from. No match leads, after a
 * yes, into AskAssetDetails, and the new asset is returned beside the conditions.
 */
#include "app/record_editing.h"

#include <algorithm>

namespace kelvatrix {
namespace {

// Exact tag comparison; the first asset found, or nullptr when none has it.
const Asset* Tagged(const std::vector<Asset>& assets, const std::string& tag) {
  const auto found = std::find_if(assets.begin(), assets.end(), [&](const Asset& a) { return a.tag == tag; });
  return found == assets.end() ? nullptr : &*found;
}

}  // namespace

std::optional<RunRecordAnswer> AskRunConditions(const RecordQuestions& ask, const std::vector<Asset>& assets,
                                                const std::string& caption, const RunConditions& current) {
  Form form = ConditionsForm(caption, current, assets, ask.numbers);
  while (ask.forms.Edit(form)) {
    const ConditionsRead read = ReadConditionsForm(form, ask.numbers);
    // Focus is set before the checks so any refusal below reshows the form on its field.
    form.focus = read.field;
    if (!read.problem.empty()) {
      ask.dialogs.MessageBox(read.problem, caption, box::kError);
      continue;
    }
    RunRecordAnswer answer{read.conditions, std::nullopt};
    std::string& tag = answer.conditions.assetTag;
    if (tag.empty() || Tagged(assets, tag)) return answer;
    // Part of one asset's tag or description is that asset ("boiler" for M-103 "Boiler
    // feed pump"); of several, the operator chooses.
    std::vector<const Asset*> holding;
    for (const Asset& asset : assets) {
      if (AssetMatches(asset, tag)) holding.push_back(&asset);
    }
    if (holding.size() == 1) {
      tag = holding.front()->tag;
      return answer;
    }
    form.focus = field::kAsset;
    if (holding.size() > 1) {
      std::string names;
      // At most six tags are named: eight matches list six tags, then ", ...".
      for (std::size_t i = 0; i < holding.size() && i < 6; ++i) names += (i ? ", " : "") + holding[i]->tag;
      if (holding.size() > 6) names += ", ...";
      ask.dialogs.MessageBox("\"" + tag + "\" is in the tag or description of " + std::to_string(holding.size()) +
                                 " assets (" + names + "): choose one, or type a new tag.",
                             caption, box::kInformation);
      continue;
    }
    const std::string question = "There is no asset " + tag + " yet. Make it now, with its details?";
    if (ask.dialogs.MessageBox(question, caption, box::kQuestion) != box::kResultYes) continue;
    Asset fresh;
    fresh.tag = tag;
    const std::optional<Asset> made = AskAssetDetails(ask, assets, "New asset", fresh);
    if (!made) continue;
    // The tag as made replaces the typed text, since the details form may have changed it.
    tag = made->tag;
    answer.newAsset = made;
    return answer;
  }
  return std::nullopt;
}

std::optional<Asset> AskAssetDetails(const RecordQuestions& ask, const std::vector<Asset>& assets,
                                     const std::string& caption, const Asset& asset) {
  Form form = AssetForm(caption, asset, ask.numbers, ask.profiles);
  while (ask.forms.Edit(form)) {
    AssetRead read = ReadAssetForm(form, asset, ask.numbers);
    if (read.problem.empty()) {
      const Asset* same = Tagged(assets, read.asset.tag);
      // The same tag on the same id is the asset being edited, not a clash.
      if (same && same->id != asset.id) {
        read.problem = "Another asset has the tag " + read.asset.tag + ".";
        read.field = field::kTag;
      }
    }
    if (read.problem.empty()) return read.asset;
    form.focus = read.field;
    ask.dialogs.MessageBox(read.problem, caption, box::kError);
  }
  return std::nullopt;
}

}  // namespace kelvatrix
