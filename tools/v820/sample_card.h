// The demo's sample card, made in code: a photo on the front, text and a black bar code on
// the back.
#pragma once

#include "printer_core/document.h"

printer_core::Document SampleCard();
// A one-sided card of one image: a landscape page when the image is wider than tall, else a
// portrait one, with the image as large as it fits keeping its proportions, the rest white.
printer_core::Document ImageCard(printer_core::Image image, std::u16string name);
// Where an image of that size goes on such a page: centred, as large as it fits.
RECTL FitRect(SIZEL image, SIZEL page);
