// The command line a program's entry gets: what follows the program name.
#pragma once

#include <windows.h>

namespace winplat::mfc {

// The whole command line without its program name (up to the closing quote when it starts
// with one, else up to the first blank or tab) and the blanks and tabs after it; the rest is
// unchanged, trailing blanks and quotes included.
LPWSTR CommandLineTail(LPWSTR commandLine);

}  // namespace winplat::mfc
