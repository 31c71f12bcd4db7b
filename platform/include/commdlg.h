// The common dialogs, under the name the code includes.
#pragma once

#include <windows.h>

#include <winplat/commdlg.h>
