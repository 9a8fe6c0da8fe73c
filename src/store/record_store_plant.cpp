// The plant's figures in the records: a row a figure, so that a later release adds one
// without changing a table, and a figure no release wrote is refused with its name.
#include "platform/database_error.h"
#include "store/record_store.h"
#include "store/record_values.h"

namespace kelvatrix {

// Starts from the defaults and overwrites only the three figures whose names it knows. A row with
// any other name is passed over, but any row whose value is not a number, known or not, stops the
// read. The interval is cut to whole months, so a stored 12.7 gives 12. The figures are checked
// together only after every row is read.
PlantSettings RecordStore::Plant() {
  PlantSettings plant;
  OdbcStatement query(connection_, "SELECT " + QuotedField(dialect_, "name") + ", " + QuotedField(dialect_, "value") +
                                       " FROM plant_setting");
  query.Execute();
  while (auto row = query.Fetch()) {
    const std::string name = TextOf((*row)[0]);
    const std::optional<double> value = NumberOf((*row)[1]);
    if (!value) throw DatabaseError("The plant's figure " + name + " in the records is no number");
    if (name == kIntervalSetting) plant.intervalMonths = static_cast<int>(*value);
    if (name == kWatchFallSetting) plant.watchFall = *value;
    if (name == kPiFallSetting) plant.piFall = *value;
  }
  if (const std::optional<std::string> problem = PlantSettingsProblem(plant))
    throw DatabaseError("The plant's figures in the records are wrong: " + *problem);
  return plant;
}

// The figures are checked before the transaction opens, so refused figures write nothing. Each
// figure is updated in place and inserted only where no row had its name, its value bound as text
// like the column. The insert's parameters follow PlantSettingColumns without its id, so the name
// comes before the value.
void RecordStore::SavePlant(const PlantSettings& plant) {
  if (const std::optional<std::string> problem = PlantSettingsProblem(plant)) throw DatabaseError(*problem);
  OdbcTransaction transaction(connection_);
  const std::pair<const char*, OdbcText> figures[] = {{kIntervalSetting, Integer(plant.intervalMonths)},
                                                      {kWatchFallSetting, Number(plant.watchFall)},
                                                      {kPiFallSetting, Number(plant.piFall)}};
  for (const auto& [name, value] : figures) {
    OdbcStatement update(connection_,
                         "UPDATE plant_setting SET " + QuotedField(dialect_, "value") + " = ? WHERE " +
                             QuotedField(dialect_, "name") + " = ?",
                         {OdbcType::Text, OdbcType::Text});
    update.Execute({value, std::string(name)});
    if (update.RowsChanged() > 0) continue;
    const SqlStatement insert = InsertRecordRows(dialect_, "plant_setting", PlantSettingColumns(), 1);
    OdbcStatement statement(connection_, insert.text, insert.parameters);
    statement.Execute({std::string(name), value});
  }
  transaction.Commit();
}

}  // namespace kelvatrix
