// The user-interface plug-in module's state, kept from process attach to process detach.
#pragma once

#include <windows.h>

// This library's own handle; its folder is the driver folder.
extern HMODULE PluginModule;
// TLV820RC.dll from the driver folder: every template, picture and string of the pages comes
// from it. Null when it could not be loaded.
extern HMODULE ResourceLibrary;
