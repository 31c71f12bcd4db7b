// The simulated machine: one folder on disk, shared by every process that runs against it.
// Internal to winplat.
#pragma once

#include <filesystem>

namespace winplat {

// The machine root: $V820_ROOT, else ~/.local/state/v820, unless a test has set its own.
// Created (0700) on first use.
std::filesystem::path MachineRoot();

// A folder below the root, created (0700, and its parents) on first use.
std::filesystem::path MachineDir(const std::filesystem::path& relative);

// Points this process at another root (the testing API uses it). An empty path goes back to
// the environment's choice.
void SetMachineRoot(const std::filesystem::path& root);

}  // namespace winplat
