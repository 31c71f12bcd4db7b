/*
 * Compares the ribbon in the printer with the one the job was made for, and either adapts the job,
 * asks the user through the status monitor, or deletes the job. The query writes into copies of
 * the job's two DEVMODEs, and chosen fields are then moved into the live ones. TotalPages is set
 * last, once the job is known to go on.
 */
#include "start_doc_check.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "printer_queries.h"
#include "render_pdev.h"
#include "ribbon_rules.h"
#include "status_monitor_services.h"
#include "status_pipe.h"
#include <wide_string.h>

namespace {

// The job's JOB_INFO_2W in a buffer of its own; empty when it cannot be read.
std::vector<BYTE> ReadJobInfo(HANDLE printer, DWORD jobId) {
  // The first call only asks for the size; a job that grows before the second makes that one fail
  // and gives an empty result.
  DWORD needed = 0;
  GetJobW(printer, jobId, 2, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed, 0);
  if (!GetJobW(printer, jobId, 2, buffer.data(), needed, &needed)) return {};
  return buffer;
}

// The duplex setting the ribbon rules follow: the job information's DEVMODE, or the job's own
// public DEVMODE when the information carries none (or one too short to hold it).
DEVMODEW RulesDevmode(const JOB_INFO_2W& info, const DEVMODEW& jobPublic) {
  DEVMODEW dm = jobPublic;
  const DEVMODEW* given = info.pDevMode;
  // dmSize tells how much of the structure is really there, so dmDuplex is read only when it lies
  // wholly inside.
  if (given != nullptr && given->dmSize >= offsetof(DEVMODEW, dmDuplex) + sizeof(SHORT))
    dm.dmDuplex = given->dmDuplex;
  return dm;
}

// Tells the status monitor `word` of the printer and waits: true when it answered IDOK.
bool Ask(StatusWord word, const WCHAR* printerName) {
  const WideString message = WideString(StatusWordText(word)) + TEXT("/") + printerName + TEXT("/");
  return SendPipeMessageWithReply(message.c_str()) == 1;
}

void DeleteJob(PDEVOBJ devobj, RenderPdev& pdev) {
  // Level 0 with no buffer sends the command alone and changes no job settings.
  SetJobW(devobj->hPrinter, pdev.JobId, 0, nullptr, JOB_CONTROL_DELETE);
  pdev.TotalPages = 0;
}

}  // namespace

BOOL CheckRibbonAtStartDoc(PDEVOBJ devobj) {
  RenderPdev& pdev = *PdevOf(devobj);
  auto& job = *static_cast<PrivateDevmode*>(devobj->pOEMDM);
  DEVMODEW& jobPublic = *devobj->pPublicDM;
  PrivateDevmode copy = job;
  DEVMODEW publicCopy = jobPublic;

  const std::vector<BYTE> buffer = ReadJobInfo(devobj->hPrinter, pdev.JobId);
  // Without job information nothing is compared and the document goes on, with TotalPages as it
  // was.
  if (buffer.empty()) return TRUE;
  // The record's strings and DEVMODE point into the buffer, which must outlive every use of info.
  const auto& info = *reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
  const WCHAR* printerName = info.pPrinterName != nullptr ? info.pPrinterName : TEXT("");

  if (job.AutoRbCheck == 1) {
    if (QueryPrinterRibbon(&copy, &publicCopy, printerName, devobj->hPrinter) == 1 &&
        copy.Ribbon != job.Ribbon) {
      if (ribbon::RowOf(copy.Ribbon).Has(ribbon::kSplitWhenTaken)) copy.RibbonMode = 1;
      const DEVMODEW rules = RulesDevmode(info, jobPublic);
      ApplyRibbonRules(&rules, &copy, &copy);
      // A different ribbon replaces the whole private record, after the rules have run on the
      // copy; otherwise only the unit fields below are taken over.
      job = copy;
    }
    jobPublic.dmDuplex = publicCopy.dmDuplex;
    job.HasDuplexUnit = copy.HasDuplexUnit;
    job.PrinterRibbonMask = copy.PrinterRibbonMask;
    job.LaminatorConfig = copy.LaminatorConfig;
    job.LaminatorLeft = copy.LaminatorLeft;
    job.LaminatorRight = copy.LaminatorRight;
  } else {
    // Each IDOK leads to a fresh query, so the user can change the ribbon and try again. The loop
    // ends when the ribbons match, the query fails or the answer is not IDOK; the last deletes the
    // job, also when no monitor runs.
    for (;;) {
      copy.AutoRbCheck = 1;
      if (QueryPrinterRibbon(&copy, &publicCopy, printerName, devobj->hPrinter) != 1) break;
      jobPublic.dmDuplex = publicCopy.dmDuplex;
      job.HasDuplexUnit = copy.HasDuplexUnit;
      if (job.Ribbon == copy.Ribbon) break;
      if (!Ask(StatusWord::ShowError, printerName)) {
        DeleteJob(devobj, pdev);
        return FALSE;
      }
    }
  }

  // Here IDOK deletes the job, the reverse of the question above: without an answer the document
  // goes on.
  if ((RibbonCodeToMask(copy.Ribbon) & job.AllowedRibbonMask) == 0 &&
      Ask(StatusWord::UnknowRbn, printerName)) {
    DeleteJob(devobj, pdev);
    return FALSE;
  }
  pdev.TotalPages = info.TotalPages;
  return TRUE;
}
