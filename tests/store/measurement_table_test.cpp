// The measurement table over the ODBC API against the SQLite ODBC driver: every operation
// the grid and the download use, and another ODBC connection that writes, reads and
// deletes beside it.
#include "store/measurement_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "odbc_test_source.h"
#include "platform/database_error.h"

namespace kelvatrix {
namespace {

void AppendReading(MeasurementTable& table, long long recno, const std::string& times, const std::string& resistance) {
  table.Append();
  table.SetField("times", times);
  table.SetField("recno", recno);
  table.SetField("voltage", std::string("5000"));
  table.SetField("unitv", std::string("V"));
  table.SetField("register", resistance);
  table.SetField("unitr", std::string("M ohm"));
  table.Post();
  table.Refresh();
  table.Last();
}

// What the table told its observers, a line each.
struct Recorder final : TableObserver {
  void RowsReset() override { said.push_back("reset"); }
  void RowsInserted(int first, int last) override { said.push_back("inserted " + Span(first, last)); }
  void RowsRemoved(int first, int last) override { said.push_back("removed " + Span(first, last)); }
  void RowChanged(int row) override { said.push_back("changed " + std::to_string(row)); }
  static std::string Span(int first, int last) { return std::to_string(first) + "-" + std::to_string(last); }
  std::vector<std::string> said;
};

std::string Text(const OdbcText& value) { return value.value_or("NULL"); }

// The rows of savedata as another client reads them, "recno|times|register" each.
std::vector<std::string> Rows(const test::OdbcTestSource& source) {
  std::vector<std::string> rows;
  for (const auto& row : source.Query("SELECT recno, times, \"register\" FROM savedata ORDER BY rowid"))
    rows.push_back(Text(row[0]) + "|" + Text(row[1]) + "|" + Text(row[2]));
  return rows;
}

// The table's cached rows the same way.
std::vector<std::string> Cached(const MeasurementTable& table) {
  std::vector<std::string> rows;
  for (int row = 0; row < table.RecordCount(); ++row)
    rows.push_back(Text(table.Value(row, 0)) + "|" + Text(table.Value(row, 1)) + "|" + Text(table.Value(row, 4)));
  return rows;
}

// Each case runs on SQLite twice: with the SQLite dialect (rowid, data version), and with
// the Access dialect's statements (its own identity column, typed parameters, no data
// version: a refresh reads the rows added after the last one read).
class MeasurementTableTest : public ::testing::TestWithParam<std::optional<DatabaseDialect>> {
 protected:
  bool IdentityColumn() const { return GetParam().has_value(); }
  test::OdbcTestSource source;
};

INSTANTIATE_TEST_SUITE_P(Dialects, MeasurementTableTest,
                         ::testing::Values(std::nullopt, std::optional<DatabaseDialect>(AccessDialectOnSQLite())),
                         [](const auto& info) { return info.param ? "IdentityColumn" : "SQLite"; });

TEST_P(MeasurementTableTest, OpenMakesTheDatabaseAndTableWhenMissing) {
  ASSERT_FALSE(std::filesystem::exists(source.DatabasePath()));
  MeasurementTable table("kelvatrix", GetParam());
  table.Open();
  EXPECT_TRUE(table.Active());
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(source.DatabasePath()));
  const auto columns = source.Query("SELECT name, type FROM pragma_table_info('savedata') ORDER BY cid");
  ASSERT_EQ(columns.size(), IdentityColumn() ? 7u : 6u);
  if (IdentityColumn()) {
    EXPECT_EQ(Text(columns[6][0]), "kid");
  }
  EXPECT_EQ(Text(columns[0][0]) + " " + Text(columns[0][1]), "recno INTEGER");
  EXPECT_EQ(Text(columns[4][0]) + " " + Text(columns[4][1]), "register VARCHAR(16)");
}

TEST_P(MeasurementTableTest, AppendedRowsAreCommittedAndTheLastIsCurrent) {
  MeasurementTable table("kelvatrix", GetParam());
  Recorder recorder;
  table.AddObserver(&recorder);
  table.Reset();
  recorder.said.clear();
  AppendReading(table, 0, "1", "3");
  AppendReading(table, 1, "2", "----");
  AppendReading(table, 1, "2", "----");  // equal rows stay two rows
  EXPECT_EQ(table.CurrentRow(), 2);
  EXPECT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "1|2|----", "1|2|----"}));
  // Another client sees every posted row at once: nothing waits for a close.
  EXPECT_EQ(Rows(source), Cached(table));
  EXPECT_EQ(recorder.said[0], "inserted 0-0");
  table.RemoveObserver(&recorder);
}

TEST_P(MeasurementTableTest, TheGridsEditsInsertsAndDeletesChangeTheRowsTheyShow) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  AppendReading(table, 0, "1", "3");
  AppendReading(table, 1, "2", "4");
  AppendReading(table, 1, "2", "4");  // two equal rows: the one edited is the one seen

  table.MoveTo(2);
  table.Edit();
  table.SetFieldText(4, "4.5");
  table.Post();
  table.MoveTo(1);
  table.Insert();  // before the current row
  table.SetFieldText(0, " 7 ");
  table.SetFieldText(1, "1");
  table.Post();
  table.Refresh();
  EXPECT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "7|1|NULL", "1|2|4", "1|2|4.5"}));
  // The database keeps rows in the order they came; the table shows the inserted one where
  // it was put until it is read again.
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"0|1|3", "1|2|4", "1|2|4.5", "7|1|NULL"}));

  table.MoveTo(2);
  table.Delete();
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"0|1|3", "1|2|4.5", "7|1|NULL"}));
  table.Edit();
  table.SetFieldText(4, "9");
  table.Cancel();  // Escape takes the change back
  EXPECT_EQ(Text(table.Value(2, 4)), "4.5");
  EXPECT_EQ(MeasurementTable::FieldTextProblem(0, "x7"), "'x7' is not a valid integer value");
  EXPECT_THROW(table.SetFieldText(0, "x7"), DatabaseError);
}

TEST_P(MeasurementTableTest, ResetEmptiesTheRowsOfAnEarlierRun) {
  {
    MeasurementTable earlier("kelvatrix", GetParam());
    earlier.Reset();
    AppendReading(earlier, 0, "1", "3");
  }
  MeasurementTable table("kelvatrix", GetParam());
  table.Open();
  EXPECT_EQ(table.RecordCount(), 1);
  table.Reset();
  EXPECT_TRUE(table.Active());
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.CurrentRow(), -1);
  EXPECT_TRUE(Rows(source).empty());
}

// What other clients add, change and delete is seen at the next refresh, also a row
// committed between this table's refresh and its next post (it has the lower rowid).
TEST_P(MeasurementTableTest, RowsOtherClientsAddChangeOrDeleteAreSeenAtTheNextRefresh) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  AppendReading(table, 0, "1", "3");
  source.Query("INSERT INTO savedata (recno, times) VALUES (7, '9')");
  table.Refresh();
  EXPECT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "7|9|NULL"}));
  table.Refresh();
  EXPECT_EQ(table.RecordCount(), 2) << "no row twice";

  source.Query("INSERT INTO savedata (recno, times) VALUES (8, '10')");
  AppendReading(table, 1, "2", "4");
  // Without a data version the rows after the last one read come after the row posted here.
  const std::vector<std::string> afterOwn = {"0|1|3", "7|9|NULL", "1|2|4", "8|10|NULL"};
  const std::vector<std::string> inOrder = {"0|1|3", "7|9|NULL", "8|10|NULL", "1|2|4"};
  EXPECT_EQ(Cached(table), IdentityColumn() ? afterOwn : inOrder);

  source.Query("UPDATE savedata SET \"register\" = '5' WHERE recno = 7");
  source.Query("DELETE FROM savedata WHERE recno = 8");
  // There a refresh reads only new rows; reading the table again, as Save as and printing
  // do, sees changes and deletions too.
  if (IdentityColumn()) {
    table.Refresh();
    EXPECT_EQ(table.RecordCount(), 4);
    table.Reread();
  } else {
    table.Refresh();
  }
  EXPECT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "7|9|5", "1|2|4"}));
  AppendReading(table, 2, "3", "6");
  EXPECT_EQ(Cached(table), Rows(source));
}

// Another client deletes the last row; SQLite hands its rowid to the next row posted here.
// Deleting or changing the stale row the grid still shows must not touch the new reading.
TEST_P(MeasurementTableTest, AnEditOrDeleteChangesTheRowSeenOrNoneWithAMessage) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  AppendReading(table, 0, "1", "3");
  AppendReading(table, 1, "2", "4");
  source.Query("DELETE FROM savedata WHERE recno = 1");
  table.Append();
  table.SetField("recno", 2LL);
  table.SetField("register", std::string("5"));
  table.Post();  // not refreshed: the table still shows recno 1
  ASSERT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "1|2|4", "2|NULL|5"}));

  table.MoveTo(1);
  EXPECT_THROW(table.Delete(), DatabaseError);
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"0|1|3", "2|NULL|5"}));
  EXPECT_EQ(Cached(table), Rows(source)) << "read again after the refused delete";

  source.Query("UPDATE savedata SET \"register\" = '60' WHERE recno = 0");
  table.MoveTo(0);
  table.Edit();
  table.SetFieldText(4, "40");
  try {
    table.Post();
    FAIL() << "the stale row was written";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("Another program changed or deleted this row meanwhile"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Rows(source)[0], "0|1|60");
  // Escape reads the table again, as the message says, and the row can then be edited.
  table.Cancel();
  EXPECT_EQ(Cached(table), Rows(source));
  table.MoveTo(0);
  table.Edit();
  table.SetFieldText(4, "41");
  table.Post();
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"0|1|41", "2|NULL|5"}));
}

// The condition that the row is unchanged names the fields that were NULL when it was
// read, not those that are NULL now: filling an empty cell and clearing a filled one both
// reach the row (as in rows other clients insert with only some fields).
TEST_P(MeasurementTableTest, FillingAnEmptyCellAndClearingAFilledOneReachTheRow) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  source.Query("INSERT INTO savedata (recno, times) VALUES (7, '9')");
  table.Refresh();
  ASSERT_EQ(Cached(table), (std::vector<std::string>{"7|9|NULL"}));
  struct Case {
    int field;
    const char* text;
    const char* stored;
  } const cases[] = {
      {4, "12", "7|9|12"},      // NULL filled
      {1, "", "7|NULL|12"},     // text cleared
      {0, "", "NULL|NULL|12"},  // integer cleared
      {0, "8", "8|NULL|12"},    // integer filled
      {4, "", "8|NULL|NULL"},
  };
  for (const Case& c : cases) {
    table.MoveTo(0);
    table.Edit();
    table.SetFieldText(c.field, c.text);
    EXPECT_NO_THROW(table.Post()) << c.field << " <- '" << c.text << "'";
    EXPECT_EQ(Rows(source), (std::vector<std::string>{c.stored})) << c.field << " <- '" << c.text << "'";
  }
}

// The download stores its rows beside whatever the operator has open in the grid: the
// operator's change is neither posted nor dropped by it, and a row the download could not
// store (a lock) leaves nothing behind.
TEST_P(MeasurementTableTest, StoredRowsLeaveTheOperatorsOpenChangeAlone) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  const auto reading = [](const char* recno, const char* resistance) {
    return MeasurementTable::Values{recno, "1", "5000", "V", resistance, "M ohm"};
  };
  table.StoreRow(reading("0", "3"));
  EXPECT_EQ(table.CurrentRow(), 0);

  table.Edit();
  table.SetFieldText(4, "99");
  table.StoreRow(reading("1", "4"));
  EXPECT_EQ(table.CurrentState(), MeasurementTable::State::Edit);
  EXPECT_EQ(table.CurrentRow(), 0) << "the row being changed stays current";
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"0|1|3", "1|1|4"})) << "the open change is not posted";
  table.Cancel();
  EXPECT_EQ(Cached(table), Rows(source));

  table.Append();  // the operator's new row, still empty
  {
    OdbcConnection other("DSN=kelvatrix");
    other.Execute("BEGIN EXCLUSIVE");
    EXPECT_THROW(table.StoreRow(reading("2", "5")), DatabaseBusy);
    other.Execute("ROLLBACK");
  }
  EXPECT_EQ(table.RecordCount(), 3);
  table.StoreRow(reading("2", "5"));
  EXPECT_EQ(table.CurrentState(), MeasurementTable::State::Insert);
  table.Cancel();  // Escape drops the operator's row, and only it
  EXPECT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "1|1|4", "2|1|5"}));
  EXPECT_EQ(Cached(table), Rows(source));
  EXPECT_EQ(table.CurrentState(), MeasurementTable::State::Browse);
  table.StoreRow(reading("3", "6"));
  EXPECT_EQ(table.CurrentRow(), 3) << "with nothing open, the newest row is current";
}

// A lock another client holds delays a post without losing it; a reset refused changes
// nothing.
TEST_P(MeasurementTableTest, ALockedDatabaseRefusesForNowAndChangesNothing) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  AppendReading(table, 0, "1", "3");
  table.Append();
  table.SetField("recno", 5LL);
  {
    OdbcConnection other("DSN=kelvatrix");
    other.Execute("BEGIN EXCLUSIVE");
    EXPECT_THROW(table.Post(), DatabaseBusy);
    EXPECT_EQ(table.CurrentState(), MeasurementTable::State::Insert);
    table.Cancel();
    EXPECT_THROW(table.Reset(), DatabaseBusy);
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 1);
    other.Execute("ROLLBACK");
  }
  AppendReading(table, 5, "2", "4");
  EXPECT_EQ(Rows(source), (std::vector<std::string>{"0|1|3", "5|2|4"}));
}

// Let go while a dialog may touch the database's files, and taken again by the next use.
TEST_P(MeasurementTableTest, AReleasedTableConnectsAgainAndReadsWhatChanged) {
  MeasurementTable table("kelvatrix", GetParam());
  table.Reset();
  AppendReading(table, 0, "1", "3");
  table.Release();
  source.Query("INSERT INTO savedata (recno, times) VALUES (9, '2')");
  table.Refresh();
  AppendReading(table, 1, "3", "4");
  EXPECT_EQ(Cached(table), (std::vector<std::string>{"0|1|3", "9|2|NULL", "1|3|4"}));
}

TEST_P(MeasurementTableTest, MisuseIsReportedWithTheLayersText) {
  MeasurementTable table("kelvatrix", GetParam());
  EXPECT_THROW(table.Append(), DatabaseError);  // closed
  table.Open();
  table.Append();
  try {
    table.SetField("resistance", std::string("3"));
    FAIL() << "an unknown field was accepted";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "Field 'resistance' not found");
  }
  table.Cancel();
  // Nothing is being changed: posting or taking back is a fault the caller must hear of.
  EXPECT_THROW(table.Post(), DatabaseError);
  EXPECT_THROW(table.Cancel(), DatabaseError);
}

// Parameters bound as their columns' types: an integer as an integer (64 bits where it
// does not fit in 32), a text as a text, NULL as NULL; a text that is no integer is
// refused before the statement runs.
TEST(OdbcParameters, AreBoundWithTheirTypes) {
  test::OdbcTestSource source;
  OdbcConnection connection("DSN=kelvatrix");
  OdbcStatement typed(connection, "SELECT typeof(?), typeof(?), typeof(?), ? + 1",
                      {OdbcType::Integer, OdbcType::Text, OdbcType::Integer, OdbcType::Integer});
  typed.Execute({"42", "42", std::nullopt, "5000000000"});
  const auto row = typed.Fetch();
  ASSERT_TRUE(row);
  EXPECT_EQ(Text((*row)[0]), "integer");
  EXPECT_EQ(Text((*row)[1]), "text");
  EXPECT_EQ(Text((*row)[2]), "null");
  EXPECT_EQ(Text((*row)[3]), "5000000001");
  typed.Close();
  try {
    typed.Execute({"4x", "", std::nullopt, "1"});
    FAIL() << "a text was bound as an integer";
  } catch (const DatabaseError& error) {
    EXPECT_STREQ(error.what(), "'4x' is not a valid integer value");
  }
}

// Text keeps every character both ways, whatever the system's code page: in a parameter,
// in the statement's own text, in a driver's message, and across the parts a long text is
// read in (one cut through a character that takes two UTF-16 units). The length SQLite
// counts shows that it was given the characters, not the bytes of another encoding.
TEST(OdbcTexts, KeepEveryCharacterBothWays) {
  test::OdbcTestSource source;
  OdbcConnection connection("DSN=kelvatrix");
  const std::string names = "Prüfung Мерки Μετρήσεις 絶縁 \xF0\x9F\x94\x8C";  // the last: U+1F50C
  std::string longText(255, 'x');
  longText += "\xF0\x9F\x94\x8C" + names;
  OdbcStatement statement(connection, "SELECT ?, length(?), 'Ω ' || ?, ?");
  statement.Execute({names, names, std::string("Мерки"), longText});
  const auto row = statement.Fetch();
  ASSERT_TRUE(row);
  EXPECT_EQ(Text((*row)[0]), names);
  EXPECT_EQ(Text((*row)[1]), "28");
  EXPECT_EQ(Text((*row)[2]), "Ω Мерки");
  EXPECT_EQ(Text((*row)[3]), longText);
  statement.Close();
  try {
    connection.Execute("SELECT * FROM \"Прüfung\"");
    FAIL() << "a missing table was read";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("Прüfung"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace kelvatrix
