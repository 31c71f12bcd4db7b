// HtmlHelpW: the machine has no help viewer, and the product's help files lie outside it.
// Every call is recorded (caller, file, command, data) for the test API, nothing is opened,
// and the result is null as for a file that cannot be shown.
#include <htmlhelp.h>

#include "help/help_calls.h"

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data) {
  winplat::help::Call call;
  call.caller = caller;
  if (file) call.file = file;
  call.command = command;
  call.data = data;
  winplat::help::Record(call);
  return nullptr;
}
