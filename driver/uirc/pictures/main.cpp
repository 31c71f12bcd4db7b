// uirc_pictures: draws the resource library's pictures into a folder at build time.
// Usage: uirc_pictures <output folder>
#include "picture_files.h"
#include "pictures.h"

int main(int argc, char** argv) {
  using namespace uirc;
  return WritePictures(
      argc, argv, "uirc_pictures",
      {{"page_banner.bmp", [] { return BmpFile24(PageBanner()); }},
       IconPicture("firmware_update.ico", FirmwareUpdateIcon, IconLook::Normal),
       IconPicture("firmware_update_pressed.ico", FirmwareUpdateIcon, IconLook::Pressed),
       IconPicture("firmware_update_unavailable.ico", FirmwareUpdateIcon, IconLook::Unavailable),
       IconPicture("printer_setting.ico", PrinterSettingIcon, IconLook::Normal),
       IconPicture("printer_setting_pressed.ico", PrinterSettingIcon, IconLook::Pressed),
       IconPicture("printer_information.ico", PrinterInformationIcon, IconLook::Normal),
       IconPicture("printer_information_pressed.ico", PrinterInformationIcon, IconLook::Pressed)});
}
