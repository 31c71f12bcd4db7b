// The status window's fixed texts: the job list's headings and the texts its rows and the
// Cancel Job button show.
#include "status_monitor_dlg.h"

namespace {

struct TextRow {
  LONG id;
  const WCHAR* text;
};

// The first row is keyed by an error code and the others by small text ids. They share one table,
// so a new id must differ from them all. The rows are not in numeric order: 122 stands between 111
// and 112.
constexpr TextRow kTextRows[] = {
    {.id = static_cast<LONG>(kConnectionFailedError),
     .text = TEXT(
         "Connect printer fail. Check the cable connection, and retry after restart printer.")},
    {.id = 107, .text = TEXT("Document Name")},
    {.id = 108, .text = TEXT("Status")},
    {.id = 109, .text = TEXT("Submitted")},
    {.id = 111, .text = TEXT("Owner")},
    {.id = 122, .text = TEXT("Pages")},
    {.id = 112, .text = TEXT("Printing...")},
    {.id = 113, .text = TEXT("Print over")},
    {.id = 114, .text = TEXT("Print pause")},
    {.id = 115, .text = TEXT("Deleting job...")},
    {.id = 116, .text = TEXT("Job deleted")},
    {.id = 117, .text = TEXT("Error")},
    {.id = 118, .text = TEXT("Card out")},
    {.id = 119, .text = TEXT("Outline")},
    {.id = 120, .text = TEXT("Waiting...")},
    {.id = 121, .text = TEXT("Select a print job please !")},
};

}  // namespace

void CStatusMonitorDlg::BuildTextTable() {
  // Cleared first, so that a repeated call does not meet the rows of the one before. OnClose
  // empties the table again.
  if (!textTable_.empty()) textTable_.clear();
  for (const TextRow& row : kTextRows) textTable_.emplace(row.id, CString(row.text));
}
