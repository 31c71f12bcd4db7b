/*
 * Exercises the Winsock calls over loopback addresses and compares results and error codes with
 * what Windows gives. SetUp starts Winsock once and TearDown stops it, so a test that uses up that
 * start has to make a new one. Each test gets a loopback address of its own, which is why fixed
 * port numbers do not clash. The host name, local addresses and broadcast address belong to the
 * simulated machine and are set through the test API.
 */
#include <winsock2.h>

#include "winplat_testing/addresses.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/net.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class WinSock : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  // The last cleanup also closes sockets that a failed test left open.
  void TearDown() override { WSACleanup(); }

  // Both fields are in network byte order: inet_addr already returns it, the port needs htons.
  static sockaddr_in At(const std::string& address, u_short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(address.c_str());
    return a;
  }
  static const sockaddr* Sa(const sockaddr_in& a) { return reinterpret_cast<const sockaddr*>(&a); }

  // A datagram socket bound to the address and port (0: any), in *s.
  static void Udp(const std::string& address, u_short port, SOCKET* s) {
    *s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // A failed ASSERT returns from this function only, which must therefore be void. That is why
    // the socket comes back through a pointer and callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(*s, INVALID_SOCKET) << WSAGetLastError();
    sockaddr_in a = At(address, port);
    ASSERT_EQ(bind(*s, Sa(a), sizeof a), 0) << address << ":" << port << ": " << WSAGetLastError();
  }

  // Addresses of the test's own: its sockets are the only ones there.
  const std::string address_ = winplat::testing::FreeLoopbackAddress();

  winplat::testing::ScopedMachine machine_;
};

TEST_F(WinSock, StartupIsCountedAndTheLastCleanupClosesSockets) {
  WSADATA data;
  // The second start after SetUp's, so the count is 2. The first cleanup leaves 1 and the socket
  // works; the second leaves 0 and closes it.
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
  SOCKET s;
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 0, &s));
  EXPECT_EQ(WSACleanup(), 0);
  char byte = 0;
  // Nobody has to listen there: sending a datagram succeeds without a receiver.
  sockaddr_in to = At(address_, 9);
  EXPECT_EQ(sendto(s, &byte, 1, 0, Sa(to), sizeof to), 1) << "one start is still counted";
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(sendto(s, &byte, 1, 0, Sa(to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);  // for TearDown
}

TEST_F(WinSock, DatagramsCarryTheirSenderAndTooLongOnesFail) {
  SOCKET a, b;
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 0, &a));
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 41902, &b));
  sockaddr_in to = At(address_, 41902);
  ASSERT_EQ(sendto(a, "hello", 5, 0, Sa(to), sizeof to), 5);
  // Both datagrams now wait at b. They are not merged: the first receive has room for 8 bytes but
  // returns just the 5 of "hello".
  ASSERT_EQ(sendto(a, "world!", 6, 0, Sa(to), sizeof to), 6);
  char buffer[8] = {};
  sockaddr_in from{};
  int fromLength = sizeof from;
  ASSERT_EQ(recvfrom(b, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(from.sin_addr.s_addr, inet_addr(address_.c_str()));
  // Three bytes of "world!" fit. They are delivered, the call still fails, and the rest is
  // dropped.
  EXPECT_EQ(recvfrom(b, buffer, 3, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::string(buffer, 3), "wor");
  // Without this the next recv would block. That it finds nothing also shows that "ld!" did not
  // stay in the queue.
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(b, FIONBIO, &on), 0);
  EXPECT_EQ(recv(b, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(send(12345, buffer, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  closesocket(a);
  closesocket(b);
}

TEST_F(WinSock, ABroadcastReachesTheMachinesBroadcastAddressOnly) {
  // A second address, so that the sender reported at the end can be told from the listener.
  const std::string senderAddress = winplat::testing::FreeLoopbackAddress();
  SOCKET listener, sender;
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 41903, &listener));
  ASSERT_NO_FATAL_FAILURE(Udp(senderAddress, 0, &sender));
  // inet_addr returns INADDR_NONE for this text, which has the same bits as the broadcast address,
  // so it works here all the same.
  sockaddr_in all = At("255.255.255.255", 41903);
  EXPECT_EQ(sendto(sender, "x", 1, 0, Sa(all), sizeof all), SOCKET_ERROR) << "needs SO_BROADCAST";
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  BOOL on = TRUE;
  ASSERT_EQ(setsockopt(sender, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on), sizeof on), 0);
  // Without a broadcast address the datagram reaches nobody.
  EXPECT_EQ(sendto(sender, "a", 1, 0, Sa(all), sizeof all), 1);
  winplat::testing::SetBroadcastAddress(address_);
  EXPECT_EQ(sendto(sender, "b", 1, 0, Sa(all), sizeof all), 1);
  char buffer[4];
  sockaddr_in from{};
  int fromLength = sizeof from;
  // The queue is in order, so getting "b" first shows that "a" was never delivered.
  ASSERT_EQ(recvfrom(listener, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 1);
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(from.sin_addr.s_addr, inet_addr(senderAddress.c_str()));
  closesocket(listener);
  closesocket(sender);
}

TEST_F(WinSock, NonBlockingConnectAsWindowsReportsIt) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in at = At(address_, 41905);
  ASSERT_EQ(bind(listener, Sa(at), sizeof at), 0) << WSAGetLastError();
  // The connection completes in the backlog, so the client can connect before accept is called.
  ASSERT_EQ(listen(listener, 1), 0);

  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  int r = connect(s, Sa(at), sizeof at);
  // A loopback connect may succeed at once; the wait is needed only when it is still under way.
  if (r == SOCKET_ERROR) {
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    timeval tv = {5, 0};
    // Winsock ignores the first argument. The socket turns writable once it is connected; five
    // seconds is only the upper limit.
    ASSERT_EQ(select(0, nullptr, &writable, nullptr, &tv), 1);
    EXPECT_TRUE(FD_ISSET(s, &writable));
    EXPECT_EQ(connect(s, Sa(at), sizeof at), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEISCONN);
  }
  SOCKET accepted = accept(listener, nullptr, nullptr);
  ASSERT_NE(accepted, INVALID_SOCKET);
  ASSERT_EQ(send(accepted, "ok", 2, 0), 2);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval tv = {5, 0};
  // The client is still non-blocking, so recv could fail with WSAEWOULDBLOCK if it ran before the
  // data arrived.
  ASSERT_EQ(select(0, &readable, nullptr, nullptr, &tv), 1);
  char buffer[4];
  EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 2);
  closesocket(accepted);
  closesocket(s);

  // A refused connect shows in the exception set, and connecting again names the error.
  closesocket(listener);
  SOCKET refused = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(ioctlsocket(refused, FIONBIO, &on), 0);
  // The listener is closed, so nothing accepts at this port. If the refusal is reported at once
  // there is nothing to wait for and the block is skipped.
  if (connect(refused, Sa(at), sizeof at) == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(refused, &writable);
    FD_SET(refused, &failed);
    // Counts one socket although it is in two sets: a failed connect marks the exception set and
    // not the writable one, unlike on POSIX systems.
    ASSERT_EQ(select(0, nullptr, &writable, &failed, &tv), 1);
    EXPECT_TRUE(FD_ISSET(refused, &failed));
    EXPECT_FALSE(FD_ISSET(refused, &writable));
  }
  EXPECT_EQ(connect(refused, Sa(at), sizeof at), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(refused);
}

TEST_F(WinSock, SelectTimesOutAndRefusesEmptySets) {
  SOCKET s;
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 0, &s));
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  // 50000 microseconds, a wait of 50 ms.
  timeval tv = {0, 50000};
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &tv), 0);
  // On a timeout select removes the sockets from the sets that it was given.
  EXPECT_FALSE(FD_ISSET(s, &readable));
  // With no set at all Winsock reports an error, where POSIX select would just sleep.
  EXPECT_EQ(select(0, nullptr, nullptr, nullptr, &tv), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(s);
}

TEST_F(WinSock, HostNameAndAddressesAreTheMachines) {
  winplat::testing::SetLocalAddresses({"127.61.0.7", "127.61.0.8"});
  char name[64];
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  hostent* host = gethostbyname(name);
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->h_length, 4);
  in_addr first, second;
  // Copied out because the list holds plain char pointers, which promise no alignment for in_addr.
  std::memcpy(&first, host->h_addr_list[0], 4);
  std::memcpy(&second, host->h_addr_list[1], 4);
  // inet_ntoa reuses its buffer, so each text is compared before the next call.
  EXPECT_STREQ(inet_ntoa(first), "127.61.0.7");
  EXPECT_STREQ(inet_ntoa(second), "127.61.0.8");
  EXPECT_EQ(host->h_addr_list[2], nullptr);
  EXPECT_EQ(gethostbyname("printer.example"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  // Three bytes cannot hold the name and its NUL.
  EXPECT_EQ(gethostname(name, 3), SOCKET_ERROR);
}

TEST_F(WinSock, NetworkSettingsReachedThroughALinkAreNeitherReadNorWritten) {
  namespace fs = std::filesystem;
  // Lies beside the machine's root, not in it, and takes its name from the root.
  const fs::path outside = machine_.Root().parent_path() / (machine_.Root().filename().string() + "-planted");
  std::ofstream(outside) << "host=PLANTED\n";
  const fs::path settings = machine_.Root() / "net" / "settings";
  fs::create_directories(settings.parent_path());
  // create_symlink fails if the path already exists.
  fs::remove(settings);
  fs::create_symlink(outside, settings);
  char name[64];
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  EXPECT_STREQ(name, "V820-PC") << "the planted file was read";
  // Changes a network setting while the link is in place; the file behind the link must keep its
  // text.
  winplat::testing::SetBroadcastAddress("127.61.0.9");
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "host=PLANTED\n")
      << "the planted file was written";
  EXPECT_TRUE(fs::is_symlink(settings));
  // Outside the machine's root, so it is removed here.
  fs::remove(outside);
}

TEST(InetAddr, ReadsDottedQuadsOnly) {
  struct Case {
    const char* text;
    ULONG host;
  } cases[] = {
      {"192.168.1.10", 0xC0A8010A}, {"127.0.0.1", 0x7F000001}, {"0.0.0.0", 0},
      {"256.1.1.1", INADDR_NONE},   {"1.2.3", INADDR_NONE},    {"1.2.3.4.5", INADDR_NONE},
      {"a.b.c.d", INADDR_NONE},     {"", INADDR_NONE},         {"1.2.3.4 ", INADDR_NONE},
  };
  for (const Case& c : cases) EXPECT_EQ(ntohl(inet_addr(c.text)), c.host) << c.text;
}

TEST_F(WinSock, SocketEventsSignalReadableDatagrams) {
  SOCKET s;
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 41909, &s));
  WSAEVENT event = WSACreateEvent();
  ASSERT_NE(event, WSA_INVALID_EVENT);
  // This also makes the socket non-blocking.
  ASSERT_EQ(WSAEventSelect(s, event, FD_READ), 0);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 50, FALSE), WSA_WAIT_TIMEOUT);
  SOCKET sender;
  ASSERT_NO_FATAL_FAILURE(Udp(address_, 0, &sender));
  sockaddr_in to = At(address_, 41909);
  ASSERT_EQ(sendto(sender, "x", 1, 0, Sa(to), sizeof to), 1);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  WSANETWORKEVENTS events{};
  // Reports what was recorded, clears the record and resets the event that is passed in. With the
  // datagram read below, nothing signals it again.
  ASSERT_EQ(WSAEnumNetworkEvents(s, event, &events), 0);
  EXPECT_TRUE(events.lNetworkEvents & FD_READ);
  char byte;
  EXPECT_EQ(recv(s, &byte, 1, 0), 1);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 50, FALSE), WSA_WAIT_TIMEOUT);
  ASSERT_TRUE(WSASetEvent(event));
  // A zero timeout only asks for the state. The event stays signalled after a wait, so it has to
  // be reset by hand.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), WSA_WAIT_EVENT_0);
  ASSERT_TRUE(WSAResetEvent(event));
  EXPECT_TRUE(WSACloseEvent(event));
  EXPECT_FALSE(WSACloseEvent(event));
  closesocket(s);
  closesocket(sender);
}

TEST_F(WinSock, RawIcmpSocketsNeedPrivileges) {
  SOCKET s = WSASocketW(AF_INET, SOCK_RAW, IPPROTO_ICMP, nullptr, 0, 0);
  // Without the right to open raw sockets the error code is still checked before the test is
  // skipped.
  if (s == INVALID_SOCKET) {
    EXPECT_EQ(WSAGetLastError(), WSAEACCES);
    GTEST_SKIP() << "raw ICMP sockets need root here";
  }
  closesocket(s);
}

}  // namespace
