// The demo's sample card, made in code: a photo on the front, text and a black bar code on
// the back.
#pragma once

#include "printer_core/document.h"

printer_core::Document SampleCard();
// A one-sided card of one image, stretched over the card.
printer_core::Document ImageCard(printer_core::Image image, std::u16string name);
