// The demo's sample card, made in code: a photo on the front, text and a black bar code on
// the back.
#pragma once

#include "printer_core/document.h"

printer_core::Document SampleCard();

// How an image is laid on the card's page, its proportions kept either way.
enum class ImageFit {
  Cover,  // covers the whole page, cut equally in dots on the side that is too long
  Whole,  // the whole image as large as it fits, centred, the rest white
};

// A one-sided card of one image: a landscape page when the image is wider than tall, else a
// portrait one.
printer_core::Document ImageCard(printer_core::Image image, std::u16string name,
                                 ImageFit fit = ImageFit::Cover);
// Where an image of that size goes on such a page for ImageFit::Whole: centred, as large as
// it fits.
RECTL FitRect(SIZEL image, SIZEL page);
// Where an image of that size lies for ImageFit::Cover, in dots of the page: scaled to cover
// the whole page, its proportions kept to the dot, the dots it has beyond the page cut equally
// at both ends of its longer side (one more at the right or the bottom when they are odd). The
// rectangle reaches past the page there.
RECTL CoverRect(SIZEL image, SIZEL page);
