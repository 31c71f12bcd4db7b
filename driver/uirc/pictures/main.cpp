// uirc_pictures: draws the resource library's pictures into a folder at build time.
// Usage: uirc_pictures <output folder>
#include "picture_files.h"
#include "pictures.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uirc_pictures <output folder>\n");
    return 2;
  }
  using namespace uirc;
  const std::string dir = argv[1];
  struct Icon {
    const char* file;
    std::vector<Canvas> (*draw)(IconLook);
    IconLook look;
  };
  const Icon icons[] = {
      {"firmware_update.ico", FirmwareUpdateIcon, IconLook::Normal},
      {"firmware_update_pressed.ico", FirmwareUpdateIcon, IconLook::Pressed},
      {"firmware_update_unavailable.ico", FirmwareUpdateIcon, IconLook::Unavailable},
      {"printer_setting.ico", PrinterSettingIcon, IconLook::Normal},
      {"printer_setting_pressed.ico", PrinterSettingIcon, IconLook::Pressed},
      {"printer_information.ico", PrinterInformationIcon, IconLook::Normal},
      {"printer_information_pressed.ico", PrinterInformationIcon, IconLook::Pressed},
  };
  bool ok = WriteFile(dir + "/page_banner.bmp", BmpFile24(PageBanner()));
  for (const Icon& icon : icons)
    ok = ok && WriteFile(dir + "/" + icon.file, IcoFile(icon.draw(icon.look)));
  if (!ok) std::fprintf(stderr, "uirc_pictures: cannot write to %s\n", argv[1]);
  return ok ? 0 : 1;
}
