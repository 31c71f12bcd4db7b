// The package's files on a machine, copied from beside this program (where the build puts
// every deliverable) as the driver's installation places them: the plug-ins and their
// libraries in the driver folder (drive C: is the machine's "c"), the status monitor and its
// status texts in the system directory. A file is put in place without writing over the one
// there (a new file beside it, renamed over it; the same bytes left as they are), so that a
// program running from it or a library mapped by another process keeps its own bytes; a
// failure names the file on the machine.
#pragma once

#include <filesystem>
#include <string>

namespace v820 {

// What a print needs: the rendering side in the driver folder, the status monitor with its
// status texts in the system directory. False with the reason when a file cannot be put in place.
bool InstallForPrinting(const std::filesystem::path& root, std::string& error);

// The whole package: InstallForPrinting's files, the UI plug-in with its resources, the
// utility and a TLV820.ini in the driver folder, "COMPSTUI.DLL" in the system directory.
bool InstallPackage(const std::filesystem::path& root, std::string& error);

// The status texts alone, in the system directory.
bool InstallStatusTexts(const std::filesystem::path& root, std::string& error);

// The utility in the driver folder and the status texts it reads.
bool InstallUtility(const std::filesystem::path& root, std::string& error);

// The status monitor's Run value, which starts it at every logon, as the install event writes
// it. False with the reason when the value cannot be written.
bool RegisterStatusMonitor(std::string& error);

}  // namespace v820
