// What the simulated printer does with one job's data stream: it parses and checks every
// packet and writes the cards it would print as PNG images.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "v820sim/card_images.h"

namespace v820sim {

struct JobResult {
  bool ok = false;       // printed, and every image written
  bool printed = false;  // the stream parsed and holds cards; ok false then: an image unwritten
  std::string error;     // where and why the stream could not be printed or an image written
  size_t cards = 0;
  std::vector<CardImage> images;
};

// Prints one job's stream into `folder`, its previews held as `hold` says (the job's page
// orientation, which the stream does not carry). A stream that does not parse is an error and
// prints nothing.
JobResult PrintJob(std::span<const uint8_t> stream, const std::filesystem::path& folder,
                   CardHold hold = CardHold::Portrait);

}  // namespace v820sim
