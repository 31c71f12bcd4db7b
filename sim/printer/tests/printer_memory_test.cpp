/*
 * Tests the simulated printer's stored state: its factory values, its text form and the file that
 * carries it from one run to the next. The first tests work on PrinterMemory alone, while the file
 * test starts several Printer objects in turn on the same state file and talks to them over TCP.
 * The last test covers the parser of reply overrides, which does not use the memory.
 */
#include "printer_memory.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tcp_exchange.h"
#include "temp_folder.h"
#include "winplat_testing/addresses.h"

namespace v820sim {
namespace {

namespace fs = std::filesystem;

using v820sim::testing::ExchangeTcp;

// Every factory value lies inside what the utility accepts for it.
TEST(SimPrinterMemory, FactoryValuesAgreeWithTheIdentityAndTheRanges) {
  PrinterConfig config;
  // Four different numbers, so that the order in which the address bytes are stored shows.
  config.address = "10.1.2.3";
  config.identity[10] = 4;
  const PrinterMemory m = FactoryMemory(config);
  ASSERT_EQ(m.groups.size(), 20u);
  for (const GroupSpec& g : kGroups) EXPECT_EQ(m.groups.at(g.code).size(), g.size) << g.code;
  const auto& g = m.groups;
  // Reads a 16-bit value, low byte first, at the given byte of a group.
  auto u16 = [&](uint16_t code, size_t at) { return g.at(code)[at] | (g.at(code)[at + 1] << 8); };
  EXPECT_EQ(g.at(0x5200)[2], 4) << "the ribbon of the identity block";
  EXPECT_EQ(Bytes(g.at(0x4500).begin() + 5, g.at(0x4500).begin() + 9), (Bytes{3, 2, 1, 10}));
  EXPECT_EQ(Bytes(g.at(0x4501).begin() + 1, g.at(0x4501).begin() + 7),
            (Bytes{0x01, 0x00, 0x82, 0x49, 0x1B, 0x00}));
  EXPECT_EQ(g.at(0x4701)[0], 'B');
  EXPECT_EQ(g.at(0x4701)[1], 'A');
  EXPECT_EQ(g.at(0x4D05)[4], 'N');
  EXPECT_EQ(g.at(0x4D05)[5], 'P');
  // For both values zero is allowed besides the range from 5 to 120.
  const int sleep = u16(0x5000, 6), power = g.at(0x5000)[3];
  EXPECT_TRUE(sleep == 0 || (sleep >= 5 && sleep <= 120));
  EXPECT_TRUE(power == 0 || (power >= 5 && power <= 120));
  EXPECT_LE(u16(0x4300, 6), 5);
  EXPECT_LE(u16(0x5200, 10), 100);
  EXPECT_GE(u16(0x4D01, 10), 2728);
  EXPECT_LE(u16(0x4D01, 10), 3472);
  EXPECT_LE(u16(0x4D04, 8), 60);
  EXPECT_LE(g.at(0x4500)[1], 15);
  // Six entries of four bytes each: entry 2 has its card type at byte 9 and its speed at byte 10.
  // Speeds run from 20 to 50 in steps of 5.
  for (int e = 0; e < 6; ++e) {
    EXPECT_EQ(g.at(0x4800)[4 * e + 1], e) << "card type";
    const int speed = g.at(0x4800)[4 * e + 2];
    EXPECT_TRUE(speed >= 20 && speed <= 50 && speed % 5 == 0) << speed;
  }
  EXPECT_EQ(Bytes(m.password.begin(), m.password.end()), (Bytes{'0', '0', '0', '0', '0', '0'}));
  EXPECT_EQ(m.main_version.substr(0, 5), "V820;");
}

TEST(SimPrinterMemory, TheStateTextReadsBackAndRefusesWhatItCannotHold) {
  PrinterMemory m = FactoryMemory(PrinterConfig{});
  // Changes records of several kinds. The copy below starts from factory values, so the changes
  // can reach it only through the text.
  m.groups[0x5003][63] = 0x5A;
  m.password = {'1', '2', '3', '4', '5', '6'};
  m.model_id = "01.820.0002";
  m.hex_info = {1, 2, 3};
  PrinterMemory back = FactoryMemory(PrinterConfig{});
  std::string error;
  ASSERT_TRUE(ReadMemoryText(MemoryText(m), &back, &error)) << error;
  EXPECT_EQ(back.groups, m.groups);
  EXPECT_EQ(back.password, m.password);
  EXPECT_EQ(back.model_id, m.model_id);
  EXPECT_EQ(back.hex_info, m.hex_info);
  EXPECT_EQ(back.clean, m.clean);
  // Comparing the texts also covers the records that are not compared one by one above.
  EXPECT_EQ(MemoryText(back), MemoryText(m));

  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"group-5000 00\n", "line 1 (group-5000): not the group's size"},
      {"# a comment\n\ngroup-1234 00\n", "line 3 (group-1234): no such group"},
      {"password 3132\n", "line 1 (password): not the record's size"},
      {"status zz\n", "line 1 (status): not hexadecimal bytes"},
      {"colour 00\n", "line 1 (colour): no such record"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadMemoryText(c.text, &back, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(SimPrinterMemory, TheStateFileKeepsWritesAcrossRunsForItsOwnerOnly) {
  const testing::TempFolder dir("v820sim-state");
  PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
  config.state_file = (dir.path() / "printer.state").string();
  // A group write: 8 header bytes that announce 32, then the body filled up to 40 in all.
  Bytes write = {0x1C, 0x77, 0x43, 0x00, 32, 0, 0, 0};
  write.resize(40, 0x42);
  Bytes read = {0x1C, 0x72, 0x43, 0x00, 0, 0, 0, 0};
  {
    // This printer must be gone before the next one takes over the same address and state file.
    Printer printer(config);
    ASSERT_TRUE(printer.Start()) << config.address;
    EXPECT_TRUE(fs::exists(config.state_file)) << "a fresh printer writes its factory state";
    EXPECT_TRUE(printer.SetPassword("424242"));
    EXPECT_EQ(ExchangeTcp(config.address, write).size(), 40u);
  }
  {
    Printer again(config);
    ASSERT_TRUE(again.Start()) << config.address;
    Bytes expected = write;
    // The reply to a read differs from the write packet only in its second byte, so the whole
    // group is compared at once.
    expected[1] = 0x72;
    EXPECT_EQ(ExchangeTcp(config.address, read), expected);
  }
  struct stat info {};
  ASSERT_EQ(::stat(config.state_file.c_str(), &info), 0);
  // Only the permission bits are compared: the owner may read and write, and nobody else has
  // access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string text;
  {
    std::ifstream in(config.state_file);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The text holds the password as hexadecimal character codes: '4' is 34 and '2' is 32.
  EXPECT_NE(text.find("password 343234323432\n"), std::string::npos);
  PrinterMemory loaded = FactoryMemory(config);
  std::string error;
  ASSERT_TRUE(ReadMemoryText(text, &loaded, &error));
  EXPECT_EQ(loaded.password[0], '4');

  {
    // The appended line gives two bytes for a group that was written with 32 above, so the next
    // start must fail instead of running on a state it could not fully read.
    std::ofstream out(config.state_file, std::ios::app);
    out << "group-4300 0102\n";
  }
  Printer broken(config);
  EXPECT_FALSE(broken.Start()) << "a state file it cannot read";
}

TEST(SimReplyOverride, ParsesTheCommandLineForm) {
  ReplyOverride rule;
  // The form is a command prefix in hexadecimal, an equals sign, and then silent, busy or the
  // reply's bytes. Digits may be in either case.
  ASSERT_TRUE(ParseOverride("1c725003=silent", &rule));
  EXPECT_EQ(rule.prefix, (Bytes{0x1C, 0x72, 0x50, 0x03}));
  EXPECT_EQ(rule.kind, OverrideKind::Silence);
  ASSERT_TRUE(ParseOverride("1D52=busy", &rule));
  EXPECT_EQ(rule.kind, OverrideKind::Busy);
  ASSERT_TRUE(ParseOverride("1c41=1c4100", &rule));
  EXPECT_EQ(rule.kind, OverrideKind::Reply);
  EXPECT_EQ(rule.reply, (Bytes{0x1C, 0x41, 0x00}));
  // In order: no equals sign, an empty prefix, an odd number of digits, an action that is neither
  // a keyword nor hexadecimal, and a prefix that is not hexadecimal.
  for (const char* bad : {"1c72", "=silent", "1c7=silent", "1c72=loud", "xx=busy"})
    EXPECT_FALSE(ParseOverride(bad, &rule)) << bad;
}

}  // namespace
}  // namespace v820sim
