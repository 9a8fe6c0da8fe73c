// Searching what people typed: letters of any case, in the scripts a plant's assets are
// named in.
#include <gtest/gtest.h>

#include "platform/case_folding.h"

namespace kelvatrix {
namespace {

TEST(CaseFolding, LettersOfAnyCaseAreOne) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"M-101 Pump", "m-101 pump"},
      {"PRÜFUNG-1", "prüfung-1"},
      {"ÀÉÎÕÜ Ø ÆÞ ×", "àéîõü ø æþ ×"},  // the multiplication sign is no letter
      {"ŁÓDŹ ŠKODA ČEŠTINA İ Ÿ", "łódź škoda čeština i ÿ"},
      {"НАСОС Ёлка ЇЖАК", "насос ёлка їжак"},
      {"ΑΝΤΛΊΑ ΣΟΦΟΣ Ώ", "αντλία σοφοσ ώ"},  // the final sigma searches as sigma
      {"straße", "straße"},
      {"\xFF\xC3 bad", "\xFF\xC3 bad"},  // not UTF-8: as it is
  };
  for (const auto& c : cases) EXPECT_EQ(FoldedCase(c.text), c.folded) << c.text;
  EXPECT_TRUE(ContainsFolded("Насос 3", "нас"));
  EXPECT_TRUE(ContainsFolded("Prüfung-1", "PRÜF"));
  EXPECT_TRUE(ContainsFolded("anything", ""));
  EXPECT_FALSE(ContainsFolded("Pumpe", "pumpen"));
}

}  // namespace
}  // namespace kelvatrix
