#pragma once
// The window's table and charts as the download sees them.

#include "protocol/download_targets.h"
#include "app/run_keeping.h"
#include "platform/database_error.h"
#include "store/measurement_table.h"
#include "views/line_chart.h"

namespace kelvatrix {

class TableRows final : public MeasurementRows {
 public:
  explicit TableRows(MeasurementTable& table) : table_(table) {}
  bool Reset() override {
    return Unlocked([&] { table_.Reset(); });
  }
  bool Store(const ReadingRow& row) override {
    MeasurementTable::Values values;
    const auto at = [](std::string_view field) { return static_cast<std::size_t>(FieldIndex(field)); };
    values[at("recno")] = std::to_string(row.recno);
    values[at("times")] = row.times;
    values[at("voltage")] = row.voltage;
    values[at("unitv")] = row.unitv;
    values[at("register")] = row.reg;
    values[at("unitr")] = row.unitr;
    return Unlocked([&] { table_.StoreRow(values); });
  }

 private:
  template <typename Operation>
  static bool Unlocked(Operation operation) {
    try {
      operation();
      return true;
    } catch (const DatabaseBusy&) {
      return false;
    }
  }

  MeasurementTable& table_;
};

// The table as the download writes it, each run's identity in the journal on the disk
// before its first reading is stored, each reading stored handed on to the run's record.
class JournalledRows final : public MeasurementRows {
 public:
  JournalledRows(MeasurementRows& table, RunKeeping& keeping) : table_(table), keeping_(keeping) {}
  bool Reset() override {
    journalled_ = false;
    first_ = true;
    return table_.Reset();
  }
  bool Store(const ReadingRow& row) override {
    // Once a run: a lock that makes the row wait does not make it a run again.
    if ((first_ || row.seconds == 1) && !journalled_) {
      std::string error;
      if (!keeping_.RunStarts(error)) throw DatabaseError(error);
      journalled_ = true;
    }
    if (!table_.Store(row)) return false;
    journalled_ = false;
    first_ = false;
    keeping_.Stored({row.seconds, row.volts, row.megaOhm});
    return true;
  }

 private:
  MeasurementRows& table_;
  RunKeeping& keeping_;
  bool first_ = true;        // no row stored since the table was emptied
  bool journalled_ = false;  // the next row's run is in the journal already
};

class ChartSeries final : public ChartTarget {
 public:
  explicit ChartSeries(LineChart& chart) : chart_(chart) {}
  void Clear() override { chart_.Clear(); }
  void SetAutoRepaint(bool on) override { chart_.SetAutoRepaint(on); }
  void AddPoint(double x, double y) override { chart_.AddPoint(x, y); }
  void SetLeftAxisRange(double min, double max) override { chart_.SetLeftAxisRange(min, max); }
  void UndoZoom() override { chart_.UndoZoom(); }

 private:
  LineChart& chart_;
};

}  // namespace kelvatrix
