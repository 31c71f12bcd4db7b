// Windows of another process: the machine's registry, FindWindowW, messages posted and sent
// across, ShowWindow and the foreground, a killed process, and a peer of another user.
#include "cross_process_support.h"

#include <winplat_testing/windows.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace cross_process {
namespace {

using namespace winplat::testing;

std::u16string Text(HWND hwnd) {
  WCHAR buffer[128];
  const int n = GetWindowTextW(hwnd, buffer, 128);
  return std::u16string(buffer, static_cast<size_t>(n));
}

TEST_F(CrossProcess, FindWindowFindsThePeersWindowWithoutRegardToCase) {
  EXPECT_EQ(FindWindowW(nullptr, u"PEER window"), peerWindow_);
  EXPECT_EQ(FindWindowW(u"crosspeer", nullptr), peerWindow_);
  EXPECT_EQ(FindWindowW(u"CrossPeer", u"peer window"), peerWindow_);
  EXPECT_EQ(FindWindowW(u"Button", u"peer window"), nullptr);
  EXPECT_EQ(FindWindowExW(nullptr, peerWindow_, nullptr, u"Peer Window"), nullptr);
  EXPECT_EQ(FindTopWindow(u"Peer Window"), peerWindow_);

  EXPECT_TRUE(IsWindow(peerWindow_));
  DWORD process = 0;
  EXPECT_EQ(GetWindowThreadProcessId(peerWindow_, &process), peerThread_);
  EXPECT_EQ(process, peerProcess_);
  EXPECT_EQ(Text(peerWindow_), u"Peer Window");
  WCHAR name[32];
  ASSERT_GT(GetClassNameW(peerWindow_, name, 32), 0);
  EXPECT_EQ(std::u16string(name), u"CrossPeer");

  // The list follows the title; a process without windows lists nothing.
  ASSERT_TRUE(SetWindowTextW(peerWindow_, u"Renamed"));
  EXPECT_EQ(FindWindowW(nullptr, u"renamed"), peerWindow_);
  EXPECT_EQ(FindWindowW(nullptr, u"Peer Window"), nullptr);
  EXPECT_EQ(WindowText(peerWindow_), u"Renamed");
  const auto list = machine_.Root() / "windows" / (std::to_string(GetCurrentProcessId()) + ".list");
  EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(CrossProcess, PostedAndSentIntegerMessagesArrive) {
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_USER + 7, 42, -5));
  EXPECT_EQ(Expect("user"), "user 42 -5");
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_COMMAND, 9, 0));
  EXPECT_EQ(Expect("command"), "command 9");
  EXPECT_EQ(SendMessageW(peerWindow_, WM_USER + 8, 3, 4), 7);
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_SYSCOMMAND, SC_MINIMIZE, 0));
  EXPECT_EQ(Expect("size 1"), "size 1");  // SIZE_MINIMIZED
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_SYSCOMMAND, SC_RESTORE, 0));
  EXPECT_EQ(Expect("size 0"), "size 0");  // SIZE_RESTORED

  ASSERT_TRUE(PostMessageW(peerWindow_, WM_CLOSE, 0, 0));
  EXPECT_EQ(Expect("close"), "close");
  EXPECT_EQ(Expect("quit"), "quit");
  EXPECT_EQ(peer_->Wait(), 0);
  EXPECT_FALSE(IsWindow(peerWindow_));
  EXPECT_EQ(FindWindowW(nullptr, u"Peer Window"), nullptr);
}

TEST_F(CrossProcess, MessagesWithPointersCannotBePosted) {
  // A window of this process as well: the rule is Windows', not only the agent's.
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"OwnWindow";
  ASSERT_TRUE(RegisterClassExW(&wc));
  HWND own = CreateWindowExW(0, u"OwnWindow", u"Own", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(own);
  static const WCHAR kText[] = u"text";
  const struct {
    UINT message;
    LPARAM lParam;
  } cases[] = {{WM_SETTEXT, reinterpret_cast<LPARAM>(kText)},
               {WM_GETTEXT, reinterpret_cast<LPARAM>(kText)},
               {WM_NOTIFY, reinterpret_cast<LPARAM>(kText)},
               {0x004A /* WM_COPYDATA */, reinterpret_cast<LPARAM>(kText)}};
  for (const auto& c : cases) {
    for (HWND target : {peerWindow_, own}) {
      SetLastError(0);
      EXPECT_FALSE(PostMessageW(target, c.message, 0, c.lParam)) << std::hex << c.message;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)) << std::hex << c.message;
    }
  }
  // A timer message names a procedure of the target's own: never carried across.
  EXPECT_FALSE(PostMessageW(peerWindow_, WM_TIMER, 1, 0x1234));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DestroyWindow(own);
  // The peer is still there and takes what it may.
  ASSERT_TRUE(PostMessageW(peerWindow_, WM_USER + 7, 1, 2));
  EXPECT_EQ(Expect("user"), "user 1 2");
}

TEST_F(CrossProcess, SetForegroundWindowRestoresTheMinimisedPeer) {
  constexpr UINT kHowItSeesItself = WM_USER + 9;
  ShowWindow(peerWindow_, SW_MINIMIZE);
  EXPECT_EQ(SendMessageW(peerWindow_, kHowItSeesItself, 0, 0) & 1, 1);
  ASSERT_TRUE(SetForegroundWindow(peerWindow_));
  EXPECT_EQ(SendMessageW(peerWindow_, kHowItSeesItself, 0, 0), 2);  // restored, foreground
  EXPECT_EQ(GetForegroundWindow(), peerWindow_);
  ShowWindow(peerWindow_, SW_HIDE);
  EXPECT_EQ(FindTopWindow(u"Peer Window"), nullptr);  // listed, but not visible
  ShowWindow(peerWindow_, SW_SHOW);
  EXPECT_EQ(FindTopWindow(u"Peer Window"), peerWindow_);
}

TEST_F(CrossProcess, AKilledPeerLeavesNoWindowListed) {
  ASSERT_EQ(FindWindowW(nullptr, u"Peer Window"), peerWindow_);
  peer_->Kill();
  EXPECT_EQ(FindWindowW(nullptr, u"Peer Window"), nullptr);
  EXPECT_FALSE(IsWindow(peerWindow_));
  EXPECT_FALSE(PostMessageW(peerWindow_, WM_USER + 7, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  const auto list = machine_.Root() / "windows" / (std::to_string(peerProcess_) + ".list");
  EXPECT_FALSE(std::filesystem::exists(list));
}

// A process of another user that reaches the agent's socket is closed unanswered. The child
// keeps root's file access (fsuid 0) to reach the 0700 folder, but connects as another user.
TEST_F(CrossProcess, AnotherUsersPeerIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string path =
      (machine_.Root() / "windows" / (std::to_string(peerProcess_) + ".sock")).string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A well-formed request for the window's text.
  const std::string payload = [&] {
    std::string name = "test.window_text", args(8, '\0');
    const uint64_t h = reinterpret_cast<uintptr_t>(peerWindow_);
    for (int i = 0; i < 8; ++i) args[i] = static_cast<char>(h >> (8 * i));
    std::string out;
    auto put = [&](const std::string& s) {
      for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(uint64_t{s.size()} >> (8 * i)));
      out += s;
    };
    put(name);
    put(args);
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>(out.size() >> (8 * i));
    return frame + out;
  }();
  auto ask = [&](bool asOther) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (asOther && (::setresuid(65534, 65534, 0) != 0 || (::setfsuid(0), false))) ::_exit(3);
      if (asOther) ::setfsuid(0);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
      // The agent may close before the request is written; that is the refusal too.
      (void)!::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
      char byte;
      ::_exit(::read(fd, &byte, 1) == 1 ? 1 : 0);  // 1: answered, 0: closed unanswered
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(ask(false), 1);  // root is admitted
  EXPECT_EQ(ask(true), 0);
}

}  // namespace
}  // namespace cross_process
