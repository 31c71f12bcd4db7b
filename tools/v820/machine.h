// The machine a command of `v820` runs on: a folder named with --root (or by the V820_ROOT the
// program was started with), else a new one in the temporary folder that goes when the
// command ends.
#pragma once

#include <filesystem>
#include <string>

namespace v820 {

// The V820_ROOT of the environment the program was started with; empty when it had none. (The
// test API gives a program started without one a private machine before main runs, so the
// variable as it is now does not tell.)
std::filesystem::path StartedWithMachine();

// Whether the folder holds a machine that a command of v820 made: its drive C: has the system
// directory every one of them installs into.
bool IsMachine(const std::filesystem::path& folder);

// A --root (or V820_ROOT) that names a file rather than a folder: false with a message saying
// so. An empty path, a folder and a missing one pass.
bool CheckRoot(const std::filesystem::path& root, std::string& error);

// What a command asks of a named folder.
enum class Named {
  Any,    // made when missing; an existing machine is used as it is
  Fresh,  // new or empty
};

// The machine of one command, made the process's machine (V820_ROOT) by Make.
class CommandMachine {
 public:
  CommandMachine() = default;
  // Removes a temporary machine with everything in it.
  ~CommandMachine();
  CommandMachine(const CommandMachine&) = delete;
  CommandMachine& operator=(const CommandMachine&) = delete;

  // `named` empty: a new folder in the temporary folder. False with the reason otherwise.
  bool Make(const std::filesystem::path& named, Named need, std::string& error);
  const std::filesystem::path& Root() const { return root_; }
  bool Temporary() const { return temporary_; }
  // Removes a temporary machine now (its programs and servers have ended) and says so.
  void Remove();

 private:
  std::filesystem::path root_;
  bool temporary_ = false;
};

// The message for a simulated printer that cannot serve on `address`.
std::string PrinterCannotStart(const std::string& address);

}  // namespace v820
