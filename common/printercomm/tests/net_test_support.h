// What the network-interface tests share: a simulated printer on a test's own loopback
// address, and a stand-in for several interfaces behind one address.
#pragma once

#include <winsock2.h>

#include "printercomm/net_config_packet.h"
#include "v820sim/printer.h"

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace printercomm::testing {

inline std::unique_ptr<v820sim::Printer> StartPrinter(v820sim::PrinterConfig config) {
  auto printer = std::make_unique<v820sim::Printer>(std::move(config));
  return printer->Start() ? std::move(printer) : nullptr;
}

// The record a printer at `address` (dotted text) answers a search with.
std::vector<BYTE> DiscoveryBytes(const char* address, BYTE macLast);

// Answers every datagram that reaches `listen`:1901 with one search record per entry of
// `senders`, each sent from that address's port 1901 and naming that address, in order.
class FakeInterfaces {
 public:
  FakeInterfaces(std::string listen, std::vector<std::string> senders);
  ~FakeInterfaces();
  // False when a socket could not be bound: nothing answers then.
  bool serving() const { return serving_; }
  // Every later answer is this framed packet instead, from every sender.
  void AnswerWith(std::vector<BYTE> packet);

 private:
  void Serve(std::promise<bool>& bound);

  std::string listen_;
  std::vector<std::string> senders_;
  std::vector<BYTE> answer_;
  std::atomic<bool> use_answer_{false};
  std::atomic<bool> stop_{false};
  bool serving_ = false;
  std::thread thread_;
};

}  // namespace printercomm::testing
