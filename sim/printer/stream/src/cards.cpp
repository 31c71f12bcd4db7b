/*
 * Groups a stream's packets into cards and sides in a single pass. ReadPackets splits the bytes
 * first; each packet then joins the card being built, and an end-of-page packet moves that card to
 * the output and starts an empty one. The first packet that cannot be read ends the pass, leaving
 * the cards finished so far in out.
 */
#include "stream_internal.h"

namespace sim::stream {

bool ReadStream(std::span<const uint8_t> bytes, Stream& out, Error& error) {
  out = Stream{};
  if (!ReadPackets(bytes, out.packets, error)) return false;
  Card card;
  bool cardStarted = false;  // a side start or a panel since the last card
  for (const Packet& packet : out.packets) {
    card.packets.push_back(packet);
    switch (packet.command) {
      case Command::kPanelData: {
        Panel panel;
        if (!ReadPanel(packet, panel, error)) return false;
        // Only the last side is compared, so faces 1, 2, 1 within one card give three sides.
        if (card.sides.empty() || card.sides.back().face != panel.header.face)
          card.sides.push_back(Side{.face = panel.header.face, .panels = {}});
        card.sides.back().panels.push_back(std::move(panel));
        cardStarted = true;
        break;
      }
      case Command::kSideStart:
        cardStarted = true;
        break;
      case Command::kEndOfPage:
        card.ejected = true;
        out.cards.push_back(std::move(card));
        card = Card{};
        cardStarted = false;
        break;
      // Parsed only as a check: an unreadable body fails the stream, and the values are dropped.
      case Command::kJobParameters: {
        JobParameters parameters;
        if (!ReadJobParameters(packet, parameters, error)) return false;
        break;
      }
      case Command::kLaminator: {
        Laminator laminator;
        if (!ReadLaminator(packet, laminator, error)) return false;
        break;
      }
      case Command::kTransfer:
      case Command::kRetransfer:
      case Command::kPacketI:
      case Command::kPacketS:
      case Command::kAreaC:
      case Command::kAreaM:
      case Command::kPacketN:
        break;
    }
  }
  if (cardStarted) out.cards.push_back(std::move(card));
  return true;
}

}  // namespace sim::stream
