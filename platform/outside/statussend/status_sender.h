// A sender of status reports on the status monitor's pipe, as the programs outside the package
// that report a printer's state send them: one message per connection, UTF-16 text with its
// NUL, the reply read only when asked for.
#pragma once

#include <windows.h>

#include <string>

#include "status_monitor_services.h"

namespace statussend {

enum class ReadReply { No, Yes };

struct SendResult {
  bool sent = false;      // the whole message was written
  bool replied = false;   // a reply was read (ReadReply::Yes only)
  std::u16string reply;   // the reply's characters, without terminator
  DWORD error = ERROR_SUCCESS;  // why nothing was sent or read
};

// Sends `message` and its NUL to the pipe `pipeName`. A busy pipe is waited for up to
// `busyWaitMs`; a missing one fails at once (ERROR_FILE_NOT_FOUND). With ReadReply::Yes the
// call then waits for the reply without a limit of its own; the monitor closing the
// connection unanswered gives replied false.
SendResult SendStatusReport(const std::u16string& message, ReadReply readReply,
                            const WCHAR* pipeName = kStatusPipeName, DWORD busyWaitMs = 20000);

}  // namespace statussend
