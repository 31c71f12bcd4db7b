/*
 * Constant tables that tie a text id to the place of its value: a group code and an offset, or an
 * offset in the performance record. An option row also carries pairs of word and value, a number
 * row a width in bytes and a unit. Callers get both tables as read-only views. OptionTextsOf lists
 * separately the words offered for editing, so ids and spellings have to agree between the two.
 */
#include "item_value_tables.h"

#include <iterator>

namespace {

// Holds the same pairs as kOffOn in the opposite order. Row order here does not set the order of
// the choices: 185 uses this table, yet OptionTextsOf offers OFF before ON.
constexpr OptionText kOnOff[] = {{u"ON", 1}, {u"OFF", 0}};
constexpr OptionText kOffOn[] = {{u"OFF", 0}, {u"ON", 1}};
// From this table to kCardExit the values count up from 0 in row order, and OptionTextsOf offers
// the words in that order too.
constexpr OptionText kLanguage[] = {{u"Chinese", 0}, {u"Japanese", 1}, {u"English", 2}};
constexpr OptionText kBrightness[] = {{u"Dark", 0}, {u"Middle", 1}, {u"Light", 2}, {u"User", 3}};
constexpr OptionText kNoYes[] = {{u"No", 0}, {u"Yes", 1}};
constexpr OptionText kFrontBack[] = {{u"Front", 0}, {u"Back", 1}};
constexpr OptionText kThickness[] = {{u"THICK", 0}, {u"THIN", 1}};
constexpr OptionText kPrintMode[] = {{u"Performance", 0}, {u"Quality", 1}};
constexpr OptionText kCardType[] = {{u"PVC", 0},    {u"PET", 1},    {u"PET-G", 2},
                                    {u"Card 1", 3}, {u"Card 2", 4}, {u"Card 3", 5}};
// Shared by 236 and 238. OptionTextsOf leaves "Card Box" out for 238, but value 3 still has a word
// here.
constexpr OptionText kCardExit[] = {
    {u"Left", 0}, {u"Right", 1}, {u"Right Hrz", 2}, {u"Card Box", 3}};
// The choices for 240 are offered in another order, with Right(Auto) before Right(Manual). The
// second choice is therefore value 2, not 1, and a choice's position must not be taken for its
// value; the word has to be matched to its pair.
constexpr OptionText kFeedMode[] = {
    {u"Card cassette", 0}, {u"Right(Manual)", 1}, {u"Right(Auto)", 2}, {u"Left(Auto)", 3}};
// Offered as Auto, Back Up, Front Up, so here too the second choice stands for value 2.
constexpr OptionText kEjectFace[] = {{u"Auto", 0}, {u"Front Up", 1}, {u"Back Up", 2}};
constexpr OptionText kFilmType[] = {{u"Film", 0}, {u"Laser Coating Film", 1}};
// The two values are 0x80 and 0, so neither a row number nor a plain 0/1 flag can replace the
// lookup by pair.
constexpr OptionText kIpType[] = {{u"Static", 0x80}, {u"Dynamic", 0}};
constexpr OptionText kConnect[] = {{u"Connect", 1}, {u"Disconnect", 0}};
constexpr OptionText kBmpResolution[] = {{u"600x600", 0}, {u"300x600", 1}};

using enum ValueSource;

// Rows from a group give its code and an offset into its block; the PerformanceRecord rows have no
// group, so their code is 0 and only the offset counts. Those three ids (417, 419, 421) have no
// case in OptionTextsOf and so get no choices from it. A word changed here must be changed there
// as well, or one value would have two spellings.
constexpr OptionItem kOptionItems[] = {
    {185, Group, 0x5000, 1, kOnOff, u"OFF", u""},
    {408, Group, 0x5002, 29, kOnOff, u"OFF", u""},
    {539, Group, 0x4D05, 6, kOnOff, u"OFF", u""},
    {380, Group, 0x5002, 8, kOffOn, nullptr, u""},
    {385, Group, 0x5002, 23, kOffOn, nullptr, u""},
    {376, Group, 0x5002, 2, kLanguage, nullptr, u""},
    {383, Group, 0x5002, 14, kBrightness, nullptr, u""},
    {387, Group, 0x5002, 17, kNoYes, nullptr, u""},
    {391, Group, 0x5002, 11, kFrontBack, nullptr, u""},
    {403, Group, 0x5002, 26, kThickness, nullptr, u""},
    {412, Group, 0x5002, 31, kPrintMode, nullptr, u""},
    {230, Group, 0x4300, 2, kCardType, nullptr, u""},
    {236, Group, 0x4300, 14, kCardExit, nullptr, u""},
    {238, Group, 0x4300, 18, kCardExit, nullptr, u""},
    {240, Group, 0x4300, 22, kFeedMode, nullptr, u""},
    {244, Group, 0x4300, 26, kEjectFace, nullptr, u""},
    {213, Group, 0x5200, 6, kFilmType, nullptr, u""},
    {320, Group, 0x4500, 3, kIpType, u"Dynamic", u""},
    {429, Group, 0x4D04, 2, kConnect, u"Disconnect", u""},
    {431, Group, 0x4D04, 3, kConnect, u"Disconnect", u""},
    {433, Group, 0x4D04, 4, kConnect, u"Disconnect", u""},
    {435, Group, 0x4D04, 5, kConnect, u"Disconnect", u""},
    {417, PerformanceRecord, 0, 0, kNoYes, nullptr, u""},
    {419, PerformanceRecord, 0, 2, kBmpResolution, nullptr, u"DPI"},
    {421, PerformanceRecord, 0, 4, kNoYes, nullptr, u""},
};

// Ranged whole numbers, the extra-panel shifts, and the first location of the mirrored ones.
constexpr NumberItem kNumberItems[] = {
    {187, 0x5000, 3, 1, true, u"min"},
    {353, 0x5000, 6, 1, true, u"min"},
    {378, 0x5002, 5, 1, false, u""},
    {389, 0x5002, 20, 1, true, u""},
    {427, 0x4D04, 8, 2, false, u"min"},
    {232, 0x4300, 6, 2, false, u"sec"},
    {234, 0x4300, 10, 2, false, u"sec"},
    {215, 0x5200, 10, 2, false, u"%"},
    {217, 0x5200, 14, 2, false, u"%"},
    {318, 0x4500, 1, 1, false, u""},
    {330, 0x4501, 15, 4, true, u"sec"},
    {294, 0x4D01, 10, 2, false, u"\u03A9"},
    {256, 0x4D01, 5, 3, false, u"pic"},
    {304, 0x4D02, 18, 2, true, u"dot"},
    {341, 0x4700, 18, 1, true, u""},
    {472, 0x4701, 6, 1, true, u""},
    {473, 0x4701, 7, 1, true, u""},
    {474, 0x4701, 8, 1, true, u""},
    {475, 0x4701, 9, 1, true, u""},
    {476, 0x4701, 10, 1, true, u""},
    {477, 0x4701, 11, 1, true, u""},
    // Black 2, H, O, P, I, S shifts: HRZ(Front), HRZ(Back), VTC(Front), VTC(Back).
    {485, 0x5003, 6, 1, true, u"dot"},
    {486, 0x5003, 7, 1, true, u"dot"},
    {487, 0x5003, 8, 1, true, u"dot"},
    {488, 0x5003, 9, 1, true, u"dot"},
    {489, 0x5003, 10, 1, true, u"dot"},
    {490, 0x5003, 11, 1, true, u"dot"},
    {479, 0x5003, 26, 1, true, u"dot"},
    {480, 0x5003, 27, 1, true, u"dot"},
    {481, 0x5003, 28, 1, true, u"dot"},
    {482, 0x5003, 29, 1, true, u"dot"},
    {483, 0x5003, 30, 1, true, u"dot"},
    {484, 0x5003, 31, 1, true, u"dot"},
    {497, 0x5004, 6, 1, true, u"dot"},
    {498, 0x5004, 7, 1, true, u"dot"},
    {499, 0x5004, 8, 1, true, u"dot"},
    {500, 0x5004, 9, 1, true, u"dot"},
    {501, 0x5004, 10, 1, true, u"dot"},
    {502, 0x5004, 11, 1, true, u"dot"},
    {491, 0x5004, 26, 1, true, u"dot"},
    {492, 0x5004, 27, 1, true, u"dot"},
    {493, 0x5004, 28, 1, true, u"dot"},
    {494, 0x5004, 29, 1, true, u"dot"},
    {495, 0x5004, 30, 1, true, u"dot"},
    {496, 0x5004, 31, 1, true, u"dot"},
    // Mirrored: shown from the first of their two locations.
    {333, 0x4700, 2, 1, true, u""},
    {335, 0x4700, 6, 1, true, u""},
    {337, 0x4700, 10, 1, true, u""},
    {339, 0x4700, 14, 1, true, u""},
    {371, 0x4700, 14, 1, true, u""},
    {270, 0x5000, 10, 1, true, u"dot"},
    {272, 0x5000, 11, 1, true, u"dot"},
    {274, 0x5000, 12, 1, true, u"dot"},
    {276, 0x5000, 13, 1, true, u"dot"},
    {343, 0x5000, 14, 1, true, u"dot"},
    {345, 0x5000, 15, 1, true, u"dot"},
    {347, 0x5000, 16, 1, true, u"dot"},
    {349, 0x5000, 17, 1, true, u"dot"},
    {278, 0x5001, 2, 1, true, u"dot"},
    {280, 0x5001, 3, 1, true, u"dot"},
    {282, 0x5001, 4, 1, true, u"dot"},
    {284, 0x5001, 5, 1, true, u"dot"},
    {286, 0x5001, 6, 1, true, u"dot"},
    {288, 0x5001, 7, 1, true, u"dot"},
    {290, 0x5001, 8, 1, true, u"dot"},
    {292, 0x5001, 9, 1, true, u"dot"},
};

}  // namespace

// The view refers to an array that lives as long as the program and takes its length from it, so a
// new row needs no count changed.
std::span<const OptionItem> OptionItems() { return kOptionItems; }
// Rows are not sorted by id (427 is followed by 232), so a search cannot rely on order. Places are
// not unique either: 339 and 371 both name offset 14 of group 0x4700. The width counts bytes: 256
// starts at offset 5 with width 3 and so covers bytes 5, 6 and 7, the ones OptionTextsOf joins for
// the same id.
std::span<const NumberItem> NumberItems() { return kNumberItems; }
