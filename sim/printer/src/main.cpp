// v820-printer: the simulated V820 as a program, serving until SIGINT or SIGTERM.
#include "v820sim/printer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

// The handler does nothing but set this flag; the wait at the end of main reads it and does the
// real shutdown.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: v820-printer --address 127.x.y.z [--usb-socket PATH] [--hid-socket PATH]\n"
               "                    [--hid-input N] [--hid-output N] [--mac aa:bb:cc:dd:ee:ff]\n"
               "                    [--identity FILE] [--job-dir DIR] [--state FILE]\n"
               "                    [--fault none|silent|late|short|garbage|busy|split|drop]\n"
               "                    [--override PREFIX=REPLY|PREFIX=silent|PREFIX=busy]...\n"
               "                    [--status MAIN,ERROR,WARNING,HEAD,HEATER[,CHASSIS]]\n"
               "                    [--password DIGITS] [--restart-ms N|never]\n"
               "  PREFIX and REPLY are hexadecimal bytes, the status codes hexadecimal, the\n"
               "  temperatures hundredths of a degree.\n");
  // Exit status 2 marks a bad command line; 1 is kept for an identity file that cannot be read or
  // a printer that does not start.
  return 2;
}

bool ParseMac(const char* text, std::array<uint8_t, 6>* mac) {
  unsigned v[6];
  // All six numbers must be found: aa:bb:cc:dd:ee yields five and is refused.
  if (std::sscanf(text, "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
    return false;
  for (int i = 0; i < 6; ++i) {
    // %x takes longer numbers too, so 1ff is refused here instead of being cut to ff.
    if (v[i] > 255) return false;
    (*mac)[i] = static_cast<uint8_t>(v[i]);
  }
  return true;
}

// "MAIN,ERROR,WARNING,HEAD,HEATER[,CHASSIS]".
bool ParseStatus(const char* text, v820sim::PrinterStatus* status) {
  unsigned codes[3];
  // The chassis temperature starts from the current value, so leaving out the sixth field keeps
  // it.
  int temps[3] = {0, 0, status->chassis_temp};
  char end = 0;
  // The last %c catches text after a sixth field: it makes the count 7, which the next test
  // refuses.
  const int n = std::sscanf(text, "%x,%x,%x,%d,%d,%d%c", &codes[0], &codes[1], &codes[2], &temps[0],
                            &temps[1], &temps[2], &end);
  if (n != 5 && n != 6) return false;
  // Checked before the casts to 16 bits, so 32768 is refused and not turned negative. Nothing is
  // written to status until all three have passed.
  for (int t : temps)
    if (t < INT16_MIN || t > INT16_MAX) return false;
  status->main_status = codes[0];
  status->error_status = codes[1];
  status->warning_status = codes[2];
  status->head_temp = static_cast<int16_t>(temps[0]);
  status->heater_roller_temp = static_cast<int16_t>(temps[1]);
  status->chassis_temp = static_cast<int16_t>(temps[2]);
  return true;
}

bool ParseRestart(const char* text, int* milliseconds) {
  if (std::strcmp(text, "never") == 0) {
    *milliseconds = v820sim::kRestartNever;
    return true;
  }
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Refuses text with no digits, anything after the number, and values outside 0 to INT32_MAX:
  // "500" passes, "5s" does not.
  if (end == text || *end || value < 0 || value > INT32_MAX) return false;
  *milliseconds = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  v820sim::PrinterConfig config;
  bool have_address = false;
  // Status and password are kept aside while parsing, because they are applied only after Start.
  std::optional<v820sim::PrinterStatus> status;
  std::string password;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Every option takes a value, so a last argument standing alone is an error whatever it says.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--address") {
      config.address = value;
      have_address = true;
    } else if (arg == "--usb-socket") {
      config.usb_socket = value;
    } else if (arg == "--job-dir") {
      config.job_dir = value;
    } else if (arg == "--hid-socket") {
      config.hid_socket = value;
    } else if (arg == "--hid-input") {
      // atoi gives 0 for text that is no number, and the length check after the loop refuses that.
      config.hid_input_length = static_cast<uint16_t>(std::atoi(value));
    } else if (arg == "--hid-output") {
      config.hid_output_length = static_cast<uint16_t>(std::atoi(value));
    } else if (arg == "--mac") {
      if (!ParseMac(value, &config.mac)) return Usage();
    } else if (arg == "--identity") {
      std::ifstream in(value, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "v820-printer: cannot read %s\n", value);
        return 1;
      }
      // Cleared first, so a file shorter than the block leaves zeros at the end; bytes beyond the
      // block are not read.
      config.identity.fill(0);
      in.read(reinterpret_cast<char*>(config.identity.data()), config.identity.size());
    } else if (arg == "--fault") {
      if (!v820sim::ParseFault(value, &config.fault)) return Usage();
    } else if (arg == "--state") {
      config.state_file = value;
    } else if (arg == "--override") {
      v820sim::ReplyOverride rule;
      if (!v820sim::ParseOverride(value, &rule)) return Usage();
      // May be given several times; the rules are kept in command-line order.
      config.overrides.push_back(std::move(rule));
    } else if (arg == "--status") {
      // Starts from a fresh default status, so a repeated option replaces the earlier one
      // completely.
      status.emplace();
      if (!ParseStatus(value, &*status)) return Usage();
    } else if (arg == "--password") {
      // Goes to two places: the configuration, which Start checks, and the local copy, which is
      // set again after Start.
      password = config.password = value;
    } else if (arg == "--restart-ms") {
      if (!ParseRestart(value, &config.restart_ms)) return Usage();
    } else {
      return Usage();
    }
  }
  // A report carries its length field in bytes 1 and 2, so one of three bytes or fewer has no room
  // for data.
  if (!have_address || config.hid_input_length <= 3 || config.hid_output_length <= 3)
    return Usage();
  v820sim::Printer printer(config);
  if (!printer.Start()) return 1;
  // What the command line sets replaces what the state file held.
  if (!password.empty()) printer.SetPassword(password);  // checked by Start
  // Has to follow Start, or the state file's values would win.
  if (status) printer.SetStatus(*status);
  // Until these two calls, either signal ends the process in the default way, without Stop.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("v820-printer serving %s\n", config.address.c_str());
  // Output to a pipe is buffered in blocks, so without the flush a program waiting for this line
  // would not see it while the printer runs.
  std::fflush(stdout);
  while (!g_stop) pause();
  printer.Stop();
  return 0;
}
