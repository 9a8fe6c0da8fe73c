#pragma once
// A report's pages before they go anywhere: recorded as enhanced metafiles in memory and
// shown one at a time in a window of its own, from which the operator prints them
// (choosing the printer), saves them as files, or closes without either. Where no
// printer is set up, Print is offered greyed and the files remain.

#include "gui/win32/windows_api.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvatrix {

// The pages of one job, each a metafile whose frame is the whole sheet.
class RecordedPages {
 public:
  RecordedPages(double sheetWidthMm, double sheetHeightMm) : widthMm_(sheetWidthMm), heightMm_(sheetHeightMm) {}
  ~RecordedPages();
  RecordedPages(const RecordedPages&) = delete;
  RecordedPages& operator=(const RecordedPages&) = delete;

  void Add(HENHMETAFILE page) { pages_.push_back(page); }
  int Count() const { return static_cast<int>(pages_.size()); }
  HENHMETAFILE Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
  double WidthMm() const { return widthMm_; }
  double HeightMm() const { return heightMm_; }

 private:
  double widthMm_;
  double heightMm_;
  std::vector<HENHMETAFILE> pages_;
};

// What the operator did in the preview.
enum class PreviewOutcome { Closed, Printed, Saved };

struct PreviewActions {
  // Each gets the preview's window (its dialogs' owner) and returns true when it was
  // carried out (the preview then closes), false when the operator took it back in its
  // dialog (the preview stays). An exception ends the preview and reaches the caller. No
  // `print`: there is no printer.
  std::function<bool(HWND preview)> print;
  std::function<bool(HWND preview)> save;
};

// Shows `pages` modal to `owner` until the operator prints, saves or closes.
PreviewOutcome ShowPrintPreview(HWND owner, const std::string& title, const RecordedPages& pages,
                                const PreviewActions& actions);

// The largest rectangle of the sheet's proportions inside `area`, less `gap` on each side,
// centred: where a page is drawn.
RECT FitPage(const RECT& area, double widthMm, double heightMm, int gap);

}  // namespace kelvatrix
