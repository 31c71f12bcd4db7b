// The plug-ins' debug log: each message goes to the debugger output and is appended to
// "log.txt" in %PUBLIC%\TELVORINE\Config (the common documents folder before Windows Vista).
// The folder is never created here: without it only the debugger sees the message. No
// locking: records of simultaneous callers may interleave.
#pragma once

#include <windows.h>

// printf-style (Windows rules for a narrow function). The record is the text, "\r\n", a
// second "\r\n" as far as the record stays within 1023 characters, and a NUL. 1 when the whole
// text was formatted; 0 for a null format, a failed allocation, or a text longer than
// 512 KiB, which is still logged cut to that length.
int LogMessage(const char* format, ...);

// Appends `count` bytes to the log file; a file that cannot be opened gets nothing.
void AppendLogFile(const char* bytes, DWORD count);
void DeleteLogFile();
