// The status monitor's pipe, as the rendering plug-in uses it.
#pragma once

#include <windows.h>

// Sends one message and waits for the monitor's reply: 1 for "IDOK", else 0 (also when no
// monitor runs).
int SendPipeMessageWithReply(LPCWSTR message);
