// The simulated printer's shared state and the servers of its links. Private to v820sim.
#pragma once

#include "command_handler.h"
#include "protocol.h"
#include "v820sim/printer.h"
#include "winplat_testing/clock.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <random>
#include <thread>

namespace v820sim {

// The printer keeps time on the stand-in's one clock: a delay of simulated milliseconds takes
// this much real time at the clock's scale now.
inline std::chrono::nanoseconds RealTime(int milliseconds) {
  return winplat::testing::RealDuration(std::chrono::milliseconds(milliseconds));
}

struct Printer::State {
  explicit State(PrinterConfig c)
      : config(std::move(c)),
        fault(config.fault),
        handler(config),
        overrides(config.overrides),
        restart_ms(config.restart_ms) {}

  struct Reply {
    Bytes bytes;
    bool framed = false;  // a HID input report as it stands
    bool none = false;    // nothing is sent
  };
  // A link's thread; done once it has returned, so that it can be joined. fd is -1 once the
  // link's socket is being closed.
  struct Link {
    std::thread thread;
    int fd = -1;
    std::atomic<bool> done{false};
  };
  enum class Wake { Readable, Restart, Stop };

  PrinterConfig config;
  std::atomic<Fault> fault;
  std::atomic<bool> stopping{false};
  int udp_fd = -1;
  int tcp_fd = -1;
  int usb_fd = -1;
  int hid_fd = -1;
  int wake[2] = {-1, -1};  // a byte on wake[1] ends every poll
  std::vector<std::thread> servers;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  std::list<Link> links;  // guarded by mutex
  std::deque<Reply> replies;
  std::vector<Bytes> commands;
  std::vector<Bytes> hid_reports;
  std::vector<Bytes> udp_requests;
  std::vector<std::string> job_files;
  mutable std::condition_variable job_ended;
  int next_job = 1;
  std::vector<TestCardPrint> test_cards;
  mutable std::condition_variable test_card_printed;
  std::mt19937 random{820};
  // The printer's memory and protocol; overrides and restarts. Guarded by mutex.
  CommandHandler handler;
  std::vector<ReplyOverride> overrides;
  int restart_ms;
  bool restarting = false;
  bool restart_requested = false;  // for the restarter thread
  int restarts = 0;
  std::chrono::steady_clock::time_point restart_begin, restart_end;
  bool restart_forever = false;
  int server_count = 0;  // the servers (UDP, TCP, USB, HID) that a restart takes down
  int servers_down = 0;
  int restart_wake[2] = {-1, -1};  // readable while a restart keeps the servers down
  std::thread restarter;

  // Sleeps; false when the printer stops meanwhile.
  bool Pause(int milliseconds);
  // Waits until fd is readable; false when the printer stops or the wait fails (said on the
  // log).
  bool WaitReadable(int fd);
  // As WaitReadable, for a server's socket, which a restart closes.
  Wake WaitServer(int fd);
  // Closes a server's socket for the restart and opens it again once the printer is back;
  // false when the printer stops meanwhile.
  bool SitOutRestart(int* fd, int (*open)(const PrinterConfig&));
  // Records a command, handles it and takes the reply it gets: the queued one, else the
  // printer's.
  Reply TakeReply(const Bytes& command);
  // The restarts so far; a link born before the last one has been dropped by it.
  int RestartCount();
  // With mutex held.
  Reply Handle(const Bytes& command);
  const ReplyOverride* FindOverride(const Bytes& command) const;
  void BeginRestart();
  // The state file: read (or, when missing, written) at Start; written on every change.
  bool Load();
  void Save();
  // The restarter: ends each restart restart_ms after it began (restart_ms as it is then).
  void ServeRestarts();
  std::array<uint8_t, 256> Identity() const;
  // The plan for a reply under the current fault mode.
  ReplyPlan Plan(Bytes reply);
  std::string NextJobName();
  void JobEnded(const std::string& path);
  // With mutex held: logs the card and writes its picture into the job folder.
  void PrintTestCard(TestCard card);

  // The commands and print data of one stream link (links.cpp).
  class CommandLink;

  void ServeUdp();
  // Accepts links on a listening socket and serves each on a thread of its own.
  void Accept(int* listener, int (*open)(const PrinterConfig&), void (State::*serve)(int fd));
  void ServeTcp(int fd);
  void ServeUsb(int fd);
  void ServeHid(int fd);
};

}  // namespace v820sim
