// What a ribbon lets each face of the card print, and which layer block its special panel
// uses.
#pragma once

#include <windows.h>

#include "private_devmode.h"
#include "ribbon_table.h"

// The layer kind of a ribbon's special panel: kLayerH, kLayerI, kLayerS or kLayerF, 4 for
// YMCKSI (which carries an S and an I panel), -1 for a ribbon without one.
inline constexpr int kLayerKindYmcksi = 4;
int GetRibbonLayerKind(int ribbon);

// The side's layer block of a layer kind; null for a kind that names no single block (-1,
// kLayerKindYmcksi), so a caller cannot index past the four blocks.
LayerSettings* RibbonLayer(SideSettings& side, int layerKind);
const LayerSettings* RibbonLayer(const SideSettings& side, int layerKind);

// Sets each face's Monochrome, ColorAllowed, BlackSettingsOn and SpecialPanelsOn, and in
// single-sided printing RibbonMode, from in's Ribbon and RibbonMode and the public duplex
// mode, and writes the whole result to out. in is read once before out is written, so both
// may be the same record. 1, or 0 with nothing written when a record is missing.
int ApplyRibbonRules(const DEVMODEW* publicDm, const PrivateDevmode* in, PrivateDevmode* out);
