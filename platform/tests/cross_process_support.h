// The cross-process tests' fixture: a fresh machine and the peer GUI program on it, started
// as a separate process, with its window handle, process and thread from its first line.
#pragma once

#include "child_process.h"

#include <windows.h>
#include <winplat_testing/machine.h>
#include <winplat_testing/pictures.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace cross_process {

class CrossProcess : public ::testing::Test {
 protected:
  void SetUp() override { StartPeer("Peer Window"); }

  void StartPeer(const std::string& title) {
    peer_ = std::make_unique<winplat::testing::ChildProcess>("winplat_cross_process_peer",
                                                             std::vector<std::string>{title});
    ASSERT_TRUE(peer_->Started());
    const std::string ready = Expect("ready");
    ASSERT_FALSE(ready.empty()) << peer_->ReadError();
    std::istringstream in(ready.substr(6));
    unsigned long long handle = 0;
    in >> handle >> peerProcess_ >> peerThread_;
    peerWindow_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
  }

  // The peer's next line that starts with `prefix` (earlier ones skipped); "" at its end.
  std::string Expect(const std::string& prefix) {
    for (;;) {
      std::string line = peer_->ReadLine();
      if (line.empty() || line.starts_with(prefix)) return line;
    }
  }

  // Where a test keeps its pictures.
  std::string PicturePath(const std::string& name) const {
    return winplat::testing::TestPicturePath(name).string();
  }

  winplat::testing::ScopedMachine machine_;
  std::unique_ptr<winplat::testing::ChildProcess> peer_;
  HWND peerWindow_ = nullptr;
  DWORD peerProcess_ = 0;
  DWORD peerThread_ = 0;
};

}  // namespace cross_process
