/*
 * Ties the name text id of a row to the bytes that hold its value and to the way that value reads
 * as text. Option rows point to a short list of texts and codes, number rows give a width and a
 * sign, and both name a group, an offset and units. All of it is constant data, reached from
 * outside only through the two spans returned at the end. TakeItemValue searches the option rows
 * to turn a chosen text back into its code, so a change here can alter what is stored as well as
 * what is shown.
 */
#include "item_value_tables.h"

#include <iterator>

namespace {

// The rows using this list give OFF as their text for other codes, so a stored 7 reads as OFF.
constexpr OptionText kOnOff[] = {{TEXT("ON"), 1}, {TEXT("OFF"), 0}};
// Same texts and codes as kOnOff in reverse order, but its rows have a null otherCodes, so a
// stored 7 reads as empty.
constexpr OptionText kOffOn[] = {{TEXT("OFF"), 0}, {TEXT("ON"), 1}};
constexpr OptionText kLanguage[] = {
    {TEXT("Chinese"), 0}, {TEXT("Japanese"), 1}, {TEXT("English"), 2}};
constexpr OptionText kBrightness[] = {
    {TEXT("Dark"), 0}, {TEXT("Middle"), 1}, {TEXT("Light"), 2}, {TEXT("User"), 3}};
constexpr OptionText kNoYes[] = {{TEXT("No"), 0}, {TEXT("Yes"), 1}};
constexpr OptionText kFrontBack[] = {{TEXT("Front"), 0}, {TEXT("Back"), 1}};
constexpr OptionText kThickness[] = {{TEXT("THICK"), 0}, {TEXT("THIN"), 1}};
constexpr OptionText kPrintMode[] = {{TEXT("Performance"), 0}, {TEXT("Quality"), 1}};
constexpr OptionText kCardType[] = {{TEXT("PVC"), 0},    {TEXT("PET"), 1},    {TEXT("PET-G"), 2},
                                    {TEXT("Card 1"), 3}, {TEXT("Card 2"), 4}, {TEXT("Card 3"), 5}};
// Shared by rows 236 and 238, so an edit changes both.
constexpr OptionText kCardExit[] = {
    {TEXT("Left"), 0}, {TEXT("Right"), 1}, {TEXT("Right Hrz"), 2}, {TEXT("Card Box"), 3}};
constexpr OptionText kFeedMode[] = {{TEXT("Card cassette"), 0},
                                    {TEXT("Right(Manual)"), 1},
                                    {TEXT("Right(Auto)"), 2},
                                    {TEXT("Left(Auto)"), 3}};
constexpr OptionText kEjectFace[] = {
    {TEXT("Auto"), 0}, {TEXT("Front Up"), 1}, {TEXT("Back Up"), 2}};
constexpr OptionText kFilmType[] = {{TEXT("Film"), 0}, {TEXT("Laser Coating Film"), 1}};
// Codes are byte values, not list positions: Static is stored as 0x80. A code must lie in 0 to
// 255, because TakeOption stores one byte and takes a negative code as no match.
constexpr OptionText kIpType[] = {{TEXT("Static"), 0x80}, {TEXT("Dynamic"), 0}};
constexpr OptionText kConnect[] = {{TEXT("Connect"), 1}, {TEXT("Disconnect"), 0}};
constexpr OptionText kBmpResolution[] = {{TEXT("600x600"), 0}, {TEXT("300x600"), 1}};

using enum ValueSource;

// Ids must stay unique, since the lookup stops at the first equal id, and must not recur among the
// typed numbers, because options are searched first. The offset counts from zero and has to lie
// inside the block, as TakeOption indexes raw bytes with it: row 408 is byte 29 of group 0x5002.
// For PerformanceRecord rows the group is ignored and the offset indexes that record.
constexpr OptionItem kOptionItems[] = {
    {185, Group, 0x5000, 1, kOnOff, TEXT("OFF"), TEXT("")},
    {408, Group, 0x5002, 29, kOnOff, TEXT("OFF"), TEXT("")},
    {539, Group, 0x4D05, 6, kOnOff, TEXT("OFF"), TEXT("")},
    {380, Group, 0x5002, 8, kOffOn, nullptr, TEXT("")},
    {385, Group, 0x5002, 23, kOffOn, nullptr, TEXT("")},
    {376, Group, 0x5002, 2, kLanguage, nullptr, TEXT("")},
    {383, Group, 0x5002, 14, kBrightness, nullptr, TEXT("")},
    {387, Group, 0x5002, 17, kNoYes, nullptr, TEXT("")},
    {391, Group, 0x5002, 11, kFrontBack, nullptr, TEXT("")},
    {403, Group, 0x5002, 26, kThickness, nullptr, TEXT("")},
    {412, Group, 0x5002, 31, kPrintMode, nullptr, TEXT("")},
    {230, Group, 0x4300, 2, kCardType, nullptr, TEXT("")},
    {236, Group, 0x4300, 14, kCardExit, nullptr, TEXT("")},
    {238, Group, 0x4300, 18, kCardExit, nullptr, TEXT("")},
    {240, Group, 0x4300, 22, kFeedMode, nullptr, TEXT("")},
    {244, Group, 0x4300, 26, kEjectFace, nullptr, TEXT("")},
    {213, Group, 0x5200, 6, kFilmType, nullptr, TEXT("")},
    {320, Group, 0x4500, 3, kIpType, TEXT("Dynamic"), TEXT("")},
    {429, Group, 0x4D04, 2, kConnect, TEXT("Disconnect"), TEXT("")},
    {431, Group, 0x4D04, 3, kConnect, TEXT("Disconnect"), TEXT("")},
    {433, Group, 0x4D04, 4, kConnect, TEXT("Disconnect"), TEXT("")},
    {435, Group, 0x4D04, 5, kConnect, TEXT("Disconnect"), TEXT("")},
    {417, PerformanceRecord, 0, 0, kNoYes, nullptr, TEXT("")},
    {419, PerformanceRecord, 0, 2, kBmpResolution, nullptr, TEXT("DPI")},
    {421, PerformanceRecord, 0, 4, kNoYes, nullptr, TEXT("")},
};

// Ranged whole numbers, the extra-panel shifts, and the first location of the mirrored ones.
constexpr NumberItem kNumberItems[] = {
    {187, 0x5000, 3, 1, true, TEXT("min")},
    {353, 0x5000, 6, 1, true, TEXT("min")},
    {378, 0x5002, 5, 1, false, TEXT("")},
    {389, 0x5002, 20, 1, true, TEXT("")},
    {427, 0x4D04, 8, 2, false, TEXT("min")},
    {232, 0x4300, 6, 2, false, TEXT("sec")},
    {234, 0x4300, 10, 2, false, TEXT("sec")},
    {215, 0x5200, 10, 2, false, TEXT("%")},
    {217, 0x5200, 14, 2, false, TEXT("%")},
    {318, 0x4500, 1, 1, false, TEXT("")},
    {330, 0x4501, 15, 4, true, TEXT("sec")},
    {294, 0x4D01, 10, 2, false, TEXT("\u03A9")},
    {256, 0x4D01, 5, 3, false, TEXT("pic")},
    {304, 0x4D02, 18, 2, true, TEXT("dot")},
    {341, 0x4700, 18, 1, true, TEXT("")},
    {472, 0x4701, 6, 1, true, TEXT("")},
    {473, 0x4701, 7, 1, true, TEXT("")},
    {474, 0x4701, 8, 1, true, TEXT("")},
    {475, 0x4701, 9, 1, true, TEXT("")},
    {476, 0x4701, 10, 1, true, TEXT("")},
    {477, 0x4701, 11, 1, true, TEXT("")},
    // Black 2, H, O, P, I, S shifts: HRZ(Front), HRZ(Back), VTC(Front), VTC(Back).
    {485, 0x5003, 6, 1, true, TEXT("dot")},
    {486, 0x5003, 7, 1, true, TEXT("dot")},
    {487, 0x5003, 8, 1, true, TEXT("dot")},
    {488, 0x5003, 9, 1, true, TEXT("dot")},
    {489, 0x5003, 10, 1, true, TEXT("dot")},
    {490, 0x5003, 11, 1, true, TEXT("dot")},
    {479, 0x5003, 26, 1, true, TEXT("dot")},
    {480, 0x5003, 27, 1, true, TEXT("dot")},
    {481, 0x5003, 28, 1, true, TEXT("dot")},
    {482, 0x5003, 29, 1, true, TEXT("dot")},
    {483, 0x5003, 30, 1, true, TEXT("dot")},
    {484, 0x5003, 31, 1, true, TEXT("dot")},
    {497, 0x5004, 6, 1, true, TEXT("dot")},
    {498, 0x5004, 7, 1, true, TEXT("dot")},
    {499, 0x5004, 8, 1, true, TEXT("dot")},
    {500, 0x5004, 9, 1, true, TEXT("dot")},
    {501, 0x5004, 10, 1, true, TEXT("dot")},
    {502, 0x5004, 11, 1, true, TEXT("dot")},
    {491, 0x5004, 26, 1, true, TEXT("dot")},
    {492, 0x5004, 27, 1, true, TEXT("dot")},
    {493, 0x5004, 28, 1, true, TEXT("dot")},
    {494, 0x5004, 29, 1, true, TEXT("dot")},
    {495, 0x5004, 30, 1, true, TEXT("dot")},
    {496, 0x5004, 31, 1, true, TEXT("dot")},
    // Mirrored: shown from the first of their two locations.
    {333, 0x4700, 2, 1, true, TEXT("")},
    {335, 0x4700, 6, 1, true, TEXT("")},
    {337, 0x4700, 10, 1, true, TEXT("")},
    {339, 0x4700, 14, 1, true, TEXT("")},
    {371, 0x4700, 14, 1, true, TEXT("")},
    {270, 0x5000, 10, 1, true, TEXT("dot")},
    {272, 0x5000, 11, 1, true, TEXT("dot")},
    {274, 0x5000, 12, 1, true, TEXT("dot")},
    {276, 0x5000, 13, 1, true, TEXT("dot")},
    {343, 0x5000, 14, 1, true, TEXT("dot")},
    {345, 0x5000, 15, 1, true, TEXT("dot")},
    {347, 0x5000, 16, 1, true, TEXT("dot")},
    {349, 0x5000, 17, 1, true, TEXT("dot")},
    {278, 0x5001, 2, 1, true, TEXT("dot")},
    {280, 0x5001, 3, 1, true, TEXT("dot")},
    {282, 0x5001, 4, 1, true, TEXT("dot")},
    {284, 0x5001, 5, 1, true, TEXT("dot")},
    {286, 0x5001, 6, 1, true, TEXT("dot")},
    {288, 0x5001, 7, 1, true, TEXT("dot")},
    {290, 0x5001, 8, 1, true, TEXT("dot")},
    {292, 0x5001, 9, 1, true, TEXT("dot")},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run and needs no freeing.
std::span<const OptionItem> OptionItems() { return kOptionItems; }
// An entry covers width bytes from its offset: row 330 spans bytes 15 to 18 of group 0x4501, and
// bytes 2C 01 at 6 and 7 make row 232 read 300. A single byte FB means -5 when signed and 251 when
// not. Rows 339 and 371 name the same byte, so they share one value.
std::span<const NumberItem> NumberItems() { return kNumberItems; }
