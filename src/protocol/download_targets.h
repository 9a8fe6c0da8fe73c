#pragma once
// What the download writes to, as the Qt-free protocol sees it: the measurement table
// and the two charts. The window gives it its real table and charts.

#include <cstdint>
#include <optional>
#include <string>

namespace kelvatrix {

// One reading as a row of `savedata`: its fields as the table keeps them.
struct ReadingRow {
  std::int32_t recno = 0;
  std::string times;
  std::string voltage;
  std::string unitv;
  std::string reg;  // the field `register`
  std::string unitr;
  // The same reading as numbers, as the test records keep it.
  std::int32_t seconds = 0;
  double volts = 0;
  std::optional<double> megaOhm;  // nothing: over the meter's range
};

// The table `savedata`. The download writes its rows through a path of its own, never
// through the row the operator may be editing: a row is stored whole and committed, or
// not at all. Errors of the database layer escape as exceptions and end the download, but
// one: a database that another client keeps locked for now, which Reset and Store answer
// with false, having changed nothing, so that they can be tried again.
class MeasurementRows {
 public:
  virtual ~MeasurementRows() = default;
  virtual bool Reset() = 0;  // close, empty, open
  // Stores `row` at the end of the table and shows it as the newest row.
  virtual bool Store(const ReadingRow& row) = 0;
};

// One line chart with its one series.
class ChartTarget {
 public:
  virtual ~ChartTarget() = default;
  virtual void Clear() = 0;
  virtual void SetAutoRepaint(bool on) = 0;
  virtual void AddPoint(double x, double y) = 0;
  virtual void SetLeftAxisRange(double min, double max) = 0;
  virtual void UndoZoom() = 0;
};

}  // namespace kelvatrix
