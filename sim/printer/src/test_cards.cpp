#include "v820sim/test_cards.h"

#include "command_handler.h"
#include "v820sim/card_images.h"

#include <algorithm>
#include <array>
#include <vector>

namespace v820sim {
namespace {

// The card at 300 dots an inch, landscape.
constexpr int kWidth = 1012, kHeight = 638;

// The ink of a colour panel on the finished card, as what it takes away of red, green, blue.
struct Ink {
  bool red, green, blue;
};
constexpr Ink kYellow{false, false, true}, kMagenta{false, true, false},
    kCyan{true, false, false}, kBlack{true, true, true};
constexpr std::array<Ink, 4> kPanels = {kYellow, kMagenta, kCyan, kBlack};

class Card {
 public:
  Card() : pixels_(static_cast<size_t>(kWidth) * kHeight * 3, 255) {}

  void Fill(int x0, int y0, int x1, int y1, Ink ink) {
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
        uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
        if (ink.red) p[0] = 0;
        if (ink.green) p[1] = 0;
        if (ink.blue) p[2] = 0;
      }
  }
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  std::vector<uint8_t> pixels_;
};

// The letters of TEST, 5 x 7 cells each, a row a string.
constexpr const char* kGlyphT[7] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
constexpr const char* kGlyphE[7] = {"#####", "#....", "#....", "####.", "#....", "#....", "#####"};
constexpr const char* kGlyphS[7] = {".####", "#....", "#....", ".###.", "....#", "....#", "####."};

void DrawTestCard(Card& card) {
  const char* const* word[] = {kGlyphT, kGlyphE, kGlyphS, kGlyphT};
  constexpr int cell = 26, left = (kWidth - 23 * cell) / 2, top = 70;
  for (int letter = 0; letter < 4; ++letter)
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (word[letter][row][col] == '#') {
          const int x = left + letter * 6 * cell + col * cell, y = top + row * cell;
          card.Fill(x, y, x + cell, y + cell, kBlack);
        }
  // A bar in each colour panel, below the word.
  constexpr int barTop = 330, barHeight = 60, gap = 12;
  for (size_t i = 0; i < kPanels.size(); ++i) {
    const int y = barTop + static_cast<int>(i) * (barHeight / 2 + gap);
    card.Fill(80, y, kWidth - 80, y + barHeight / 2, kPanels[i]);
  }
}

// Every panel lays the same grid, each a line's width beside the one before, so that the
// panels' lines stand side by side as they register.
void DrawTechnologicalCard(Card& card) {
  constexpr int pitch = 100, line = 3, margin = 20;
  for (size_t i = 0; i < kPanels.size(); ++i) {
    const int shift = static_cast<int>(i) * line;
    for (int x = margin; x + shift < kWidth - margin; x += pitch)
      card.Fill(x + shift, margin, x + shift + line, kHeight - margin, kPanels[i]);
    for (int y = margin; y + shift < kHeight - margin; y += pitch)
      card.Fill(margin, y + shift, kWidth - margin, y + shift + line, kPanels[i]);
  }
}

}  // namespace

const char* TestCardName(TestCard card) {
  switch (card) {
    case TestCard::Test:
      return "Test Card";
    case TestCard::Technological:
      return "Technological Test Card";
    case TestCard::None:
      break;
  }
  return "no test card";
}

bool WriteTestCardImage(TestCard card, const std::filesystem::path& file, std::string& error) {
  Card picture;
  if (card == TestCard::Test) DrawTestCard(picture);
  if (card == TestCard::Technological) DrawTechnologicalCard(picture);
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!WritePng(file, kWidth, kHeight, 3, picture.pixels())) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

// The group's code, its length, three zeros, the block: as every group is answered.
Bytes CommandHandler::TestGroupReply(const Bytes& c) const {
  Bytes reply(8 + test_group_.size(), 0);
  std::copy(c.begin(), c.begin() + 4, reply.begin());
  reply[4] = static_cast<uint8_t>(test_group_.size());
  std::copy(test_group_.begin(), test_group_.end(), reply.begin() + 8);
  return reply;
}

Handled CommandHandler::HandleTestCard(const Bytes& c) {
  if (c[0] == 0x1D) {
    if (c != Bytes{0x1D, 0x54, 0x04, 0x00}) return {};
    Handled handled;  // answered as any command the printer only acts on
    handled.test_card = TestCard::Technological;
    return handled;
  }
  if (c[1] == 0x72) {
    if (c.size() != 8) return {};
    return {.kind = Handled::Reply, .reply = TestGroupReply(c)};
  }
  if (c[4] != test_group_.size()) {
    Error(c, "a write of " + std::to_string(c[4]) + " bytes to a group of 8");
    return {};
  }
  test_group_.assign(c.begin() + 8, c.end());
  Handled handled{.kind = Handled::Reply, .reply = TestGroupReply(c), .changed = false};
  static const uint8_t kTestPrint[] = {'T', 'E', 'S', 'T', 'P'};
  if (std::equal(std::begin(kTestPrint), std::end(kTestPrint), test_group_.begin()))
    handled.test_card = TestCard::Test;
  return handled;
}

}  // namespace v820sim
