// The status window's fixed texts: the job list's headings and the texts its rows and the
// Cancel Job button show.
#include "status_monitor_dlg.h"

namespace {

struct TextRow {
  LONG id;
  const WCHAR* text;
};

constexpr TextRow kTextRows[] = {
    {.id = static_cast<LONG>(kConnectionFailedError),
     .text = u"Connect printer fail. Check the cable connection, and retry after restart printer."},
    {.id = 107, .text = u"Document Name"},
    {.id = 108, .text = u"Status"},
    {.id = 109, .text = u"Submitted"},
    {.id = 111, .text = u"Owner"},
    {.id = 122, .text = u"Pages"},
    {.id = 112, .text = u"Printing..."},
    {.id = 113, .text = u"Print over"},
    {.id = 114, .text = u"Print pause"},
    {.id = 115, .text = u"Deleting job..."},
    {.id = 116, .text = u"Job deleted"},
    {.id = 117, .text = u"Error"},
    {.id = 118, .text = u"Card out"},
    {.id = 119, .text = u"Outline"},
    {.id = 120, .text = u"Waiting..."},
    {.id = 121, .text = u"Select a print job please !"},
};

}  // namespace

void CStatusMonitorDlg::BuildTextTable() {
  if (!textTable_.empty()) textTable_.clear();
  for (const TextRow& row : kTextRows) textTable_.emplace(row.id, CString(row.text));
}
