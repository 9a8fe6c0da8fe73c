#include "gui/win32/win32_print_jobs.h"

#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/win32/gdi_canvas.h"
#include "gui/win32/print_preview_window.h"
#include "gui/win32/win32_dialogs.h"
#include "platform/system_error_text.h"
#include "platform/wide_text.h"

namespace kelvatrix {
namespace {

constexpr double kMmPerInch = 25.4;
// A metafile page's units: fine enough for the charts' lines and the report's text.
constexpr int kMetafileDotsPerInch = 600;

struct PaperMm {
  double width;
  double height;
  short windowsPaper;
};

PaperMm PaperOf(PageSetup::Paper paper) {
  switch (paper) {
    case PageSetup::Paper::A3: return {297, 420, DMPAPER_A3};
    case PageSetup::Paper::A5: return {148, 210, DMPAPER_A5};
    case PageSetup::Paper::Letter: return {215.9, 279.4, DMPAPER_LETTER};
    case PageSetup::Paper::Legal: return {215.9, 355.6, DMPAPER_LEGAL};
    case PageSetup::Paper::A4: break;
  }
  return {210, 297, DMPAPER_A4};
}

// One printer job's pages on a printer device context, which the job owns.
class PrinterPages final : public PageCanvas {
 public:
  // `marginsMm` left, top, right, bottom; none: the whole sheet.
  PrinterPages(HDC dc, const std::string& title, std::optional<std::array<double, 4>> marginsMm) : dc_(dc) {
    const std::wstring name = Wide(title);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    documentOpen_ = StartDocW(dc_, &document) > 0;
    begun_ = documentOpen_ && StartPage(dc_) > 0;
    // The pages are drawn in units of the horizontal resolution on both axes; a printer
    // with another vertical one has its y axis scaled to match (MakeCanvas).
    dpi_ = GetDeviceCaps(dc_, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(dc_, LOGPIXELSY);
    const double toLogicalY = dpiY_ > 0 ? dpi_ / dpiY_ : 1.0;
    // Device coordinates start at the printable area's corner, PHYSICALOFFSET into the sheet.
    const double offsetX = GetDeviceCaps(dc_, PHYSICALOFFSETX);
    const double offsetY = GetDeviceCaps(dc_, PHYSICALOFFSETY) * toLogicalY;
    const double sheetWidth = GetDeviceCaps(dc_, PHYSICALWIDTH);
    const double sheetHeight = GetDeviceCaps(dc_, PHYSICALHEIGHT) * toLogicalY;
    if (marginsMm) {
      const double unit = dpi_ / kMmPerInch;
      origin_ = {(*marginsMm)[0] * unit - offsetX, (*marginsMm)[1] * unit - offsetY};
      size_ = {sheetWidth - ((*marginsMm)[0] + (*marginsMm)[2]) * unit,
               sheetHeight - ((*marginsMm)[1] + (*marginsMm)[3]) * unit};
    } else {
      origin_ = {-offsetX, -offsetY};
      size_ = {sheetWidth, sheetHeight};
    }
    MakeCanvas();
  }
  ~PrinterPages() override {
    canvas_.reset();
    // A job that did not end (a page that could not be drawn) is taken back from the
    // spooler rather than left half open.
    if (documentOpen_) AbortDoc(dc_);
    DeleteDC(dc_);
  }
  bool Begun() const { return begun_; }
  // Ends the job; false when the spooler refused a page or the job.
  bool End() {
    canvas_.reset();
    if (EndPage(dc_) <= 0) failed_ = true;
    if (failed_) return false;
    documentOpen_ = false;
    return EndDoc(dc_) > 0;
  }

  Canvas& Drawing() override { return *canvas_; }
  SizeF PageSize() const override { return size_; }
  double Resolution() const override { return dpi_; }
  void NewPage() override {
    canvas_.reset();
    if (EndPage(dc_) <= 0 || StartPage(dc_) <= 0) failed_ = true;  // a page starts with the defaults again
    MakeCanvas();
  }

 private:
  void MakeCanvas() {
    if (dpiY_ > 0 && dpiY_ != dpi_) {
      SetMapMode(dc_, MM_ANISOTROPIC);
      SetWindowExtEx(dc_, static_cast<int>(dpi_), static_cast<int>(dpi_), nullptr);
      SetViewportExtEx(dc_, static_cast<int>(dpi_), static_cast<int>(dpiY_), nullptr);
    }
    canvas_ = std::make_unique<GdiCanvas>(dc_, dpi_, false);
    canvas_->Translate(origin_.x, origin_.y);
  }

  HDC dc_;
  bool documentOpen_ = false;
  bool begun_ = false;
  bool failed_ = false;
  double dpi_ = 600;
  double dpiY_ = 600;
  PointF origin_;
  SizeF size_;
  std::unique_ptr<GdiCanvas> canvas_;
};

// A job's pages as metafiles: `<folder>\<title>-<n>.emf`, or kept in memory for the
// preview (`into`).
class MetafilePages final : public PageCanvas {
 public:
  MetafilePages(std::wstring stem, double sheetWidthMm, double sheetHeightMm, std::array<double, 4> marginsMm,
                RecordedPages* into = nullptr)
      : stem_(std::move(stem)), widthMm_(sheetWidthMm), heightMm_(sheetHeightMm), margins_(marginsMm), into_(into) {
    Open();
  }
  ~MetafilePages() override { Close(); }

  bool Failed() const { return failed_; }
  int Pages() const { return page_; }
  std::wstring FileOf(int page) const { return stem_ + L"-" + std::to_wstring(page) + L".emf"; }

  Canvas& Drawing() override { return *canvas_; }
  SizeF PageSize() const override {
    const double unit = kMetafileDotsPerInch / kMmPerInch;
    return {(widthMm_ - margins_[0] - margins_[2]) * unit, (heightMm_ - margins_[1] - margins_[3]) * unit};
  }
  double Resolution() const override { return kMetafileDotsPerInch; }
  void NewPage() override {
    Close();
    Open();
  }
  void Close() {
    canvas_.reset();
    if (!dc_) return;
    HENHMETAFILE done = CloseEnhMetaFile(dc_);
    dc_ = nullptr;
    if (!done) {
      failed_ = true;
    } else if (into_) {
      into_->Add(done);
    } else {
      DeleteEnhMetaFile(done);
    }
  }

 private:
  void Open() {
    ++page_;
    // The frame in hundredths of a millimetre: the whole sheet.
    const RECT frame{0, 0, static_cast<LONG>(widthMm_ * 100), static_cast<LONG>(heightMm_ * 100)};
    const std::wstring file = FileOf(page_);
    dc_ = CreateEnhMetaFileW(nullptr, into_ ? nullptr : file.c_str(), &frame, L"Kelvatrix\0Print\0");
    if (!dc_) {
      failed_ = true;
      dc_ = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);  // drawn into nothing
    }
    // Units of 1/600 inch, whatever the reference screen's pixels are.
    HDC screen = GetDC(nullptr);
    const double screenPerMm = GetDeviceCaps(screen, HORZRES) / static_cast<double>(GetDeviceCaps(screen, HORZSIZE));
    const double screenPerMmY = GetDeviceCaps(screen, VERTRES) / static_cast<double>(GetDeviceCaps(screen, VERTSIZE));
    ReleaseDC(nullptr, screen);
    SetMapMode(dc_, MM_ANISOTROPIC);
    SetWindowExtEx(dc_, kMetafileDotsPerInch * 10, kMetafileDotsPerInch * 10, nullptr);
    SetViewportExtEx(dc_, static_cast<int>(screenPerMm * kMmPerInch * 10 + 0.5),
                     static_cast<int>(screenPerMmY * kMmPerInch * 10 + 0.5), nullptr);
    canvas_ = std::make_unique<GdiCanvas>(dc_, kMetafileDotsPerInch, false);
    const double unit = kMetafileDotsPerInch / kMmPerInch;
    canvas_->Translate(margins_[0] * unit, margins_[1] * unit);
  }

  std::wstring stem_;
  double widthMm_;
  double heightMm_;
  std::array<double, 4> margins_;
  RecordedPages* into_;
  HDC dc_ = nullptr;
  int page_ = 0;
  bool failed_ = false;
  std::unique_ptr<GdiCanvas> canvas_;
};

const char* const kNoPrinter =
    "No printer is set up on this computer. To print into files, start Kelvatrix with --print-to and a folder";

// Whether Windows knows any printer, local or on the network.
bool AnyPrinter() {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed,
                       &count) &&
         count > 0;
}

// Recorded pages as metafiles the operator names: "NAME.emf" for one page, "NAME-1.emf"
// to "NAME-n.emf" for more, after a question where any of them is there already.
// Returns what was written, or nothing when the operator kept the files.
std::optional<std::string> SaveAsMetafiles(HWND owner, const RecordedPages& pages, const std::string& chosen) {
  std::string stem = chosen;
  std::string ending = stem.substr(stem.size() - std::min<std::size_t>(stem.size(), 4));
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ending == ".emf") stem.resize(stem.size() - 4);
  const auto fileOf = [&](int page) {
    return pages.Count() == 1 ? stem + ".emf" : stem + "-" + std::to_string(page) + ".emf";
  };
  bool existing = false;
  for (int page = 1; page <= pages.Count() && !existing; ++page)
    existing = GetFileAttributesW(Wide(fileOf(page)).c_str()) != INVALID_FILE_ATTRIBUTES;
  if (existing) {
    const std::string question = pages.Count() == 1 ? fileOf(1) + " already exists.\r\nReplace it?"
                                                    : "Files named " + fileOf(1) + " to " + fileOf(pages.Count()) +
                                                          " are there already.\r\nReplace them?";
    const RestoredFocus focus;
    if (MessageBoxW(owner, Wide(question).c_str(), L"Save as files", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return std::nullopt;
  }
  for (int page = 1; page <= pages.Count(); ++page) {
    HENHMETAFILE written = CopyEnhMetaFileW(pages.Page(page - 1), Wide(fileOf(page)).c_str());
    if (!written)
      throw PrintError("The print file \"" + fileOf(page) + "\" cannot be written (" + SystemErrorText(GetLastError()) + ")");
    DeleteEnhMetaFile(written);
  }
  return pages.Count() == 1 ? fileOf(1) : fileOf(1) + " to " + fileOf(pages.Count());
}

// The current printer: chosen in the Print dialog (or the system's default), kept for
// the program's life as the platform keeps one.
class PrinterJobs final : public PrintJobs {
 public:
  PrinterJobs(HWND owner, bool dialogs) : owner_(owner), dialogs_(dialogs) {}
  ~PrinterJobs() override {
    if (devMode_) GlobalFree(devMode_);
    if (devNames_) GlobalFree(devNames_);
  }

  // With dialogs, the report is shown first, and printed or saved from its preview.
  PrintedJob PrintReport(const std::string& title, const PageSetup& setup, const Render& render) override {
    const PaperMm paper = PaperOf(setup.paper);
    if (dialogs_) {
      const bool landscape = setup.landscape;
      return Preview(title, landscape ? paper.height : paper.width, landscape ? paper.width : paper.height,
                     setup.marginsMm, render, [this, landscape, paper] { return MakeDc(landscape, paper.windowsPaper); });
    }
    Require();
    HDC dc = MakeDc(setup.landscape, paper.windowsPaper);
    return Run(dc, title, setup.marginsMm, render);
  }

  // Straight to the printer; without one, and with dialogs, the pages are shown so that
  // they can be saved as files instead.
  PrintedJob PrintPage(const std::string& title, bool landscape, const Render& render) override {
    if (dialogs_ && !devNames_ && !AnyPrinter()) {
      const PaperMm a4 = PaperOf(PageSetup::Paper::A4);
      return Preview(title, landscape ? a4.height : a4.width, landscape ? a4.width : a4.height, {}, render, nullptr);
    }
    Require();
    // The user's printer settings stay: the turn is made on a copy, for this job only.
    HDC dc = MakeDc(landscape, 0);
    return Run(dc, title, std::nullopt, render);
  }

 private:
  // Records the job's pages, then lets the operator print them (on the printer chosen in
  // the Print dialog, through `printerDc`, where there is a printer), save them as files,
  // or close.
  PrintedJob Preview(const std::string& title, double widthMm, double heightMm, std::array<double, 4> margins,
                     const Render& render, const std::function<HDC()>& printerDc) {
    RecordedPages recorded(widthMm, heightMm);
    PrintedJob job;
    {
      MetafilePages pages(std::wstring(), widthMm, heightMm, margins, &recorded);
      job.pages = render(pages);
      pages.Close();
      if (pages.Failed() || job.pages <= 0) throw PrintError("The pages of \"" + title + "\" could not be drawn");
    }
    PreviewActions actions;
    if (printerDc && AnyPrinter()) {
      actions.print = [&](HWND preview) {
        PRINTDLGW dialog = Dialog(PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE);
        dialog.hwndOwner = preview;
        const bool chosen = PrintDlgW(&dialog);
        Keep(dialog);
        if (!chosen) return false;
        if (dialog.hDC) DeleteDC(dialog.hDC);
        Play(printerDc(), title, recorded);
        job.destination = printerName_;
        return true;
      };
    }
    actions.save = [&](HWND preview) {
      Win32Dialogs dialogs;
      dialogs.SetOwner(preview);
      const auto file = dialogs.SaveFileName({{{"Enhanced metafiles (*.emf)", "*.emf"}}, "emf", ""});
      if (!file) return false;
      const auto written = SaveAsMetafiles(preview, recorded, *file);
      if (!written) return false;
      job.destination = *written;
      return true;
    };
    job.printed = ShowPrintPreview(owner_, title, recorded, actions) != PreviewOutcome::Closed;
    return job;
  }

  // Recorded pages on a printer, each stretched over the whole sheet as it was recorded.
  void Play(HDC dc, const std::string& title, const RecordedPages& recorded) {
    const std::wstring name = Wide(title);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    const RECT sheet{-GetDeviceCaps(dc, PHYSICALOFFSETX), -GetDeviceCaps(dc, PHYSICALOFFSETY),
                     GetDeviceCaps(dc, PHYSICALWIDTH) - GetDeviceCaps(dc, PHYSICALOFFSETX),
                     GetDeviceCaps(dc, PHYSICALHEIGHT) - GetDeviceCaps(dc, PHYSICALOFFSETY)};
    bool done = StartDocW(dc, &document) > 0;
    const bool opened = done;
    for (int page = 0; done && page < recorded.Count(); ++page) {
      done = StartPage(dc) > 0 && PlayEnhMetaFile(dc, recorded.Page(page), &sheet) && EndPage(dc) > 0;
    }
    done = done && EndDoc(dc) > 0;
    const DWORD error = GetLastError();
    if (opened && !done) AbortDoc(dc);
    DeleteDC(dc);
    if (!done) throw PrintError("The printer \"" + printerName_ + "\" did not take the job (" + SystemErrorText(error) + ")");
  }

  PRINTDLGW Dialog(DWORD flags) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.hDevMode = devMode_;
    dialog.hDevNames = devNames_;
    dialog.Flags = flags;
    return dialog;
  }
  void Keep(const PRINTDLGW& dialog) {
    devMode_ = dialog.hDevMode;
    devNames_ = dialog.hDevNames;
  }
  void Require() {
    if (devNames_) return;
    PRINTDLGW dialog = Dialog(PD_RETURNDEFAULT);
    dialog.hDevMode = nullptr;
    dialog.hDevNames = nullptr;
    if (!PrintDlgW(&dialog)) throw PrintError(kNoPrinter);
    Keep(dialog);
  }
  HDC MakeDc(bool landscape, short paper) {
    auto* names = static_cast<DEVNAMES*>(GlobalLock(devNames_));
    const std::wstring device = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
    printerName_ = Utf8(device);
    GlobalUnlock(devNames_);
    HDC dc = nullptr;
    if (auto* mode = static_cast<DEVMODEW*>(devMode_ ? GlobalLock(devMode_) : nullptr)) {
      std::vector<std::uint8_t> copy(reinterpret_cast<std::uint8_t*>(mode),
                                     reinterpret_cast<std::uint8_t*>(mode) + mode->dmSize + mode->dmDriverExtra);
      GlobalUnlock(devMode_);
      auto* turned = reinterpret_cast<DEVMODEW*>(copy.data());
      turned->dmFields |= DM_ORIENTATION;
      turned->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      if (paper) {
        turned->dmFields |= DM_PAPERSIZE;
        turned->dmPaperSize = paper;
      }
      dc = CreateDCW(nullptr, device.c_str(), nullptr, turned);
    } else {
      dc = CreateDCW(nullptr, device.c_str(), nullptr, nullptr);
    }
    if (!dc) throw PrintError("The printer \"" + printerName_ + "\" cannot be used");
    return dc;
  }
  PrintedJob Run(HDC dc, const std::string& title, std::optional<std::array<double, 4>> margins,
                 const Render& render) {
    PrinterPages pages(dc, title, margins);
    if (!pages.Begun()) throw PrintError("The printer \"" + printerName_ + "\" cannot be used");
    const int count = render(pages);
    if (!pages.End())
      throw PrintError("The printer \"" + printerName_ + "\" did not take the job (" + SystemErrorText(GetLastError()) + ")");
    return {true, count, printerName_};
  }

  HWND owner_;
  bool dialogs_;
  HGLOBAL devMode_ = nullptr;
  HGLOBAL devNames_ = nullptr;
  std::string printerName_;
};

class MetafileJobs final : public PrintJobs {
 public:
  explicit MetafileJobs(std::string folder) : folder_(std::move(folder)) {}

  PrintedJob PrintReport(const std::string& title, const PageSetup& setup, const Render& render) override {
    PaperMm paper = PaperOf(setup.paper);
    if (setup.landscape) std::swap(paper.width, paper.height);
    return Print(title, paper.width, paper.height, setup.marginsMm, render);
  }

  PrintedJob PrintPage(const std::string& title, bool landscape, const Render& render) override {
    PaperMm paper = PaperOf(PageSetup::Paper::A4);
    if (landscape) std::swap(paper.width, paper.height);
    return Print(title, paper.width, paper.height, {}, render);
  }

 private:
  PrintedJob Print(const std::string& title, double width, double height, std::array<double, 4> margins,
                   const Render& render) {
    const DWORD attributes = GetFileAttributesW(Wide(folder_).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw PrintError("The folder for print files \"" + folder_ + "\" does not exist");
    std::string stem = folder_;
    if (!stem.empty() && stem.back() != '\\' && stem.back() != '/') stem += '\\';
    stem += PrintFileName(title);
    MetafilePages pages(Wide(stem), width, height, margins);
    const int count = render(pages);
    pages.Close();
    if (pages.Failed() || count <= 0) throw PrintError("The print file \"" + Utf8(pages.FileOf(1)) + "\" cannot be written");
    std::string destination = Utf8(pages.FileOf(1));
    if (pages.Pages() > 1) destination += " to " + Utf8(pages.FileOf(pages.Pages()));
    return {true, count, destination};
  }

  std::string folder_;
};

}  // namespace

std::unique_ptr<PrintJobs> MakePrinterJobs(HWND owner, bool dialogs) {
  return std::make_unique<PrinterJobs>(owner, dialogs);
}

std::unique_ptr<PrintJobs> MakeMetafileJobs(const std::string& folder) {
  return std::make_unique<MetafileJobs>(folder);
}

}  // namespace kelvatrix
