// The client of the status monitor's pipe: one message per call, each on a connection of its
// own. Any thread may call; calls share nothing.
#pragma once

#include <windows.h>

enum class WantReply { No, Yes };

// Sends `message` and its NUL as one pipe message. While no monitor runs the pipe is tried six
// times 100 ms apart; a busy pipe is waited for up to 20 s at a time. With WantReply::Yes the
// call then waits, without a limit of its own, for the monitor's answer (a question may be on
// the user's screen). Result: 1 when the monitor replied "IDOK", else 0; always 0 with
// WantReply::No.
int SendPipeMessage(const WCHAR* message, WantReply wantReply);
int SendPipeMessageWithReply(const WCHAR* message);
