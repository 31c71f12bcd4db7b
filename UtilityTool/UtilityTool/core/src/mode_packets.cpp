/*
 * Sends one of three fixed mode packets, chosen by n, and reports failures in a message box on the
 * owner window. The packet travels over the caller's link when one is open, or else over a port
 * opened by printer name for this call alone. Only packet 0 waits for a reply.
 */
#include "mode_packets.h"

#include <memory>

#include "link_messages.h"
#include "printercomm/command_builder.h"

namespace {

BOOL Fail(HWND owner, const WCHAR* text) {
  MessageBoxW(owner, text, kErrorCaption, MB_OK | MB_ICONERROR);
  return FALSE;
}

}  // namespace

BOOL SendModePacket(int n, printercomm::PrinterPort& commandPort, const WCHAR* printerName,
                    HWND owner, HANDLE* link, printercomm::PortKind* kind) {
  const DWORD ids[] = {kModePacket0, kModePacket1,
                       kModePacket2};
  if (n < 0 || n > 2) return FALSE;
  BYTE* built = nullptr;
  DWORD length = 0;
  if (BuildPrinterCommand(ids[n], 0, nullptr, 0, &built, &length) <= 0)
    return Fail(owner, kConnectionText);
  std::unique_ptr<BYTE[]> packet(built);

  BYTE* reply = nullptr;
  DWORD replyLength = 0;
  DWORD written = 0;
  int result = 0;
  // An open link is used as it stands; one opened here is set back to null, so the caller never
  // keeps it.
  if (*link) {
    result = n == 0 ? commandPort.ExchangeAfterDelay(link, *kind, packet.get(), length, &reply,
                                                     &replyLength, 0)
                    : commandPort.Write(link, *kind, packet.get(), length, &written);
  } else {
    printercomm::PrinterPort port;
    if (!port.OpenByPrinterName(printerName, link, kind, 0, 0))
      return Fail(owner, kConnectionText);
    result = n == 0 ? port.Exchange(link, *kind, packet.get(), length, &reply, &replyLength)
                    : port.WriteAndClose(link, *kind, packet.get(), length, &written);
    *link = nullptr;
  }
  std::unique_ptr<BYTE[]> replyOwner(reply);
  if (result == -1) return Fail(owner, kConnectionText);
  // Only a single-byte reply of E counts as busy; other replies pass as success.
  if (n == 0 && result == 1 && reply && replyLength == 1 && reply[0] == 'E')
    return Fail(owner, kBusyText);
  return TRUE;
}
