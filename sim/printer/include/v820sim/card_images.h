// The cards a print data stream would print, as PNG images: every panel of every side as a
// grey image (black where the panel puts ink), and a colour preview of each side.
#pragma once

#include <printer_stream/stream.h>

#include <filesystem>
#include <string>
#include <vector>

namespace v820sim {

struct CardImage {
  int card = 0;          // from 1
  std::string side;      // "front" or "back"
  std::string panel;     // the panel's name, or "preview"
  std::filesystem::path file;
};

// Writes card<N>-<side>-<panel>.png into `folder` (created when missing) for every card of the
// stream. False, with a message, when a file cannot be written.
bool WriteCardImages(const sim::stream::Stream& stream, const std::filesystem::path& folder,
                     std::vector<CardImage>& written, std::string& error);

}  // namespace v820sim
