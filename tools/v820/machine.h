// The machine a command of `v820` runs on: a folder named with --root (or by the V820_ROOT the
// program was started with), else a new one in the temporary folder that goes when the
// command ends. One command at a time runs on a machine: it holds the machine's lock file
// while it runs, and a second command is told which process holds it.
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

// What a command asks of a named folder.
enum class Named {
  Any,        // a machine, used as it is; else a new or empty folder, made a machine
  Fresh,      // a new or empty folder
  Installed,  // a machine already
};

// Whether a --root (or V820_ROOT) can be the command's machine, as far as can be told before
// the command starts: false with a message naming it when it is a file, or a folder that is
// not what `need` asks. An empty path passes.
bool CheckRoot(const std::filesystem::path& root, Named need, std::string& error);

// The machine of one command, made the process's machine (V820_ROOT) by Make.
class CommandMachine {
 public:
  CommandMachine() = default;
  // Removes a temporary machine with everything in it; lets the machine go.
  ~CommandMachine();
  CommandMachine(const CommandMachine&) = delete;
  CommandMachine& operator=(const CommandMachine&) = delete;

  // `named` empty: a new folder in the temporary folder. False with the reason otherwise,
  // before anything is written into a folder that is not taken; a machine that another
  // command holds is named with that command's process.
  bool Make(const std::filesystem::path& named, Named need, std::string& error);
  const std::filesystem::path& Root() const { return root_; }
  bool Temporary() const { return temporary_; }
  // Removes a temporary machine now (its programs and servers have ended) and says so.
  void Remove();

 private:
  bool Lock(std::string& error);

  std::filesystem::path root_;
  bool temporary_ = false;
  int lock_ = -1;
};

// The socket of the simulated printer's USB endpoint in the machine's folder; empty, with the
// reason, when its path is longer than a socket's address holds.
std::string UsbSocketOf(const std::filesystem::path& root, std::string& error);

// The message for a simulated printer that cannot serve on `address`.
std::string PrinterCannotStart(const std::string& address);

}  // namespace v820
