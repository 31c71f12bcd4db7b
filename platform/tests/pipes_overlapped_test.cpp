// A server instance created with FILE_FLAG_OVERLAPPED: connects and reads that pend, a read
// bounded by a timed wait and cancelled, and the requests that end with the connection.
#include <windows.h>

#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <string>

// A namespace of its own: the pipe tests beside it name their constants alike.
namespace overlapped_pipe_test {
namespace {

constexpr const WCHAR* kName = u"\\\\.\\pipe\\OverlappedPipe";
constexpr DWORD kMessagePipe = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE;
// Simulated milliseconds: ample for a request to complete on a loaded machine.
constexpr DWORD kCompletesWithinMs = 30000;

class OverlappedPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = CreateNamedPipeW(kName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, kMessagePipe,
                               1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server_, INVALID_HANDLE_VALUE);
    request_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(request_.hEvent);
  }
  void TearDown() override {
    if (client_ != INVALID_HANDLE_VALUE) CloseHandle(client_);
    if (server_ != INVALID_HANDLE_VALUE) CloseHandle(server_);
    if (request_.hEvent) CloseHandle(request_.hEvent);
  }

  // Opens the client end and sees the server's pending connect complete.
  ::testing::AssertionResult Connect() {
    if (ConnectNamedPipe(server_, &request_) || GetLastError() != ERROR_IO_PENDING)
      return ::testing::AssertionFailure() << "the connect did not pend: " << GetLastError();
    if (WaitForSingleObject(request_.hEvent, 0) != WAIT_TIMEOUT)
      return ::testing::AssertionFailure() << "the event was set before a client came";
    client_ = CreateFileW(kName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (client_ == INVALID_HANDLE_VALUE)
      return ::testing::AssertionFailure() << "open: " << GetLastError();
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(client_, &mode, nullptr, nullptr);
    if (WaitForSingleObject(request_.hEvent, kCompletesWithinMs) != WAIT_OBJECT_0)
      return ::testing::AssertionFailure() << "the connect never completed";
    DWORD count = 99;
    if (!GetOverlappedResult(server_, &request_, &count, FALSE))
      return ::testing::AssertionFailure() << "connect: " << GetLastError();
    return ::testing::AssertionSuccess();
  }
  // Starts a read of the server end: true when it pends.
  bool StartRead() {
    buffer_.assign(64, '\0');
    return !ReadFile(server_, buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr,
                     &request_) &&
           GetLastError() == ERROR_IO_PENDING;
  }
  bool ClientWrites(const std::string& message) {
    DWORD written = 0;
    return WriteFile(client_, message.data(), static_cast<DWORD>(message.size()), &written,
                     nullptr) &&
           written == message.size();
  }
  // The read's outcome once it ended: its error (ERROR_SUCCESS) and what it read.
  std::pair<DWORD, std::string> ReadResult() {
    DWORD count = 0;
    const DWORD error =
        GetOverlappedResult(server_, &request_, &count, TRUE) ? ERROR_SUCCESS : GetLastError();
    return {error, buffer_.substr(0, count)};
  }

  winplat::testing::ScopedMachine machine_;
  HANDLE server_ = INVALID_HANDLE_VALUE;
  HANDLE client_ = INVALID_HANDLE_VALUE;
  OVERLAPPED request_{};
  std::string buffer_;
};

TEST_F(OverlappedPipe, AReadBoundedByATimedWaitIsCancelledAndTheNextReadGetsTheMessage) {
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(StartRead());
  // Nothing written: the wait runs out, and CancelIo ends the read before it returns.
  EXPECT_EQ(WaitForSingleObject(request_.hEvent, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(CancelIo(server_));
  EXPECT_EQ(WaitForSingleObject(request_.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(ReadResult(), std::make_pair(DWORD{ERROR_OPERATION_ABORTED}, std::string()));

  // A message that came meanwhile is not lost: the next read completes with it at once.
  ASSERT_TRUE(ClientWrites("first"));
  ASSERT_TRUE(ClientWrites("second"));
  buffer_.assign(64, '\0');
  DWORD count = 0;
  ASSERT_TRUE(ReadFile(server_, buffer_.data(), 64, nullptr, &request_));
  EXPECT_EQ(ReadResult(), std::make_pair(DWORD{ERROR_SUCCESS}, std::string("first")));
  // A pending read completes when the message comes.
  ASSERT_FALSE(ReadFile(server_, buffer_.data(), 3, &count, &request_)) << "part of the message";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(buffer_.substr(0, 3), "sec");
  ASSERT_TRUE(ReadFile(server_, buffer_.data(), 64, nullptr, &request_));
  EXPECT_EQ(ReadResult(), std::make_pair(DWORD{ERROR_SUCCESS}, std::string("ond")));
  ASSERT_TRUE(StartRead());
  ASSERT_TRUE(ClientWrites("third"));
  ASSERT_EQ(WaitForSingleObject(request_.hEvent, kCompletesWithinMs), WAIT_OBJECT_0);
  EXPECT_EQ(ReadResult(), std::make_pair(DWORD{ERROR_SUCCESS}, std::string("third")));

  // A write completes its record before it returns; the client reads the reply.
  ResetEvent(request_.hEvent);
  ASSERT_TRUE(WriteFile(server_, "IDOK", 4, nullptr, &request_));
  EXPECT_EQ(WaitForSingleObject(request_.hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(GetOverlappedResult(server_, &request_, &count, FALSE));
  EXPECT_EQ(count, 4u);
  char reply[8] = {};
  ASSERT_TRUE(ReadFile(client_, reply, sizeof reply, &count, nullptr));
  EXPECT_EQ(std::string(reply, count), "IDOK");
}

TEST_F(OverlappedPipe, APendingReadEndsWithTheConnection) {
  // The client goes: the read ends with the broken pipe.
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(StartRead());
  CloseHandle(client_);
  client_ = INVALID_HANDLE_VALUE;
  ASSERT_EQ(WaitForSingleObject(request_.hEvent, kCompletesWithinMs), WAIT_OBJECT_0);
  EXPECT_EQ(ReadResult().first, static_cast<DWORD>(ERROR_BROKEN_PIPE));
  ASSERT_TRUE(DisconnectNamedPipe(server_));

  // The server drops the client: its own read ends, and the client finds the pipe broken.
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(StartRead());
  ASSERT_TRUE(DisconnectNamedPipe(server_));
  EXPECT_EQ(ReadResult().first, static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  char byte = 0;
  DWORD count = 0;
  EXPECT_FALSE(ReadFile(client_, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

TEST_F(OverlappedPipe, AConnectCompletesForAClientThatCameFirstOrIsCancelled) {
  // A client that came before the connect: connected at once, the record untouched.
  client_ = CreateFileW(kName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client_, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ConnectNamedPipe(server_, &request_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
  EXPECT_EQ(WaitForSingleObject(request_.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(DisconnectNamedPipe(server_));
  CloseHandle(client_);
  client_ = INVALID_HANDLE_VALUE;

  // A pending connect cancelled; the pipe still takes the next client.
  ASSERT_FALSE(ConnectNamedPipe(server_, &request_));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  ASSERT_TRUE(CancelIo(server_));
  DWORD count = 0;
  EXPECT_FALSE(GetOverlappedResult(server_, &request_, &count, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  client_ = CreateFileW(kName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client_, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ConnectNamedPipe(server_, &request_));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));

  // Clients stay blocking.
  EXPECT_EQ(CreateFileW(kName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_OVERLAPPED, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

}  // namespace
}  // namespace overlapped_pipe_test
