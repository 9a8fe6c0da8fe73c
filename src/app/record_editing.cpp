#include "app/record_editing.h"

namespace kelvatrix {

std::optional<RunConditions> AskRunConditions(const RecordQuestions& ask, RecordStore* store,
                                              const std::string& caption, const RunConditions& current) {
  Form form = ConditionsForm(caption, current, store ? store->Assets() : std::vector<Asset>{}, ask.numbers);
  while (ask.forms.Edit(form)) {
    const ConditionsRead read = ReadConditionsForm(form, ask.numbers);
    if (!read.problem.empty()) {
      ask.dialogs.MessageBox(read.problem, caption, box::kError);
      continue;
    }
    const std::string& tag = read.conditions.assetTag;
    if (!store || tag.empty() || store->AssetByTag(tag)) return read.conditions;
    const std::string question = "There is no asset " + tag + " yet. Make it now, with its details?";
    if (ask.dialogs.MessageBox(question, caption, box::kQuestion) != box::kResultYes) continue;
    Asset fresh;
    fresh.tag = tag;
    const std::optional<Asset> made = AskAssetDetails(ask, *store, "New asset", fresh);
    if (!made) continue;
    store->AddAsset(*made);
    RunConditions conditions = read.conditions;
    conditions.assetTag = made->tag;
    return conditions;
  }
  return std::nullopt;
}

std::optional<Asset> AskAssetDetails(const RecordQuestions& ask, RecordStore& store, const std::string& caption,
                                     const Asset& asset) {
  Form form = AssetForm(caption, asset, ask.numbers);
  while (ask.forms.Edit(form)) {
    AssetRead read = ReadAssetForm(form, asset, ask.numbers);
    if (read.problem.empty()) {
      const std::optional<Asset> same = store.AssetByTag(read.asset.tag);
      if (same && same->id != asset.id) read.problem = "Another asset has the tag " + read.asset.tag + ".";
    }
    if (read.problem.empty()) return read.asset;
    ask.dialogs.MessageBox(read.problem, caption, box::kError);
  }
  return std::nullopt;
}

}  // namespace kelvatrix
