// The cards a print data stream would print, as PNG images: every panel of every side as the
// printer received it (a grey image, black where the panel puts ink), and a colour preview of
// each side as the finished card shows it.
//
// The printer's transfer turns what it lays on face 1 by 180 degrees and lays face 2 as it
// was received. The driver sends accordingly: a portrait page goes out turned when it is
// printed on face 1 (a one-sided card, the first side of a two-sided one) and not turned on
// face 2, so that both read upright on the card; a page the user asked to be turned goes
// out the other way round and comes out turned. The preview of a face-1 side is therefore its
// panels turned by 180 degrees; a panel image never is.
//
// The data carries no orientation: a landscape page reaches the printer a quarter turn
// counter-clockwise, as tall as a portrait one. The previews of a landscape job are saved as
// a person holds that card, in landscape: the front is the portrait card turned a quarter to
// the left; the back is what the card turned over from left to right shows, the portrait
// back turned a quarter to the right.
#pragma once

#include <printer_stream/stream.h>

#include <filesystem>
#include <string>
#include <vector>

namespace v820sim {

struct CardImage {
  int card = 0;             // from 1
  std::string side;         // "front" or "back"
  std::string panel;        // the panel's name, or "preview"
  bool asReceived = false;  // a panel as the printer received it, not turned by the transfer
  std::filesystem::path file;
};

// An 8-bit PNG, grey (1 channel) or RGB (3), rows top to bottom.
bool WritePng(const std::filesystem::path& file, int width, int height, int channels,
              const std::vector<uint8_t>& pixels);

// How a person holds the finished card to look at it: as the job's pages were laid out.
enum class CardHold { Portrait, Landscape };

// Writes, into `folder` (created when missing), card<N>-<side>-preview.png for every side of
// every card, held as `hold` says, and card<N>-<side>-<panel>-as-received.png for each of its
// panels. False, with a message, when a file cannot be written.
bool WriteCardImages(const sim::stream::Stream& stream, const std::filesystem::path& folder,
                     CardHold hold, std::vector<CardImage>& written, std::string& error);

}  // namespace v820sim
