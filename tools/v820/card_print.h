// One card job end to end on a machine: the package installed into its driver folder and the
// status monitor with its status texts into its system directory, the machine's user logged
// on (which starts the monitor), the simulated printer started, the printer "V820" added on a
// port of the chosen link, the document printed through the rendering plug-in, and the job the
// printer received written as card images.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "printer_core/document.h"
#include "private_devmode.h"
#include "v820sim/card_images.h"

namespace v820 {

// How the printer "V820" reaches the simulated printer.
enum class Link { Usb, TcpIp };

// A message box that a program of the machine opens during the job (the status monitor's
// ribbon questions).
struct Question {
  std::u16string caption;
  std::u16string text;
  UINT flags = 0;  // MB_OK or MB_OKCANCEL, with the icon and modality
};

// The button a person chose (IDOK, IDCANCEL).
using Answerer = std::function<int(const Question&)>;

// Shows the question on the terminal and reads the person's choice. When the standard input
// is no terminal (or ends) nobody can be asked, and the answer is Cancel where the box has
// it, else OK: a ribbon question answered OK asks again until the ribbon is changed, so a
// job that nobody watches is deleted instead.
int AskOnTerminal(const Question& question);

// What the printer "V820" is on for that link, as the machine line says it.
std::string PortOf(Link link, const std::string& address);

struct CardJob {
  std::filesystem::path root;  // the machine, its V820_ROOT already pointing there
  std::filesystem::path out;   // where the card images go
  std::string address;         // the simulated printer's loopback address
  Link link = Link::Usb;
  // The ribbon the simulated printer holds (its identity's ribbon code); its own when empty.
  std::optional<int> printerRibbon;
  // Changes the job's private settings after the tool's own (tests set the turn option).
  std::function<void(PrivateDevmode&)> settings;
  // Answers the questions that come up during the job; AskOnTerminal when unset.
  Answerer answer;
};

struct CardResult {
  bool ok = false;
  std::string error;  // why the card was not printed
  size_t cards = 0;
  size_t bytes = 0;  // of print data the printer received
  std::vector<v820sim::CardImage> images;
};

// Prints the document: portrait or landscape by its page size, two-sided when it has more
// than one page. Progress goes to the standard output.
CardResult PrintCard(const CardJob& job, const printer_core::Document& document);

}  // namespace v820
