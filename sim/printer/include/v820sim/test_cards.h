// The printer's two built-in test cards: what starts them and the picture the simulated printer
// writes of each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace v820sim {

enum class TestCard { None, Test, Technological };

// A write of this group starts the "Test Card"; GS 'T' 04 00 the "Technological Test Card".
inline constexpr uint16_t kTestCardGroup = 0x5400;

struct TestCardPrint {
  TestCard card = TestCard::None;
  std::filesystem::path file;  // its picture; empty when none was written
};

const char* TestCardName(TestCard card);

// Writes the finished card as a colour PNG: the Test Card shows the word TEST and a bar in each
// colour panel, the Technological Test Card a registration grid in every panel, the panels
// side by side. False, with a message, when the file cannot be written.
bool WriteTestCardImage(TestCard card, const std::filesystem::path& file, std::string& error);

}  // namespace v820sim
