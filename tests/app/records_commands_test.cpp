// The records commands of the command line, against a records database of two runs of an
// asset and one run without: listed, exported as CSV, printed, and each wrong word named.
#include "app/records_commands.h"
#include "platform/user_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <sstream>

#include "odbc_test_source.h"
#include "records/profile.h"
#include "store/record_store.h"
#include "window_logic_fixture.h"

namespace kelvatrix {
namespace {

// Every test starts from one asset, M-101, with two runs a year apart and a third run without an
// asset; ids holds the three run ids in that order.
class RecordsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordStore store("DSN=kelvatrix");
    Asset motor;
    motor.tag = "M-101";
    motor.description = "Feed pump";
    motor.id = store.AddAsset(motor);
    std::vector<RunRow> rows;
    // Sixty readings at 5000 V with the resistance rising 10 M ohm a second, so the first exported
    // reading is 1 s, 5000 V, 10 M ohm.
    for (int t = 1; t <= 60; ++t) rows.push_back({std::to_string(t), "5000", std::to_string(t * 10), "M ohm"});
    for (const auto& [asset, when] : {std::pair{std::optional<Asset>(motor), "2025-06-01 10:00:00"},
                                      std::pair{std::optional<Asset>(motor), "2026-06-01 10:00:00"},
                                      std::pair{std::optional<Asset>(), "2026-07-01 10:00:00"}}) {
      TestRun run = RecordsOfDownload(rows, asset, {}, {when, 0}, "bench-1")[0];
      ids.push_back(store.KeepRun(run));
    }
  }
  // Runs the words as the command line gives them; the exit status.
  int Run(std::vector<std::string> words) {
    // Every command is pointed at the test database, with --records written before the command's
    // own words as a user would write it.
    words.insert(words.begin(), {"--records", "DSN=kelvatrix"});
    const CommandLineResult parsed = ParseCommandLine(words);
    EXPECT_TRUE(parsed.options) << parsed.error;
    out.str({});
    err.str({});
    return RunRecordsCommand(*parsed.options, Settings(), {out, err, &jobs, "13/12/2026 09:00", "kelvatrix"});
  }
  std::string Settings() const { return source.Dir() + "/settings/kelvatrix.conf"; }
  // Read as bytes so the byte-order mark and the "\r\n" line ends are compared as written.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test::OdbcTestSource source;
  test::RecordingJobs jobs;
  std::ostringstream out, err;
  std::vector<std::int64_t> ids;
};

TEST_F(RecordsCommandsTest, ListedExportedAndPrinted) {
  ASSERT_EQ(Run({"--records-list"}), 0) << err.str();
  // One line per asset gives the tag, the number of runs, the latest run's time and verdict, the
  // kind and the description; an unset kind shows as rotating machine.
  EXPECT_NE(out.str().find("M-101       2     2026-06-01 10:00:00  Not assessed  rotating machine  Feed pump"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("(no asset)"), std::string::npos) << "runs without an asset are counted too";

  ASSERT_EQ(Run({"--records-list", "M-101"}), 0) << err.str();
  EXPECT_NE(out.str().find("\n" + std::to_string(ids[0]) + " "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("2025-06-01 10:00:00"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("2026-07-01"), std::string::npos) << "not a run of M-101";

  // The file name has a non-ASCII letter and a blank, so the export must take such a path.
  const std::string csv = source.Dir() + "/Pr\u00fcfung run.csv";
  ASSERT_EQ(Run({"--export-run", std::to_string(ids[1]), csv}), 0) << err.str();
  EXPECT_EQ(out.str(), "export: run " + std::to_string(ids[1]) + ", 60 readings written to " + csv + "\n");
  const std::string readings = Read(csv);
  // The file starts with the UTF-8 byte-order mark, followed by key,value lines for the run and
  // its asset.
  EXPECT_EQ(readings.rfind("\xEF\xBB\xBFrun," + std::to_string(ids[1]) + "\r\nasset,M-101\r\n", 0), 0u) << readings;
  EXPECT_NE(readings.find("\r\n\r\ntime_s,voltage_v,resistance_mohm,over_range\r\n1,5000,10,"), std::string::npos)
      << readings;

  const std::string history = source.Dir() + "/m101.csv";
  ASSERT_EQ(Run({"--export-history", "M-101", history}), 0) << err.str();
  const std::string lines = Read(history);
  // There are three line ends: a header and one line for each of M-101's two runs, without the run
  // that has no asset.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;

  ASSERT_EQ(Run({"--print-run", std::to_string(ids[0])}), 0) << err.str();
  // The print goes to RecordingJobs, which keeps the last job so that its canvas can be searched
  // for the description.
  EXPECT_EQ(out.str(), "print record: Record " + std::to_string(ids[0]) + " M-101, 1 page to recorder\n");
  EXPECT_GE(jobs.last.canvas.IndexOfText("Feed pump"), 0);
}

// The profiles runs are judged by: the built-in ones and the plant's own, listed and as CSV.
TEST_F(RecordsCommandsTest, ProfilesAreListedAndExported) {
  {
    // Kept in a block of its own so this connection is done with before the commands run.
    RecordStore store("DSN=kelvatrix");
    Profile own = *BuiltInProfile("NETA MTS-2019, oil-immersed");
    own.name = "Werk 3, \u00d6ltrafos";
    own.source = "Werknorm 7";
    own.darMinimum = 1.3;
    own.dar = AbsorptionRatio::R60ToR15;
    store.SaveProfile(own);
  }
  ASSERT_EQ(Run({"--profiles"}), 0) << err.str();
  // The built-in IEEE profile is listed first: the name with built in and its kind, then the
  // source, base and correction, the minimum rule, the PI rule and the DAR.
  EXPECT_EQ(out.str().rfind("IEEE 43-2013 (built in, rotating machine): IEEE 43-2013; base 40 \u00b0C, halving per 10 "
                            "\u00b0C; IEEE 43 by winding; minimum PI by insulation class, not assessed above 5000 M ohm; "
                            "DAR = R(60 s)/R(30 s)\n",
                            0),
            0u)
      << out.str();
  EXPECT_NE(out.str().find("NETA MTS-2019, solid insulation (built in, cable): ANSI/NETA MTS-2019 Table 100.1; base 20 "
                           "\u00b0C, halving per 10 \u00b0C (a rule of thumb); minimum R(60 s) by rated voltage (rated "
                           "V:test V:M ohm 250:500:25;600:1000:100;"),
            std::string::npos)
      << out.str();
  // The plant's own profile shows its version in place of "built in", and writes its factors with
  // "." before the decimals.
  EXPECT_NE(out.str().find("Werk 3, \u00d6ltrafos (version 1, transformer): Werknorm 7; base 20 \u00b0C, oil-immersed "
                           "insulation factors 10:0.5;20:1;25:1.4;30:1.98;35:2.8;40:3.95;50:7.85;"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("minimum DAR 1.3; DAR = R(60 s)/R(15 s)\n"), std::string::npos) << out.str();

  const std::string file = source.Dir() + "/profiles.csv";
  ASSERT_EQ(Run({"--export-profiles", file}), 0) << err.str();
  // Four profiles: the built-in ones and the one saved above.
  EXPECT_EQ(out.str(), "export: 4 profiles written to " + file + "\n");
  const std::string csv = Read(file);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5) << csv;
  EXPECT_NE(csv.find("\r\n\"Werk 3, \u00d6ltrafos\",1,0,transformer,Werknorm 7,20,factor table,"), std::string::npos)
      << csv;
}

// A window's start remembers where its records are, a batch does not; a start without
// --records uses what was remembered.
// The plant's figures are shown and set on the command line, and its state listed for
// scripts: an asset a line, most urgent first, as CSV or tab-separated.
TEST_F(RecordsCommandsTest, ThePlantsStateIsListedAndItsFiguresSet) {
  // With nothing set, the plant has a 12-month interval and watches for a 50 % fall of R(60 s) and
  // a PI fall of more than 25 %.
  ASSERT_EQ(Run({"--plant-settings"}), 0) << err.str();
  EXPECT_EQ(out.str(), "plant: test interval 12 months; Watch at a fall of R(60 s) of 50 % or more against the "
                       "previous comparable run, or of PI of more than 25 % below the first recorded\n");
  ASSERT_EQ(Run({"--plant-interval", "6", "--plant-watch-fall", "40"}), 0) << err.str();
  EXPECT_NE(out.str().find("test interval 6 months; Watch at a fall of R(60 s) of 40 %"), std::string::npos) << out.str();
  EXPECT_EQ(RecordStore("DSN=kelvatrix").Plant().intervalMonths, 6);

  ASSERT_EQ(Run({"--records-due", "csv"}), 0) << err.str();
  const std::string csv = out.str();
  EXPECT_EQ(csv.rfind("tag,state,last_test,last_verdict,next_due,interval_months,runs,watch,forecast\r\n", 0), 0u) << csv;
  EXPECT_NE(csv.find("\r\nM-101,"), std::string::npos) << csv;
  // M-101's next due is its last test plus the 6 months just set; with only two runs there is no
  // forecast, and its watch column is empty.
  EXPECT_NE(csv.find(",2026-06-01,Not assessed,2026-12-01,6,2,,no forecast: fewer than three runs\r\n"),
            std::string::npos)
      << csv;
  ASSERT_EQ(Run({"--records-due"}), 0) << err.str();
  EXPECT_EQ(out.str().rfind("tag\tstate\t", 0), 0u) << out.str();

  const std::vector<std::vector<std::string>> wrongs{
      {"--plant-interval", "0"}, {"--plant-interval", "1.5"}, {"--plant-watch-fall", "150"}};
  for (const std::vector<std::string>& wrong : wrongs) {
    // Each wrong figure is refused when the words are parsed, with no --records given at all.
    EXPECT_FALSE(ParseCommandLine(wrong).options) << wrong[0] << " " << wrong[1];
  }
  EXPECT_EQ(ParseCommandLine({"--plant-watch-fall", "150"}).error,
            "--plant-watch-fall needs a percentage (1 to 99), not '150'");
}

TEST_F(RecordsCommandsTest, TheWindowRemembersWhereTheRecordsAre) {
  // Each start reads the settings file the previous one left, so the order of these checks
  // matters.
  const auto settingsOf = [&](std::vector<std::string> words) {
    return StartupSettingsOf(*ParseCommandLine(words).options, "kelvatrix", source.Settings(), Settings());
  };
  EXPECT_EQ(settingsOf({}).records, "DSN=kelvatrix");
  // A bare name becomes "DSN=" and that name, while a string that already holds "=" is kept as
  // given.
  EXPECT_EQ(settingsOf({"--batch", "--records", "plant"}).records, "DSN=plant");
  EXPECT_EQ(settingsOf({}).records, "DSN=kelvatrix") << "a batch's --records is not remembered";
  EXPECT_EQ(settingsOf({"--records", "Driver=PostgreSQL Unicode;Database=plant records"}).records,
            "Driver=PostgreSQL Unicode;Database=plant records");
  EXPECT_EQ(settingsOf({}).records, "Driver=PostgreSQL Unicode;Database=plant records");
  EXPECT_EQ(settingsOf({"--records", "plant-records"}).records, "DSN=plant-records");
  EXPECT_TRUE(settingsOf({}).operatorPresent);
  EXPECT_FALSE(settingsOf({"--batch"}).operatorPresent);
  // The records commands go there too, and say why they cannot reach it.
  EXPECT_EQ(Run({"--records-list"}), 0) << "--records given: " << err.str();
  const CommandLineResult remembered = ParseCommandLine({"--records-list"});
  // Without --records the command goes to what the last start remembered, plant-records, which is
  // not the test database, so it fails with status 1.
  EXPECT_EQ(RunRecordsCommand(*remembered.options, Settings(), {out, err, &jobs, "", "kelvatrix"}), 1);
  EXPECT_NE(err.str().find("records: "), std::string::npos) << err.str();
}

// A connection string with a password is never written out, and remembered only in a
// settings file nobody else may read.
TEST_F(RecordsCommandsTest, APasswordIsRememberedOnlyWhereOthersCannotReadIt) {
  // Starts with the given --records and returns what was written to standard error meanwhile.
  const auto startWith = [&](const std::string& records) {
    ::testing::internal::CaptureStderr();
    StartupSettingsOf(*ParseCommandLine({"--records", records}).options, "kelvatrix", source.Settings(), Settings());
    return ::testing::internal::GetCapturedStderr();
  };
  const std::string secret = "Driver=PostgreSQL Unicode;UID=bench;PWD=s3cret-pw";
  EXPECT_EQ(startWith(secret), "");
  // The program made the settings file, so the password is remembered there.
  EXPECT_EQ(ReadUserSetting(Settings(), "records"), secret) << "the file the program made is the user's alone";
#ifndef _WIN32
  // Lets group and others read the file; this part runs outside Windows only.
  std::filesystem::permissions(Settings(), std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  const std::string said = startWith(secret + "2");
  // The new string is then not remembered, and the message does not repeat the password; the old
  // value stays.
  EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
  EXPECT_NE(said.find("not remembered"), std::string::npos) << said;
  EXPECT_EQ(ReadUserSetting(Settings(), "records"), secret);
  // A bare data source name carries no password, so it is remembered even in the readable file.
  EXPECT_EQ(startWith("plant"), "") << "a data source's name is remembered anywhere";
  EXPECT_EQ(ReadUserSetting(Settings(), "records"), "plant");
#endif
}

TEST_F(RecordsCommandsTest, WrongWordsAreNamed) {
  const struct {
    std::vector<std::string> words;
    std::string said;
  } cases[] = {
      {{"--records-list", "X-9"}, "records: no asset has the tag 'X-9'\n"},
      {{"--export-run", "999", "a.csv"}, "records: there is no run 999\n"},
      {{"--print-run", "999"}, "records: there is no run 999\n"},
      {{"--export-history", "X-9", "a.csv"}, "records: no asset has the tag 'X-9'\n"},
  };
  // Each wrong word exits with status 1 and gives exactly its message on err.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.words), 1);
    EXPECT_EQ(err.str(), c.said);
  }
  // A file that cannot be written, a records database that cannot be reached.
  EXPECT_EQ(Run({"--export-history", "M-101", source.Dir() + "/no/such/folder/m.csv"}), 1);
  EXPECT_EQ(err.str().rfind("export: ", 0), 0u) << err.str();
  // The unreachable connection string holds a password, which the message must not repeat.
  const CommandLineResult elsewhere = ParseCommandLine({"--records", "DSN=nowhere-dsn;PWD=s3cret", "--records-list"});
  EXPECT_EQ(RunRecordsCommand(*elsewhere.options, Settings(), {out, err, &jobs, "", "kelvatrix"}), 1);
  EXPECT_NE(err.str().find("records: "), std::string::npos);
  EXPECT_EQ(err.str().find("s3cret"), std::string::npos) << "a password is not shown: " << err.str();
}

}  // namespace
}  // namespace kelvatrix
