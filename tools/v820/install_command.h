// `v820 install [--root DIR]`: installs the package on a machine and runs the UI plug-in's
// install event.
#pragma once

#include <filesystem>
#include <string>

namespace v820 {

// Copies the rendering and UI plug-ins with their libraries into the machine's driver folder,
// writes a TLV820.ini beside them and puts "COMPSTUI.DLL" and the status monitor into the
// system folder. False with the reason when a file cannot be installed.
bool InstallPackage(const std::filesystem::path& root, std::string& error);

// The machine of a command: --root DIR (made when missing), else $V820_ROOT; it becomes
// V820_ROOT. False with the reason when there is none.
bool UseMachine(std::filesystem::path root, std::string& error);

}  // namespace v820

int InstallCommand(int argc, char** argv);
