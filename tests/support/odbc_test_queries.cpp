// What a test asks of its private data source, on every platform: SQL on a connection of
// its own, as another ODBC client would.
#include "odbc_test_source.h"

namespace kelvatrix::test {

std::vector<std::vector<OdbcText>> OdbcTestSource::Query(const std::string& sql) const {
  OdbcConnection connection("DSN=" + std::string(kDataSourceName));
  OdbcStatement statement(connection, sql);
  statement.Execute();
  std::vector<std::vector<OdbcText>> rows;
  while (auto row = statement.Fetch()) rows.push_back(std::move(*row));
  return rows;
}

void OdbcTestSource::InsertRun(int rows, const std::string& resistanceUnit) const {
  Query("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows - 1) +
        ") INSERT INTO savedata (recno, times, voltage, unitv, \"register\", unitr) "
        "SELECT i, i % 600 + 1, '5000', 'V', ((i * 7) % 1000 + 1) / 10.0, '" +
        resistanceUnit + "' FROM n");
}

}  // namespace kelvatrix::test
