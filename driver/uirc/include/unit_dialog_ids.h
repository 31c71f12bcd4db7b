// Control ids of the unit dialog (card_dialogs.rc), for its script, its code and its tests.
#pragma once

#define IDC_UNIT_GROUP 1471
#define IDC_UNIT_INCH 1139
#define IDC_UNIT_MM 1142
#define IDC_UNIT_PIXEL 1144
