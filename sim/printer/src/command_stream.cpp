/*
 * Cuts a byte stream into whole commands and print data, and files the data by job. Feed appends
 * to pending_ and runs TakeUnit until the buffer is empty or its front unit needs more bytes, so a
 * command split over several reads still comes out in one piece. JobWriter opens a file at a job's
 * first data and closes it at End.
 */
#include "command_stream.h"

#include <algorithm>
#include <cstring>

namespace v820sim {
namespace {

constexpr uint8_t kReset = 0x49, kJobParameters = 0x80;
constexpr size_t kEscHead = 8;
// The body of the job-parameter packet that closes a job: "TH", 0, "MD", 1.
constexpr uint8_t kJobEndBody[] = {'T', 'H', 0, 'M', 'D', 1};

uint64_t BodyLength(const Bytes& p) {
  return static_cast<uint64_t>(p[4]) | (static_cast<uint64_t>(p[5]) << 8) |
         (static_cast<uint64_t>(p[6]) << 16) | (static_cast<uint64_t>(p[7]) << 24);
}

}  // namespace

void CommandStream::Feed(const uint8_t* bytes, size_t length) {
  pending_.insert(pending_.end(), bytes, bytes + length);
  while (!pending_.empty() && TakeUnit()) {
  }
}

bool CommandStream::TakeUnit() {
  auto pass = [this](size_t n) {
    sink_.data(pending_.data(), n);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(n));
  };
  // Comes before the lead-byte tests, since a body may contain 1B, 1C or 1D. With 300 bytes left
  // and 100 pending, 100 pass and 200 remain.
  if (body_left_) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(body_left_, pending_.size()));
    body_left_ -= n;
    pass(n);
    return true;
  }
  const uint8_t first = pending_[0];
  if (first == kEsc) {
    if (pending_.size() < 2) return false;
    if (pending_[1] == kReset) {
      std::optional<size_t> n = CommandLength(pending_);
      if (pending_.size() < *n) return false;
      sink_.command(Bytes(pending_.begin(), pending_.begin() + static_cast<long>(*n)));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(*n));
      return true;
    }
    if (pending_.size() < kEscHead) return false;
    const uint64_t body = BodyLength(pending_);
    if (pending_[1] == kJobParameters && body == 8) {
      // Held back until complete, so that the closing body can be compared in one go; only its
      // first six bytes count.
      if (pending_.size() < kEscHead + 8) return false;
      const bool ends =
          std::equal(std::begin(kJobEndBody), std::end(kJobEndBody), pending_.begin() + kEscHead);
      // Passed on before job_end, so the closing packet lands in the file it closes.
      pass(kEscHead + 8);
      if (ends) sink_.job_end();
      return true;
    }
    body_left_ = body;
    pass(kEscHead);
    return true;
  }
  if (first == kFs || first == kGs) {
    std::optional<size_t> n = CommandLength(pending_);
    // No value means too few bytes to tell the length; zero means an unknown command.
    if (!n) return false;
    // A command the printer does not know is taken as data, a byte at a time.
    if (*n == 0) {
      pass(1);
      return true;
    }
    if (pending_.size() < *n) return false;
    sink_.command(Bytes(pending_.begin(), pending_.begin() + static_cast<long>(*n)));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(*n));
    return true;
  }
  auto next = std::find_if(pending_.begin(), pending_.end(),
                           [](uint8_t b) { return b == kEsc || b == kFs || b == kGs; });
  pass(static_cast<size_t>(next - pending_.begin()));
  return true;
}

JobWriter::JobWriter(std::string folder, std::function<std::string()> next_name,
                     std::function<void(const std::string&)> ended)
    : folder_(std::move(folder)), next_name_(std::move(next_name)), ended_(std::move(ended)) {}

void JobWriter::Write(const uint8_t* data, size_t length) {
  if (folder_.empty() || length == 0) return;
  if (!file_) {
    path_ = folder_ + "/" + next_name_();
    file_ = std::fopen(path_.c_str(), "wbe");
    // The bytes are dropped, and the next write tries again under a new name.
    if (!file_) return;
  }
  std::fwrite(data, 1, length, file_);
}

void JobWriter::End() {
  // A job without data has no file and reports no end, so End may be called repeatedly.
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  ended_(path_);
}

}  // namespace v820sim
