// The machine's window registry: this process's list, the other processes' lists, the
// foreground record.
#include "user/registry.h"

#include "core/exit_hooks.h"
#include "core/fd.h"
#include "core/machine.h"
#include "user/agent.h"
#include "user/user_state.h"

#include <winplat/kernel.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <mutex>

namespace winplat::user::window_registry {

// Found by argument-dependent lookup when a list is encoded or decoded.
void Put(agent::Writer& w, const Entry& e) {
  agent::Put(w, e.hwnd);
  agent::Put(w, e.processId);
  agent::Put(w, e.threadId);
  agent::Put(w, e.className);
  agent::Put(w, e.title);
}
void Get(agent::Reader& r, Entry& e) {
  agent::Get(r, e.hwnd);
  agent::Get(r, e.processId);
  agent::Get(r, e.threadId);
  agent::Get(r, e.className);
  agent::Get(r, e.title);
}

namespace {

constexpr std::string_view kMagic = "v820 windows 1\n";

struct Own {
  std::mutex lock;  // taken before the user lock, never inside it
  bool hooked = false;
  bool listed = false;
  std::filesystem::path listPath;
  std::vector<Entry> written;
};

Own& TheOwn() {
  static auto* own = new Own;  // never destroyed: exit hooks and late threads use it
  return *own;
}

std::vector<Entry> Snapshot() {
  std::vector<Entry> out;
  Locked locked;
  for (auto& w : State(locked).zOrder) {
    auto p = w.lock();
    if (!p || p->destroyed || p->parent.lock()) continue;
    Entry e;
    e.hwnd = p->hwnd;
    e.processId = p->processId;
    e.threadId = p->threadId;
    if (p->windowClass) e.className = p->windowClass->name;
    e.title = p->text;
    out.push_back(std::move(e));
  }
  return out;
}

// Replaces a file of the registry folder whole, so that a reader never sees half of it.
bool Replace(const std::filesystem::path& path, const std::string& bytes) {
  const std::filesystem::path temp =
      path.string() + "." + std::to_string(GetCurrentProcessId()) + "." +
      std::to_string(GetCurrentThreadId()) + ".new";
  if (!WriteFileNoLinks(temp, bytes)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void Unlist() {
  Own& own = TheOwn();
  {
    std::lock_guard guard(own.lock);
    if (own.listed) ::unlink(own.listPath.c_str());
    own.listed = false;
    own.written.clear();
  }
  agent::StopAgent();
}

std::vector<Entry> Decoded(const std::string& bytes) {
  if (bytes.compare(0, kMagic.size(), kMagic) != 0) return {};
  std::tuple<std::vector<Entry>> out;
  if (!agent::Decode(std::string_view(bytes).substr(kMagic.size()), out)) return {};
  return std::get<0>(out);
}

}  // namespace

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

void Update() {
  Own& own = TheOwn();
  std::lock_guard guard(own.lock);
  // Taken under the list's lock: a snapshot taken before another thread's and written after it
  // would leave a stale list.
  std::vector<Entry> now = Snapshot();
  if (now.empty() && !own.listed) return;  // nothing listed by a process without windows
  if (!own.hooked) {
    own.hooked = true;
    AddExitHook(&Unlist);
    std::atexit(&Unlist);
  }
  const std::filesystem::path path =
      MachineDir("windows") / (std::to_string(GetCurrentProcessId()) + ".list");
  if (own.listed && path == own.listPath && now == own.written) return;
  if (own.listed && path != own.listPath) ::unlink(own.listPath.c_str());  // another machine
  if (now.empty()) {
    if (own.listed) ::unlink(path.c_str());
    own.listed = false;
    own.written.clear();
    return;
  }
  // The socket first: a reader that finds the list finds the agent.
  if (!agent::StartAgent()) return;
  std::string bytes(kMagic);
  bytes.append(agent::Encode(now));
  if (!Replace(path, bytes)) return;
  own.listed = true;
  own.listPath = path;
  own.written = std::move(now);
}

std::vector<Entry> OtherWindows() {
  const std::filesystem::path dir = MachineDir("windows");
  std::vector<std::pair<DWORD, std::filesystem::path>> lists;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = item.path().filename().string();
    if (!name.ends_with(".list")) continue;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    if (pid == 0 || end != name.c_str() + name.size() - 5) continue;
    if (pid == GetCurrentProcessId()) continue;
    lists.emplace_back(static_cast<DWORD>(pid), item.path());
  }
  std::sort(lists.begin(), lists.end());
  std::vector<Entry> out;
  for (const auto& [pid, path] : lists) {
    std::string bytes;
    if (!ReadFileNoLinks(path, &bytes)) continue;
    if (!agent::AgentAlive(pid)) {
      // Its process ended without taking its windows away (killed, crashed).
      ::unlink(path.c_str());
      ::unlink((dir / (std::to_string(pid) + ".sock")).c_str());
      continue;
    }
    for (Entry& e : Decoded(bytes))
      if (e.processId == pid) out.push_back(std::move(e));
  }
  return out;
}

std::optional<Entry> Find(HWND hwnd) {
  const DWORD pid = agent::ProcessOfHandle(hwnd);
  if (pid == 0 || pid == GetCurrentProcessId()) return std::nullopt;
  const std::filesystem::path dir = MachineDir("windows");
  std::string bytes;
  if (!ReadFileNoLinks(dir / (std::to_string(pid) + ".list"), &bytes)) return std::nullopt;
  for (Entry& e : Decoded(bytes)) {
    if (e.hwnd != hwnd || e.processId != pid) continue;
    if (!agent::AgentAlive(pid)) {
      ::unlink((dir / (std::to_string(pid) + ".list")).c_str());
      ::unlink((dir / (std::to_string(pid) + ".sock")).c_str());
      return std::nullopt;
    }
    return std::move(e);
  }
  return std::nullopt;
}

HWND RecordedForeground() {
  std::string bytes;
  if (!ReadFileNoLinks(MachineDir("windows") / "foreground", &bytes)) return nullptr;
  std::tuple<HWND> out;
  return agent::Decode(bytes, out) ? std::get<0>(out) : nullptr;
}

void RecordForeground(HWND hwnd) {
  Replace(MachineDir("windows") / "foreground", agent::Encode(hwnd));
}

}  // namespace winplat::user::window_registry
