/*
 * Sends one printer control command that ends in a printer restart, then reads the parameters
 * afresh, with the dialog's main controls disabled meanwhile. The thread entries choose the
 * command and pass it to RunMaintenance, which has SendInFrame do the exchange under the
 * transaction lock, waits for the restart and then runs the read on the same thread. After a
 * failure ParametersValid decides which controls come back.
 */
#include "maintenance_operations.h"

#include <initializer_list>
#include <memory>

#include "mode_packets.h"
#include "printer_restart.h"
#include "printercomm/command_builder.h"
#include "printercomm/printer_port.h"
#include "resource.h"
#include "utility_read.h"

namespace {

constexpr const WCHAR* kNotBackText = TEXT(
    "The printer's interface config is changed or the printer is power down. Retry again after ")
    TEXT("reconfigure the interface or power on the printer.");

// The link and kind are local to each call, so no connection handle carries over from a mode
// packet to the command, which opens its own.
BOOL SendFramePacket(UtilityDialogState& s, int n) {
  HANDLE link = nullptr;
  printercomm::PortKind kind = printercomm::PortKindNone;
  return SendModePacket(n, s.CommandPort, s.PrinterName.c_str(), s.dialog, &link, &kind);
}

// Sends the command inside its frame under the transaction lock: true when the printer took
// it (any reply but the busy one, or none), else false with the user told why.
bool SendInFrame(UtilityDialogState& s, DWORD commandId) {
  // Covers packet 1, the command and packet 2 as one transaction. Its scope ends with this
  // function, before RunMaintenance passes the same lock to WaitForPrinterRestart.
  TransactionHold hold(s);
  if (!SendFramePacket(s, 1)) {
    hold.Leave();
    s.ParametersValid = 0;
    return false;
  }
  BYTE* built = nullptr;
  DWORD length = 0;
  BuildPrinterCommand(commandId, 0, nullptr, 0, &built, &length);
  std::unique_ptr<BYTE[]> command(built);

  printercomm::PrinterPort port;
  HANDLE link = nullptr;
  printercomm::PortKind kind = printercomm::PortKindNone;
  if (!port.OpenByPrinterName(s.PrinterName.c_str(), &link, &kind, 0,
                              printercomm::kNetworkLocate)) {
    ShowConnectionMessage(s);
    s.ParametersValid = 0;
    // Packet 2 follows a failed open too, so that the frame begun by packet 1 does not stay open.
    SendFramePacket(s, 2);
    return false;
  }
  BYTE* received = nullptr;
  DWORD replyLength = 0;
  const int result = port.Exchange(&link, kind, command.get(), length, &received, &replyLength);
  std::unique_ptr<BYTE[]> reply(received);
  bool accepted = true;
  if (result == -1) {
    ShowConnectionMessage(s);
    accepted = false;
  } else if (result > 0 && reply && replyLength == 1 && reply[0] == 'E') {
    ShowBusyMessage(s);
    s.ParametersValid = 0;
    accepted = false;
  }
  SendFramePacket(s, 2);
  return accepted;
}

DWORD RunMaintenance(UtilityDialogState& s, DWORD commandId, bool restoresGroups) {
  HWND dialog = s.dialog;
  EnableItems(dialog,
              {IDC_READ, IDC_WRITE, IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE,
               IDC_SERVICE_MODE, IDC_USER_SETTING_MENU, IDC_FACTORY_SETTING_MENU, IDC_RESTORE_ALL,
               IDCANCEL},
              FALSE);
  if (SendInFrame(s, commandId)) {
    if (WaitForPrinterRestart(s.PrinterName.c_str(), s.TransactionLock)) {
      // Every group of the mode may have changed, not only those of the listed rows.
      if (restoresGroups) s.AllGroupsRead = 0;
      // The controls are still disabled here; a parameter read enables them again itself, so this
      // path returns without doing so.
      ReadParametersThread(s);
      return 0;
    }
    MessageBoxW(dialog, kNotBackText, TEXT("Error"), MB_OK | MB_ICONERROR);
    s.ParametersValid = 0;
  }
  // Read comes back whatever happened, so that the user can try again, while Write and Export need
  // valid parameters.
  const BOOL valid = s.ParametersValid != 0;
  EnableItems(dialog, {IDC_READ}, TRUE);
  EnableItems(dialog, {IDC_WRITE, IDC_EXPORT_CONFIG}, valid);
  EnableItems(dialog,
              {IDC_MAIN_ITEM_TREE, IDC_SUB_ITEM_LIST, IDC_USER_MODE, IDC_SERVICE_MODE,
               IDC_USER_SETTING_MENU},
              TRUE);
  EnableItems(dialog, {IDC_FACTORY_SETTING_MENU}, s.UtilityMode == ServiceMode);
  EnableItems(dialog, {IDC_RESTORE_ALL, IDCANCEL}, TRUE);
  return 0;
}

}  // namespace

DWORD RestoreAllThread(UtilityDialogState& s) {
  return RunMaintenance(s, s.UtilityMode == ServiceMode ? kPrinterControl45 : kPrinterControl40,
                        true);
}

DWORD ClearCleanInfoThread(UtilityDialogState& s) {
  return RunMaintenance(s, kPrinterControl52, false);
}
