// The profiles window's logic on the records worker: the built-in profiles listed first
// and left as published, a plant's own made from a copy and changed through its form, the
// runs it judges judged again only once the operator, told how many change verdict, says
// yes, and a profile an asset names kept.
#include "app/profiles_window.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/profile_form.h"
#include "odbc_test_source.h"
#include "platform/queue_message_loop.h"
#include "platform/scripted_dialogs.h"
#include "records/run_record.h"
#include "scripted_forms.h"

namespace kelvatrix {
namespace {

namespace pf = profile_field;

class ProfilesWindowTest : public ::testing::Test {
 protected:
  void Settled() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (worker.Pending() > 0 && std::chrono::steady_clock::now() < deadline) {
      loop.WaitForMessages(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
      loop.ProcessMessages();
    }
    ASSERT_EQ(worker.Pending(), 0);
  }
  std::size_t RowOf(const ProfilesWindow& window, const std::string& name) {
    for (std::size_t row = 0; row < window.Profiles().size(); ++row) {
      if (window.Profiles()[row].name == name) return row;
    }
    ADD_FAILURE() << name << " is not listed";
    return 0;
  }
  // A 480 V cable's run at 20 degC: 1,000 V, `megaOhm` throughout.
  std::int64_t KeepCableRun(RecordStore& store, const Asset& cable, int megaOhm, const char* when) {
    std::vector<RunRow> rows;
    for (int t = 1; t <= 60; ++t) rows.push_back({std::to_string(t), "1000", std::to_string(megaOhm), "M ohm"});
    RunConditions conditions;
    conditions.windingC = 20;
    // Judged as the program judges a download: by the profile its asset names.
    TestRun run = RecordsOfDownload(rows, cable, conditions, {when, 60}, "bench")[0];
    AssessRun(run, cable, ProfileFor(store, cable));
    return store.KeepRun(run);
  }
  VerdictKind VerdictOf(RecordStore& store, std::int64_t run) { return store.Run(run)->verdict; }

  test::OdbcTestSource source;
  ScriptedDialogs dialogs;
  test::ScriptedForms forms;
  QueueMessageLoop loop;
  RecordsWorker worker{"DSN=kelvatrix", loop};
};

TEST_F(ProfilesWindowTest, APlantsOwnIsCopiedChangedAndItsRunsJudgedAgainWhenAsked) {
  ProfilesWindow window(worker, dialogs);
  window.Refresh();
  Settled();
  ASSERT_EQ(window.Profiles().size(), BuiltInProfiles().size());
  EXPECT_EQ(window.Columns(window.Profiles()[0]), (std::vector<std::string>{"IEEE 43-2013", "rotating machine", "built in", "IEEE 43-2013"}));

  // A built-in profile stays as published.
  EXPECT_FALSE(window.Change(0, forms));
  EXPECT_NE(dialogs.Shown().back().text.find("is built in and stays as published: Copy... makes a plant's own"),
            std::string::npos);

  // Copied under a name of its own; a built-in one's is refused in the form.
  const std::size_t solid = RowOf(window, "NETA MTS-2019, solid insulation");
  forms.Fill({{pf::kName, "NETA MTS-2019, oil-immersed"}}).Fill({{pf::kName, "Plant cables"}});
  ASSERT_TRUE(window.Copy(solid, forms));
  Settled();
  EXPECT_EQ(forms.shown[0].Field(pf::kName).value, "Copy of NETA MTS-2019, solid insulation");
  EXPECT_EQ(dialogs.Shown().back().text, "Name: \"NETA MTS-2019, oil-immersed\" is a built-in profile's name.");
  EXPECT_EQ(forms.shown[1].focus, pf::kName);
  ASSERT_EQ(window.Profiles().size(), BuiltInProfiles().size() + 1);
  const std::size_t own = window.RowToSelect("");
  EXPECT_EQ(window.Profiles()[own].name, "Plant cables");
  EXPECT_EQ(window.Columns(window.Profiles()[own])[2], "1");
  // Nor may a copy take a plant's own name.
  forms.Fill({{pf::kName, "Plant cables"}}).Cancel();
  EXPECT_FALSE(window.Copy(own, forms));
  EXPECT_EQ(dialogs.Shown().back().text, "Another profile is named \u201cPlant cables\u201d.");

  // A 480 V cable judged by it: 80 M ohm fails the 100 M ohm row, 150 passes.
  RecordStore store("DSN=kelvatrix");
  Asset cable{0, "C-480", "Feeder to MCC 4", "", {}};
  cable.rating.kind = AssetKind::Cable;
  cable.rating.ratedKv = 0.48;
  cable.rating.profile = "Plant cables";
  cable.id = store.AddAsset(cable);
  const std::int64_t low = KeepCableRun(store, cable, 80, "2026-01-10 10:00:00");
  const std::int64_t high = KeepCableRun(store, cable, 150, "2026-02-10 10:00:00");
  ASSERT_EQ(VerdictOf(store, low), VerdictKind::Fail);

  // The plant lowers its 600 V row to 50 M ohm: asked, saying which run turns; No leaves
  // every verdict as it was given.
  forms.Fill({{pf::kRows, "600: 1000: 50: 9"}}).Fill({{pf::kRows, "600: 1000: 50; 1000: 1000: 100"}});
  dialogs.QueueAnswer(box::kResultOk);  // the refusal
  dialogs.QueueAnswer(box::kResultNo);
  ASSERT_TRUE(window.Change(own, forms));
  Settled();
  EXPECT_EQ(forms.shown.back().focus, pf::kRows) << "the table refused is shown again";
  EXPECT_EQ(dialogs.Shown().back().text,
            "Judged by \u201cPlant cables\u201d (version 2) as it is now, 1 of the 2 runs it judges change verdict:"
            "\rC-480 2026-01-10 Fail to Pass\rJudge them again now? (Judge runs again... asks later.)");
  EXPECT_EQ(VerdictOf(store, low), VerdictKind::Fail);
  EXPECT_EQ(store.Run(low)->profileVersion, 1);

  // Asked later, Yes: both runs are judged by version 2.
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window.JudgeRunsAgain(RowOf(window, "Plant cables")));
  Settled();
  EXPECT_EQ(VerdictOf(store, low), VerdictKind::Pass);
  EXPECT_EQ(VerdictOf(store, high), VerdictKind::Pass);
  EXPECT_EQ(store.Run(low)->profileVersion, 2);
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window.JudgeRunsAgain(RowOf(window, "Plant cables")));
  Settled();
  EXPECT_EQ(dialogs.Shown().back().text,
            "Judged by \u201cPlant cables\u201d (version 2) as it is now, none of the 2 runs it judges changes verdict.");

  // Kept while an asset names it; a built-in one is never deleted.
  dialogs.QueueAnswer(box::kResultYes);
  ASSERT_TRUE(window.Delete(RowOf(window, "Plant cables")));
  Settled();
  EXPECT_NE(dialogs.Shown().back().text.find("The profile could not be deleted"), std::string::npos)
      << dialogs.Shown().back().text;
  EXPECT_EQ(window.Profiles().size(), BuiltInProfiles().size() + 1);
  EXPECT_FALSE(window.Delete(0));
}

// The built-in IEEE 43-2013 profile judges as the records did before profiles: runs of
// every kind of verdict, kept then, judged again by it, keep every verdict.
TEST_F(ProfilesWindowTest, EveryStoredIeeeRunKeepsItsVerdict) {
  RecordStore store("DSN=kelvatrix");
  std::vector<VerdictKind> kept;
  const struct {
    const char* tag;
    double kv;
    InsulationClass insulation;
    WindingEra era;
    int megaOhm;
    std::optional<double> windingC;
  } motors[] = {{"M-1", 6.6, InsulationClass::F, WindingEra::From1970, 3000, 30.0},   // Pass
                {"M-2", 6.6, InsulationClass::F, WindingEra::From1970, 60, 40.0},     // Fail: 100 M ohm
                {"M-3", 11, InsulationClass::B, WindingEra::Before1970, 10, 45.0},   // Pass: kV + 1
                {"M-4", 6.6, InsulationClass::F, WindingEra::From1970, 3000, std::nullopt}};  // Not assessed
  for (const auto& m : motors) {
    Asset motor{0, m.tag, "", "", {}};
    motor.rating.ratedKv = m.kv;
    motor.rating.insulation = m.insulation;
    motor.rating.winding = WindingForm::FormWound;
    motor.rating.era = m.era;
    motor.id = store.AddAsset(motor);
    std::vector<RunRow> rows;
    for (int t = 1; t <= 600; ++t)
      rows.push_back({std::to_string(t), "5000", std::to_string(m.megaOhm * (1 + t / 300.0)), "M ohm"});
    RunConditions conditions;
    conditions.windingC = m.windingC;
    const TestRun run = RecordsOfDownload(rows, motor, conditions, {"2026-01-10 10:00:00", 60}, "bench")[0];
    kept.push_back(run.verdict);
    store.KeepRun(run);
  }
  EXPECT_EQ(kept, (std::vector<VerdictKind>{VerdictKind::Pass, VerdictKind::Fail, VerdictKind::Pass,
                                            VerdictKind::NotAssessed}));
  ProfilesWindow window(worker, dialogs);
  window.Refresh();
  Settled();
  ASSERT_TRUE(window.JudgeRunsAgain(RowOf(window, "IEEE 43-2013")));
  Settled();
  EXPECT_EQ(dialogs.Shown().back().text,
            "Judged by \u201cIEEE 43-2013\u201d as it is now, none of the 4 runs it judges changes verdict.");
}

}  // namespace
}  // namespace kelvatrix
