/*
 * Turns the bytes of one print job into card images in a folder: the whole stream is parsed first,
 * so nothing is written for data that is unreadable or holds no card.
 */
#include "v820sim/print_job.h"

namespace v820sim {

JobResult PrintJob(std::span<const uint8_t> bytes, const std::filesystem::path& folder,
                   CardHold hold) {
  JobResult result;
  sim::stream::Stream stream;
  sim::stream::Error error;
  if (!sim::stream::ReadStream(bytes, stream, error)) {
    result.error = "unreadable print data at byte " + std::to_string(error.offset) + ": " +
                   error.message;
    return result;
  }
  if (stream.cards.empty()) {
    result.error = "the print data holds no card";
    return result;
  }
  // Set before the images are written: a failed write leaves printed true and ok false.
  result.printed = true;
  result.cards = stream.cards.size();
  result.ok = WriteCardImages(stream, folder, hold, result.images, result.error);
  return result;
}

}  // namespace v820sim
