// v820-printer: the simulated V820 as a program, serving until SIGINT or SIGTERM.
#include "v820sim/printer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: v820-printer --address 127.x.y.z [--usb-socket PATH] [--hid-socket PATH]\n"
               "                    [--hid-input N] [--hid-output N] [--mac aa:bb:cc:dd:ee:ff]\n"
               "                    [--identity FILE] [--job-dir DIR]\n"
               "                    [--fault none|silent|late|short|garbage|busy|split|drop]\n");
  return 2;
}

bool ParseMac(const char* text, std::array<uint8_t, 6>* mac) {
  unsigned v[6];
  if (std::sscanf(text, "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
    return false;
  for (int i = 0; i < 6; ++i) {
    if (v[i] > 255) return false;
    (*mac)[i] = static_cast<uint8_t>(v[i]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  v820sim::PrinterConfig config;
  bool have_address = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
      config.identity.fill(0);
      in.read(reinterpret_cast<char*>(config.identity.data()), config.identity.size());
    } else if (arg == "--fault") {
      if (!v820sim::ParseFault(value, &config.fault)) return Usage();
    } else {
      return Usage();
    }
  }
  if (!have_address || config.hid_input_length <= 3 || config.hid_output_length <= 3)
    return Usage();
  v820sim::Printer printer(config);
  if (!printer.Start()) return 1;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("v820-printer serving %s\n", config.address.c_str());
  std::fflush(stdout);
  while (!g_stop) pause();
  printer.Stop();
  return 0;
}
