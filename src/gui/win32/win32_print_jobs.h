#pragma once
// Print jobs on Windows: the current printer through a printer device context, or, for
// --print-to, every page an enhanced metafile (EMF) in a folder, named after the job's
// title and the page's number, which LibreOffice and Windows' own viewers open. Where
// dialogs are on, a report is shown in the print preview first, and printed from there
// (the printer chosen in the system's Print dialog) or saved as metafiles; a chart's page
// too when no printer is set up.

#include "gui/win32/windows_api.h"

#include <memory>
#include <string>

#include "export/print_jobs.h"

namespace kelvatrix {

std::unique_ptr<PrintJobs> MakePrinterJobs(HWND owner, bool dialogs);
std::unique_ptr<PrintJobs> MakeMetafileJobs(const std::string& folder);

}  // namespace kelvatrix
