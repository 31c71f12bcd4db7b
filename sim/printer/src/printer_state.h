// The simulated printer's shared state and the servers of its links. Private to v820sim.
#pragma once

#include "protocol.h"
#include "v820sim/printer.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <random>
#include <thread>

namespace v820sim {

struct Printer::State {
  explicit State(PrinterConfig c) : config(std::move(c)), fault(config.fault) {}

  struct Reply {
    Bytes bytes;
    bool framed;  // a HID input report as it stands
  };
  // A link's thread; done once it has returned, so that it can be joined.
  struct Link {
    std::thread thread;
    std::atomic<bool> done{false};
  };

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
  std::mt19937 random{820};

  // Sleeps; false when the printer stops meanwhile.
  bool Pause(int milliseconds);
  // Waits until fd is readable; false when the printer stops.
  bool WaitReadable(int fd);
  // Records a command and takes the reply it gets: the queued one or the default.
  Reply TakeReply(const Bytes& command);
  // The plan for a reply under the current fault mode.
  ReplyPlan Plan(Bytes reply);
  std::string NextJobName();
  void JobEnded(const std::string& path);

  // The commands and print data of one stream link (links.cpp).
  class CommandLink;

  void ServeUdp();
  // Accepts links on a listening socket and serves each on a thread of its own.
  void Accept(int listener, void (State::*serve)(int fd));
  void ServeTcp(int fd);
  void ServeUsb(int fd);
  void ServeHid(int fd);
};

}  // namespace v820sim
