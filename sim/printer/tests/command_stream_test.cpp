/*
 * Tests how the simulator tells commands from print data, keeps print data as job files and plans
 * its replies under faults. Collected records what a CommandStream hands to its callbacks, so that
 * a test can feed bytes and compare the commands and jobs that come out. The other tests drive
 * JobWriter and PlanReply directly, without a stream.
 */
#include "command_stream.h"
#include "protocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "temp_folder.h"

namespace v820sim {
namespace {

// Writes only the lowest length byte, so the body must stay below 256 bytes.
Bytes EscPacket(uint8_t command, Bytes body) {
  Bytes p(8 + body.size(), 0);
  p[0] = 0x1B;
  p[1] = command;
  p[4] = static_cast<uint8_t>(body.size());
  std::copy(body.begin(), body.end(), p.begin() + 8);
  return p;
}

// The last entry of jobs is the job still open: the list starts with one empty entry and gains
// another at each job end. The callbacks keep a pointer to this object, so it must stay in place
// and outlive the stream.
struct Collected {
  std::vector<Bytes> commands;
  std::vector<Bytes> jobs{Bytes()};

  CommandStream Stream() {
    return CommandStream(
        {.command = [this](const Bytes& c) { commands.push_back(c); },
         .data = [this](const uint8_t* d,
                        size_t n) { jobs.back().insert(jobs.back().end(), d, d + n); },
         .job_end = [this] { jobs.emplace_back(); }});
  }
};

TEST(SimCommandStream, TellsCommandsFromPrintDataWhateverTheWritesCutThrough) {
  // Framed with 0x1B like the print packets, yet expected among the commands and not in the job.
  const Bytes reset = {0x1B, 0x49, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes status = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes side = EscPacket('P', Bytes(8, 0));
  const Bytes panel = EscPacket('D', Bytes(40, 0x1D));  // plane bytes that look like commands
  const Bytes last = EscPacket(0x80, {'T', 'H', 0, 'M', 'D', 1, 0, 0});
  Bytes stream;
  // The reset stands inside the first job, before its closing packet, so the job must come out
  // joined up without it.
  for (const Bytes* part : {&status, &side, &panel, &reset, &last, &status, &side})
    stream.insert(stream.end(), part->begin(), part->end());
  // Fed byte by byte, in fives and whole, the same stream must give the same result, so a command
  // or header split between writes has to be carried over.
  for (size_t cut : {size_t{1}, size_t{5}, stream.size()}) {
    Collected out;
    CommandStream s = out.Stream();
    for (size_t at = 0; at < stream.size(); at += cut)
      s.Feed(stream.data() + at, std::min(cut, stream.size() - at));
    EXPECT_EQ(out.commands, (std::vector<Bytes>{status, reset, status})) << cut;
    // The closing packet, with 1 in its job-end byte, belongs to the first job; the side after it
    // goes into the second.
    ASSERT_EQ(out.jobs.size(), 2u) << cut;
    Bytes first = side;
    first.insert(first.end(), panel.begin(), panel.end());
    first.insert(first.end(), last.begin(), last.end());
    EXPECT_EQ(out.jobs[0], first) << cut;
    EXPECT_EQ(out.jobs[1], side) << cut;
  }
}

TEST(SimCommandStream, BytesThatBeginNoKnownCommandArePrintData) {
  Collected out;
  CommandStream s = out.Stream();
  // 0x1D followed by 0x7F begins no command, so both bytes are data, while 0x1D 0x01 0x30 is taken
  // out whole.
  const Bytes stream = {'A', 'B', 0x1D, 0x7F, 'C', 0x1D, 0x01, 0x30};
  s.Feed(stream.data(), stream.size());
  EXPECT_EQ(out.commands, (std::vector<Bytes>{{0x1D, 0x01, 0x30}}));
  EXPECT_EQ(out.jobs[0], (Bytes{'A', 'B', 0x1D, 0x7F, 'C'}));
}

TEST(SimJobWriter, WritesOneFilePerJob) {
  const testing::TempFolder dir("v820sim-jobs");
  std::vector<std::string> ended;
  int next = 0;
  {
    // The inner scope destroys the writer before the checks, which is what ends the job holding
    // "d".
    JobWriter jobs(
        dir.path().string(), [&] { return "job-" + std::to_string(++next); },
        [&](const std::string& path) { ended.push_back(path); });
    jobs.End();
    EXPECT_TRUE(ended.empty()) << "a job without data leaves no file";
    jobs.Write(reinterpret_cast<const uint8_t*>("ab"), 2);
    jobs.Write(reinterpret_cast<const uint8_t*>("c"), 1);
    jobs.End();
    jobs.Write(reinterpret_cast<const uint8_t*>("d"), 1);
  }
  ASSERT_EQ(ended.size(), 2u) << "the last job ends with the writer";
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(ended[0]), "abc");
  EXPECT_EQ(read(ended[1]), "d");
}

TEST(SimReplyPlan, EachFaultChangesTheReplyItsWay) {
  PrinterConfig config;
  // A fixed seed keeps the run repeatable.
  std::mt19937 random(1);
  const Bytes reply(40, 7);
  // The expected sizes of the parts sent for a 40-byte reply: Split gives 20 and 20, Short only
  // the first 20. Silent and Drop both send nothing, and only the drop flag tells them apart.
  struct Case {
    Fault fault;
    std::vector<size_t> parts;
    bool drop;
    int delay;
  } cases[] = {
      {Fault::None, {40}, false, 0},      {Fault::Silent, {}, false, 0},
      {Fault::Late, {40}, false, 2500},   {Fault::Short, {20}, false, 0},
      {Fault::Garbage, {40}, false, 0},   {Fault::Busy, {1}, false, 0},
      {Fault::Split, {20, 20}, false, 0}, {Fault::Drop, {}, true, 0},
  };
  for (const Case& c : cases) {
    ReplyPlan plan = PlanReply(config, c.fault, reply, &random);
    std::vector<size_t> sizes;
    for (const Bytes& p : plan.parts) sizes.push_back(p.size());
    EXPECT_EQ(sizes, c.parts) << static_cast<int>(c.fault);
    EXPECT_EQ(plan.drop, c.drop);
    EXPECT_EQ(plan.delay_ms, c.delay);
  }
  EXPECT_EQ(PlanReply(config, Fault::Busy, reply, &random).parts[0], Bytes{'E'});
  EXPECT_EQ(DefaultReply({0x1C, 0x41, 0x50, 0x00}).size(), 40u);
  EXPECT_EQ(DefaultReply({0x1C, 0x41, 0x50, 0x00})[2], 0x50);
}

}  // namespace
}  // namespace v820sim
