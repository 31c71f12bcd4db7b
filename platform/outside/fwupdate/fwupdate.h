// The firmware-update program that ships beside the driver, as the package relies on it: it
// takes everything after its own path on its command line as the printer's name and shows a
// top-level window titled with that name followed by "_FW Update" until it is closed. Each
// start adds a line to a record file in the program's folder, which tests read.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fwupdate {

inline constexpr char16_t kProgramName[] = u"TLV820 FWUpdate.exe";
inline constexpr char16_t kTitleSuffix[] = u"_FW Update";
inline constexpr char16_t kWindowClass[] = u"FWUpdateWindow";
// Beside the program: one line per start, "<process id> <command line>" in UTF-16 text.
inline constexpr char16_t kRecordName[] = u"TLV820 FWUpdate.starts";

struct Start {
  DWORD processId = 0;
  std::u16string commandLine;
};

// The starts recorded in `folder` (a Windows path with its trailing backslash), in order.
inline std::vector<Start> ReadStarts(const std::u16string& folder) {
  std::vector<Start> starts;
  const std::u16string path = folder + kRecordName;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return starts;
  std::u16string text;
  char16_t buffer[512];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    text.append(buffer, read / sizeof(char16_t));
  CloseHandle(file);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(u'\n', at);
    if (end == text.npos) break;  // a line still being written
    std::u16string line = text.substr(at, end - at);
    at = end + 1;
    size_t blank = line.find(u' ');
    if (blank == line.npos) continue;
    Start start;
    for (size_t i = 0; i < blank; ++i) start.processId = start.processId * 10 + (line[i] - u'0');
    start.commandLine = line.substr(blank + 1);
    starts.push_back(std::move(start));
  }
  return starts;
}

}  // namespace fwupdate
