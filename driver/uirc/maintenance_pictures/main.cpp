// maintenance_pictures: draws the Maintenance page's icon buttons into a folder at build time:
// the test print (a card with a bar of each colour panel leaving a card printer), and the
// printer's information and settings as the Utility page draws them. A pressed icon is darker
// and sits a little lower and to the right; the unavailable one is grey and faded.
// Usage: maintenance_pictures <output folder>
#include "picture_files.h"
#include "pictures.h"

#include <vector>

namespace {

using namespace uirc;

const Color kPaper = Rgb(0xF0F0F0);

void DrawTestPrint(Canvas& canvas) {
  canvas.Fill(Ellipse(128, 236, 100, 12), Rgb(0x000000, 0.16));
  // The card leaving the printer's top slot: white, with the four colour panels as bars.
  canvas.Fill(RoundRect(62, 22, 194, 124, 8), Rgb(0x000000, 0.18));
  canvas.Fill(RoundRect(58, 16, 190, 120, 8), Rgb(0xFFFFFF));
  const uint32_t bars[] = {0xF5D000, 0xD6247A, 0x1FA3DC, 0x202020};
  for (int i = 0; i < 4; ++i) {
    const double top = 30 + i * 20;
    canvas.Fill(RoundRect(72, top, 176, top + 12, 3), Rgb(bars[i]));
  }
  // The printer: body, slot, front panel and a status light.
  canvas.Fill(RoundRect(24, 104, 232, 224, 18), Vertical(Rgb(0xE9EEF4), 104, Rgb(0xA3AFBE), 224));
  canvas.Fill(RoundRect(44, 112, 212, 124, 4), Rgb(0x37414D));
  canvas.Fill(RoundRect(44, 150, 212, 204, 8), Vertical(Rgb(0x5E6E82), 150, Rgb(0x3C4858), 204));
  canvas.Fill(RoundRect(60, 164, 150, 176, 3), Rgb(0x9FB3C8));
  canvas.Fill(RoundRect(60, 184, 124, 192, 3), Rgb(0x7F93A8));
  canvas.Fill(Circle(190, 177, 9), Rgb(0x4CD964));
}

std::vector<Canvas> TestPrintIcon(IconLook look) {
  std::vector<Canvas> images;
  for (int size : {16, 32, 48, 256}) {
    Canvas canvas(size, size, 256, 256);
    if (look == IconLook::Pressed) {
      canvas.SetOffset(5, 5);
      canvas.SetFilter([](const Color& c) { return Color{c.r * 0.8, c.g * 0.8, c.b * 0.8, c.a}; });
    } else if (look == IconLook::Unavailable) {
      canvas.SetFilter([](const Color& c) { return Greyed(c, kPaper, 0.45); });
    }
    DrawTestPrint(canvas);
    images.push_back(std::move(canvas));
  }
  return images;
}

}  // namespace

int main(int argc, char** argv) {
  return WritePictures(
      argc, argv, "maintenance_pictures",
      {IconPicture("test_print.ico", TestPrintIcon, IconLook::Normal),
       IconPicture("test_print_pressed.ico", TestPrintIcon, IconLook::Pressed),
       IconPicture("printer_information.ico", PrinterInformationIcon, IconLook::Normal),
       IconPicture("printer_information_pressed.ico", PrinterInformationIcon, IconLook::Pressed),
       IconPicture("printer_setting.ico", PrinterSettingIcon, IconLook::Normal),
       IconPicture("printer_setting_pressed.ico", PrinterSettingIcon, IconLook::Pressed),
       IconPicture("printer_setting_unavailable.ico", PrinterSettingIcon, IconLook::Unavailable)});
}
