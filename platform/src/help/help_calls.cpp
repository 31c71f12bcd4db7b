/*
 * Keeps a log of help calls in a text file of the machine's help directory, one line of
 * tab-separated fields per call. Record formats a call and appends it, Calls reads the whole file
 * and undoes each step, and ClearCalls empties it. Writer and reader must agree on the field
 * order, the hexadecimal numbers and the escaping of the name. The mutex orders the threads of one
 * process; between processes only appending does.
 */
#include "help/help_calls.h"

#include "core/fd.h"
#include "core/machine.h"
#include "core/text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace winplat::help {
namespace {

std::mutex g_mutex;

std::filesystem::path CallsFile() {
  return MachineDir("help") / "calls.txt";
}

// The file's UTF-8 with '%', tabs, line ends and other control bytes as %XX, so that a line
// holds one call whatever the name.
std::string Escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // '%' is escaped as well, or a name containing "%41" would read back as "A". Bytes from 0x80
    // up pass unchanged, which keeps the UTF-8 intact.
    if (c < 0x20 || c == '%' || c == 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "a%09b" becomes a, tab, b. A '%' with fewer than two characters after it is kept as it
    // stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

void Record(const Call& call) {
  std::ostringstream line;
  // `std::hex` stays in force for all three numbers, which is why Calls parses each in base 16.
  line << std::hex << reinterpret_cast<uintptr_t>(call.caller) << '\t' << call.command << '\t'
       << call.data << '\t' << Escape(ToUtf8(call.file)) << '\n';
  const std::string text = line.str();
  std::lock_guard lock(g_mutex);
  // One write of one line to a file opened for appending: lines of several processes do not
  // mix.
  Fd fd(OpenNoLinks(CallsFile(), O_WRONLY | O_APPEND | O_CREAT, 0600));
  if (!fd) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
    // An interrupted write is retried and a partial one continued; any other failure drops the
    // rest of the record without telling the caller.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::vector<Call> Calls() {
  std::string bytes;
  {
    // Held only for the read; parsing works on a private copy.
    std::lock_guard lock(g_mutex);
    if (!ReadFileNoLinks(CallsFile(), &bytes)) return {};
  }
  std::vector<Call> calls;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string caller, command, data, file;
    // A line without the three numeric fields is skipped, and the lines after it still count.
    if (!std::getline(fields, caller, '\t') || !std::getline(fields, command, '\t') ||
        !std::getline(fields, data, '\t'))
      continue;
    // Not checked: a null file was recorded as an empty last field, and `file` then stays empty.
    std::getline(fields, file);
    Call call;
    call.caller =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(caller.c_str(), nullptr, 16)));
    call.command = static_cast<UINT>(std::strtoul(command.c_str(), nullptr, 16));
    call.data = static_cast<DWORD_PTR>(std::strtoull(data.c_str(), nullptr, 16));
    call.file = ToUtf16(Unescape(file));
    calls.push_back(std::move(call));
  }
  return calls;
}

void ClearCalls() {
  std::lock_guard lock(g_mutex);
  WriteFileNoLinks(CallsFile(), "");
}

}  // namespace winplat::help
