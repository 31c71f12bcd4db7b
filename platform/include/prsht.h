// Property sheets, under the name the code includes.
#pragma once

#include <windows.h>

#include <winplat/prsht.h>
