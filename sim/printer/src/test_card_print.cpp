// The test cards as the running printer prints them.
#include "printer_state.h"

#include <cstdio>

namespace v820sim {

void Printer::State::PrintTestCard(TestCard card) {
  TestCardPrint print{.card = card};
  if (!config.job_dir.empty()) {
    char name[48];
    // Numbered from the cards already recorded, so the first is test-card-0001.png; the card joins
    // the list only further down.
    std::snprintf(name, sizeof name, "test-card-%04zu.png", test_cards.size() + 1);
    print.file = std::filesystem::path(config.job_dir) / name;
    std::string error;
    if (!WriteTestCardImage(card, print.file, error)) {
      std::fprintf(stderr, "v820-printer: %s\n", error.c_str());
      // A card whose picture could not be written is still recorded, with an empty file.
      print.file.clear();
    }
  }
  std::fprintf(stderr, "v820-printer: printed a %s%s%s\n", TestCardName(card),
               print.file.empty() ? "" : ", ", print.file.c_str());
  test_cards.push_back(std::move(print));
  test_card_printed.notify_all();
}

std::vector<TestCardPrint> Printer::TestCards() const {
  std::lock_guard lock(state_->mutex);
  return state_->test_cards;
}

std::vector<TestCardPrint> Printer::WaitForTestCards(size_t count, int timeout_ms) const {
  std::unique_lock lock(state_->mutex);
  // The wait releases the mutex, which PrintTestCard's caller needs. count is measured against the
  // whole list, and a timeout returns whatever is there.
  state_->test_card_printed.wait_for(lock, RealTime(timeout_ms), [this, count] {
    return state_->test_cards.size() >= count;
  });
  return state_->test_cards;
}

}  // namespace v820sim
