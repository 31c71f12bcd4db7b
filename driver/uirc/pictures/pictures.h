// The pictures of the resource library, drawn at build time.
#pragma once

#include "canvas.h"
#include "picture_files.h"

#include <vector>

namespace uirc {

using namespace pictures;

enum class IconLook { Normal, Pressed, Unavailable };

// The icon buttons' pictures at 16, 32, 48 and 256 pixels, in a 256-unit design space.
std::vector<Canvas> FirmwareUpdateIcon(IconLook look);
std::vector<Canvas> PrinterSettingIcon(IconLook look);
std::vector<Canvas> PrinterInformationIcon(IconLook look);

// The .ico file `name` of the icon `draw` gives in `look`.
inline PictureFile IconPicture(const char* name, std::vector<Canvas> (*draw)(IconLook),
                               IconLook look) {
  return {name, [draw, look] { return IcoFile(draw(look)); }};
}

// The document pages' left banner, 180 x 500: a card printer on a blue gradient.
Canvas PageBanner();

}  // namespace uirc
