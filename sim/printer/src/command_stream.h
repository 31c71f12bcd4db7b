// What a host writes to the printer's TCP port or USB bulk pipe, told apart: its commands
// (GS, FS and the reset ESC packet), which are answered, and print data (every other ESC
// packet, and bytes that begin no command), which belongs to the current job.
#pragma once

#include "v820sim/printer.h"

#include <cstdio>
#include <functional>
#include <string>

namespace v820sim {

// The lead bytes of the packets a host sends.
inline constexpr uint8_t kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D;

class CommandStream {
 public:
  struct Sink {
    std::function<void(const Bytes& command)> command;
    std::function<void(const uint8_t* data, size_t length)> data;
    std::function<void()> job_end;  // after the job's closing job-parameter packet
  };
  explicit CommandStream(Sink sink) : sink_(std::move(sink)) {}

  // Takes the next bytes of the stream; commands come out whole, print data as it arrives.
  void Feed(const uint8_t* bytes, size_t length);

 private:
  // Handles the unit at the front of pending_; false while it needs more bytes.
  bool TakeUnit();

  Sink sink_;
  Bytes pending_;
  uint64_t body_left_ = 0;  // bytes of an ESC packet's body still to pass on as data
};

// Writes each job's print data to a file of its own in a folder.
class JobWriter {
 public:
  // An empty folder keeps nothing. `ended` receives the path of every job that ends.
  JobWriter(std::string folder, std::function<std::string()> next_name,
            std::function<void(const std::string& path)> ended);
  ~JobWriter() { End(); }
  JobWriter(const JobWriter&) = delete;
  JobWriter& operator=(const JobWriter&) = delete;

  void Write(const uint8_t* data, size_t length);
  void End();

 private:
  std::string folder_;
  std::function<std::string()> next_name_;
  std::function<void(const std::string&)> ended_;
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace v820sim
