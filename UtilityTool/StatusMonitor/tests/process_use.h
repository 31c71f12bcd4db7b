// What a process of the machine holds, as the host shows it: the monitor's threads and memory,
// for its tests and its benchmark.
#pragma once

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace process_use {

// The threads of the process.
inline int ThreadsOf(DWORD processId) {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(processId) + "/task",
                                                     error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++count;
  return count;
}

// Its resident memory in KB; 0 when it cannot be read.
inline long ResidentKb(DWORD processId) {
  std::ifstream status("/proc/" + std::to_string(processId) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

}  // namespace process_use
