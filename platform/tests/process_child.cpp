// A program for the process tests, started through CreateProcessW. It writes what it was
// handed to "<machine root>/child-<pid>.txt", then acts on the first word after its name:
//   exit N         returns N from its entry
//   exitprocess N  calls ExitProcess(N) on a second thread while the first waits
//   sleep          waits for ever
//   (nothing)      returns 0
#include <windows.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Utf8(const WCHAR* text) {
  char buffer[4096];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

std::string OpenDescriptors() {
  std::string list;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return list;
  const int own = ::dirfd(dir);
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    list += std::string(list.empty() ? "" : " ") + entry->d_name;
  }
  ::closedir(dir);
  return list;
}

void Report(const WCHAR* arguments, const std::string& descriptors) {
  const char* root = std::getenv("V820_ROOT");
  const char* scale = std::getenv("V820_CLOCK_SCALE");
  std::ofstream out(std::string(root ? root : ".") + "/child-" + std::to_string(::getpid()) +
                    ".txt");
  out << "line=" << Utf8(GetCommandLineW()) << "\n"
      << "arguments=" << Utf8(arguments) << "\n"
      << "root=" << (root ? root : "") << "\n"
      << "scale=" << (scale ? scale : "") << "\n"
      << "fds=" << descriptors << "\n";
}

DWORD WINAPI ExitFromThread(LPVOID code) {
  ExitProcess(static_cast<UINT>(reinterpret_cast<UINT_PTR>(code)));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR arguments, int) {
  const std::string descriptors = OpenDescriptors();
  Report(arguments, descriptors);
  const std::string words = Utf8(arguments);
  const std::string word = words.substr(0, words.find(' '));
  const int number = words.size() > word.size() ? std::atoi(words.c_str() + word.size()) : 0;
  if (word == "exit") return number;
  if (word == "exitprocess") {
    CreateThread(nullptr, 0, ExitFromThread,
                 reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(static_cast<UINT>(number))), 0,
                 nullptr);
    Sleep(INFINITE);
  }
  if (word == "sleep") Sleep(INFINITE);
  return 0;
}
