// The printer's stream links as a host reaches them: commands answered, print data kept.
#include "v820sim/printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "tcp_exchange.h"
#include "temp_folder.h"
#include "winplat_testing/addresses.h"
#include "winplat_testing/waits.h"

namespace v820sim {
namespace {

using testing::BoundedSocket;

// Returns a connected socket that the caller must close, or -1 with the socket already closed.
int ConnectTcp(const std::string& address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  int fd = BoundedSocket(AF_INET, SOCK_STREAM);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectUsb(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The + 1 copies the terminating zero, so the path must fit in sun_path together with it.
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  // A SEQPACKET socket keeps message boundaries, so each recv below returns one packet, as a USB
  // transfer would.
  int fd = BoundedSocket(AF_UNIX, SOCK_SEQPACKET);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Two packets of 16 bytes: a side start and job parameters with 1 in the job-end byte, which
// closes the job.
Bytes Job() {
  Bytes job = {0x1B, 'P', 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes end = {0x1B, 0x80, 0, 0, 8, 0, 0, 0, 'T', 'H', 0, 'M', 'D', 1, 0, 0};
  job.insert(job.end(), end.begin(), end.end());
  return job;
}

TEST(SimLinks, AnswerCommandsAndKeepEachJobOverTcpAndUsb) {
  const testing::TempFolder dir("v820sim-links");
  PrinterConfig config;
  config.address = winplat::testing::FreeLoopbackAddress();
  config.usb_socket = (dir.path() / "usb.sock").string();
  config.job_dir = dir.path().string();
  Printer printer(config);
  ASSERT_TRUE(printer.Start()) << config.address;
  const Bytes status = {0x1C, 0x41, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes job = Job();
  for (bool usb : {false, true}) {
    int fd = usb ? ConnectUsb(config.usb_socket) : ConnectTcp(config.address, config.tcp_port);
    ASSERT_GE(fd, 0);
    // Job and status command go out in a single send, so the printer has to separate them itself.
    Bytes stream = job;
    stream.insert(stream.end(), status.begin(), status.end());
    // Over USB a 'W' leads the packet. It is framing and must not turn up in the job file, which
    // is compared with the bare job below.
    if (usb) stream.insert(stream.begin(), 'W');
    ASSERT_EQ(::send(fd, stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));
    uint8_t reply[128];
    ssize_t n = ::recv(fd, reply, sizeof reply, 0);
    if (usb) {  // the acknowledgement of the bulk-out packet comes first
      ASSERT_EQ(n, 1);
      EXPECT_EQ(reply[0], 'A');
      n = ::recv(fd, reply, sizeof reply, 0);
    }
    // The USB reply has one byte in front of the 40, which moves the 0x1C to index 1.
    ASSERT_EQ(n, usb ? 41 : 40);
    EXPECT_EQ(reply[usb ? 1 : 0], 0x1C);
    if (usb) {
      // The answer is a 'C' and 64 more bytes, so identity byte 10 is found at 1 + 10.
      const uint8_t request[] = {'V', 64, 0};
      ASSERT_EQ(::send(fd, request, sizeof request, 0), 3);
      EXPECT_EQ(::recv(fd, reply, sizeof reply, 0), 65);
      EXPECT_EQ(reply[0], 'C');
      EXPECT_EQ(reply[1 + 10], config.identity[10]);
    }
    ::close(fd);
  }
  // Waits for the files, one from each link, because an answered command does not show that the
  // job file is there. Both links sent the same job, so the order of the files does not matter.
  const std::vector<std::string> files = printer.WaitForJobFiles(2, winplat::testing::kTestWaitMs);
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& file : files) EXPECT_EQ(JobFileBytes(file), job);
  printer.Stop();
}

}  // namespace
}  // namespace v820sim
