/*
 * Holds the English display texts under their numeric ids and serves them to callers that know
 * only an id. The texts sit in a constant array, and a compile-time check proves that no id in it
 * occurs twice. Build copies the array into the member map texts_, and from then on lookups read
 * the map alone. Find is the strict lookup, giving a pointer or null, while Text wraps it for
 * wider ids and always gives a string. Build has to run before the first lookup that should
 * succeed, because no other method here adds to the map.
 */
#include "item_texts.h"

#include <iterator>
#include <wide_string.h>

namespace {

// One row of the constant table. It has just a number and a pointer, with no constructor, so that
// the whole array can be a compile-time constant and IdsUnique can read it while compiling. A
// WideString member here would tie the table to what that class allows in constant expressions.
// The order of the two fields matters, since the rows are written as bare brace lists: the id
// comes first, then the text. The order of the rows themselves has no effect on lookups, because
// every lookup goes by id through the map that Build fills.
struct ItemTextEntry {
  // The key of the lookup, and the value other code uses to name a text, so changing an id in the
  // table silently breaks its users. ShowCardTypeConfig, for example, expects 247 to be the card
  // type row. Ids need not be consecutive: 264, 364 and 471 have no entry. The status codes are
  // written as unsigned hex and cast to the signed type. Those listed are below 0x80000000 and so
  // stay positive: 0x45008006 becomes 1157660678.
  int32_t id;
  // Points to a string literal, which lives as long as the program, so nothing has to free it and
  // Build can read it at any time. It must not be null, because Build makes a string from it. Some
  // texts carry placeholders, "%d" in 130, 444 and 445, and "%s" in 250 and 252, which the caller
  // has to fill in. Others, such as 215, contain a plain percent sign, so a text is not a printf
  // format in general. A few contain characters outside ASCII, such as the plus-minus sign in 334.
  const WCHAR* text;
};

// Names and words, introductions, then the status-code texts (the ids are StatusCode values).
constexpr ItemTextEntry kItemTexts[] = {
    {104, TEXT("Printer Info")},
    {105, TEXT("Print Count")},
    {106, TEXT("Total Count")},
    {107, TEXT("Main Version")},
    {108, TEXT("Sub Version")},
    {109, TEXT("Printer S/N")},
    {110, TEXT("FPGA Version")},
    {111, TEXT("Chassis Temperature")},
    {112, TEXT("Head Temperature")},
    {113, TEXT("Heater roller Temperature")},
    {114, TEXT("Main Status")},
    {115, TEXT("Error Status")},
    {116, TEXT("Warning Status")},
    {117, TEXT("Total amount of cards had printed of the print head.")},
    {118, TEXT("Total amount of cards had printed of the printer.")},
    {119, TEXT("The printer's main-firmware version.")},
    {120, TEXT("The printer's sub-firmware version.")},
    {121, TEXT("The printer's serial number.")},
    {122, TEXT("The printer's FPGA version.")},
    {123, TEXT("Current temperature of the chassis.")},
    {124, TEXT("Current temperature of the print head.")},
    {125, TEXT("Current temperature of the heater roller.")},
    {126, TEXT("The printer's main status.")},
    {127, TEXT("The printer's error information.")},
    {128, TEXT("The printer's warning information.")},
    {129, TEXT("Option")},
    {130, TEXT("Option%d")},
    {131, TEXT("Ribbon Remainder")},
    {132, TEXT("Film Remainder")},
    {133, TEXT("Connect")},
    {134, TEXT("Disconnect")},
    {135, TEXT("The connect status of the option.")},
    {136, TEXT("The percentage of ribbon remainder.")},
    {137, TEXT("The percentage of film remainder.")},
    {138, TEXT("Printer Setup")},
    {185, TEXT("Buzzer")},
    {186, TEXT("If the Buzzer's status is \"ON\". Buzzer will beep when printer occur error or "
               "warning. Otherwise, the buzzer will keep quiet always.")},
    {187, TEXT("Delay Power Down")},
    {188, TEXT("If the value is set 0. The function is set to OFF. If the value is set to X, and "
               "the printer always run in Sleep Mode. The printer will power down after X minutes. "
               "The X value is in the range of 5 to 120.")},
    {190, TEXT("ON")},
    {191, TEXT("OFF")},
    {202, TEXT("2ndPrinting Offset")},
    {203, TEXT("The offset of the begining position when transfer print to card.")},
    {210, TEXT("Ribbon / Film Setup")},
    {211, TEXT("Ribbon Type")},
    {212, TEXT("Current ribbon type used.")},
    {213, TEXT("Film Type")},
    {214, TEXT("Current film type used.")},
    {215, TEXT("Ribn near end(%)")},
    {216, TEXT("Set the percentage of ribbon remainder for warning.")},
    {217, TEXT("Film near end(%)")},
    {218, TEXT("Set the percentage of film remainder for warning.")},
    {229, TEXT("Card Setup")},
    {230, TEXT("Card Type")},
    {231, TEXT("Set the card type will be used. The printer will use a set of heater config "
               "correspond with the card type for printing.")},
    {232, TEXT("Decurl Time(Front)")},
    {233, TEXT("Set the front side's decurl time.")},
    {234, TEXT("Decurl Time(Back)")},
    {235, TEXT("Set the back side's decurl time.")},
    {236, TEXT("Std Card Exit")},
    {237, TEXT("Set the location of card ejected in standard case.")},
    {238, TEXT("Error Card Exit")},
    {239, TEXT("Set the location of card ejected in error case.")},
    {240, TEXT("Card Feed Mode")},
    {241, TEXT("Set the printer's feed cards method (Card cassette : Cards be feed from the card "
               "cassette. The printer will take cards from the card cassette automatically. "
               "Right(Auto) : Cards be feed from the right slot. The printer will take cards from "
               "the right slot automatically. Right(Manual) : Cards be feed from right slot. The "
               "printer will take cards from the right side slot after press the printer's "
               "set-key. Left(Auto):Cards be feed from the left slot. The printer will take cards "
               "from the left slot automatically. ).")},
    {242, TEXT("Card cassette")},
    {243, TEXT("Right(Auto)")},
    {244, TEXT("Eject Face")},
    {245, TEXT("set which side of cards will face up in cards ejecting.")},
    {246, TEXT("Card Type Config")},
    {247, TEXT("Card Type")},
    {248, TEXT("The heater config correspond with the card type.")},
    {249, TEXT("Heater Speed")},
    {250, TEXT("The heater's rolling speed in 2nd transfer printing of card type \"%s\".")},
    {251, TEXT("Heater Temperature Offset")},
    {252, TEXT("Set the heater's temperature of card type \"%s\"(152 ~ 212).")},
    {253, TEXT("Maintenance")},
    {254, TEXT("Error Rate Card Printed Count")},
    {255, TEXT("Total amount of cards had printed within a statistical cycle of error rate by the "
               "printer.")},
    {256, TEXT("Card Count")},
    {257, TEXT("Amount of cards had set from the last reset time.")},
    {258, TEXT("Item")},
    {259, TEXT("Status")},
    {260, TEXT("Attribute")},
    {261, TEXT("R&W")},
    {262, TEXT("R")},
    {263, TEXT("No Printer")},
    {265, TEXT("Units")},
    {266, TEXT("No Warning")},
    {267,
     TEXT("The connection is interrupted. Check the cable and printer, then try again later. ")},
    {268, TEXT("Print Head S/N")},
    {269, TEXT("Series number of the printer's print head.")},
    {270, TEXT("Yellow Shift HRZ(Front)")},
    {271, TEXT("Adjust the offset of the front side's yellow color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {272, TEXT("Magenta Shift HRZ(Front)")},
    {273, TEXT("Adjust the offset of the front side's Magenta color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {274, TEXT("Cyan Shift HRZ(Front)")},
    {275, TEXT("Adjust the offset of the front side's cyan color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {276, TEXT("Black Shift HRZ(Front)")},
    {277, TEXT("Adjust the offset of the front side's black color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {278, TEXT("Yellow Shift VTC(Front)")},
    {279,
     TEXT("Adjust the offset of the front side's yellow color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {280, TEXT("Magenta Shift VTC(Front)")},
    {281,
     TEXT("Adjust the offset of the front side's Magenta color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {282, TEXT("Cyan Shift VTC(Front)")},
    {283,
     TEXT("Adjust the offset of the front side's cyan color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {284, TEXT("Black Shift VTC(Front)")},
    {285,
     TEXT("Adjust the offset of the front side's black color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {286, TEXT("Yellow Shift VTC(Back)")},
    {287,
     TEXT("Adjust the offset of the back side's yellow color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {288, TEXT("Magenta Shift VTC(Back)")},
    {289,
     TEXT("Adjust the offset of the back side's Magenta color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {290, TEXT("Cyan Shift VTC(Back)")},
    {291,
     TEXT("Adjust the offset of the back side's cyan color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {292, TEXT("Black Shift VTC(Back)")},
    {293,
     TEXT("Adjust the offset of the back side's black color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {294, TEXT("Average Resistance")},
    {295, TEXT("Set the print head's average resistance value.")},
    {296, TEXT("Card HRZ Print Pos")},
    {297, TEXT("Adjust the offset of the card's transfer print position. The direction of "
               "adjustment is parallel to the card's moving direction.(-5(±0.05) ~ 5(±0.05)The "
               "value printer saved may have an error range of 0.05mm.)")},
    {298, TEXT("Film HRZ Print Pos")},
    {299, TEXT("Adjust the offset of the film's 1st transfer print position. The direction of "
               "adjustment is parallel to the card's moving direction.(-5 ~ 5)")},
    {300, TEXT("Film HRZ Pos Set")},
    {301, TEXT("Adjust the offset of the film's 2nd transfer print position. The direction of "
               "adjustment is parallel to the card's moving direction.(-5 ~ 5)")},
    {302, TEXT("1st Ribbon Print Position Offset")},
    {303, TEXT("Adjust the offset of the ribbon's transfer print position. The direction of "
               "adjustment is parallel to the card's moving direction.")},
    {304, TEXT("Film VTC Print Pos")},
    {305, TEXT("Adjust the offset of the film's 1st transfer print position. The direction of "
               "adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {306, TEXT("2nd Print Speed Ratio Offset")},
    {307, TEXT("Adjust the offset value of the 2nd print speed ratio.")},
    {308, TEXT("Preheat Start Temperature")},
    {309, TEXT("Set the preheat start temperature of the print head.")},
    {310, TEXT("Preheat Stop Temperature")},
    {311, TEXT("Set the preheat stop temperature of the print head.")},
    {312, TEXT("Print Head Fan Start Temperature")},
    {313, TEXT("Set the print head fan start temperature of the print head.")},
    {314, TEXT("Print Head Fan Stop Temperature")},
    {315, TEXT("Set the print head fan stop temperature of the print head.")},
    {316, TEXT("Preheat Data")},
    {317, TEXT("The data used in preheat.")},
    {318, TEXT("Printer ID")},
    {319, TEXT("The ID be used to identify the printer current used.")},
    {320, TEXT("IP Type")},
    {321, TEXT("Printer's ethernet IP type.")},
    {322, TEXT("IP Address")},
    {323, TEXT("Printer's IP address.")},
    {324, TEXT("Default Gateway")},
    {325, TEXT("Printer's default gateway IP address.")},
    {326, TEXT("Subnet Mask")},
    {327, TEXT("Printer's subnet mask.")},
    {328, TEXT("MAC Address")},
    {329, TEXT("Printer's MAC Address.")},
    {330, TEXT("Timeouts")},
    {331, TEXT("Printer's max wait time in one communication cycle(0 ~ 240).")},
    {332, TEXT("Interface Setup")},
    {333, TEXT("Yellow Balance")},
    {334, TEXT("Set Yellow color's balance setting(±64).")},
    {335, TEXT("Magenta Balance")},
    {336, TEXT("Set Magenta color's balance setting(±64).")},
    {337, TEXT("Cyan Balance")},
    {338, TEXT("Set Cyan color's balance setting(±64).")},
    {339, TEXT("Black Balance Setting")},
    {340, TEXT("Set Black color's balance setting(±64).")},
    {341, TEXT("Density Adj(YMC)")},
    {342, TEXT("Adjust printer's YMC color's density(±64).")},
    {343, TEXT("Yellow Shift HRZ(Back)")},
    {344, TEXT("Adjust the offset of the back side's yellow color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {345, TEXT("Magenta Shift HRZ(Back)")},
    {346, TEXT("Adjust the offset of the back side's Magenta color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {347, TEXT("Cyan Shift HRZ(Back)")},
    {348, TEXT("Adjust the offset of the back side's cyan color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {349, TEXT("Black Shift HRZ(Back)")},
    {350, TEXT("Adjust the offset of the back side's black color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {351, TEXT("SPI Error Code")},
    {352, TEXT("SPI Error Code。")},
    {353, TEXT("Sleep Mode")},
    {354, TEXT("If the value is set 0. The function is set to OFF. If the value is set to X, and "
               "the printer always run in Ready to print status. The printer will power down after "
               "X minutes. The X value is in the range of 5 to 120.")},
    {355, TEXT("Auto")},
    {356, TEXT("3 In 1 Card Reader")},
    {357, TEXT("The connection status of 3 In 1 Card Reader.")},
    {358, TEXT("Contact-IC Card Reader")},
    {359, TEXT("The connection status of Contact-IC Card Reader.")},
    {360, TEXT("Contactless-IC Card Reader")},
    {361, TEXT("The connection status of Contactless-IC Card Reader.")},
    {362, TEXT("External Box")},
    {363, TEXT("The connection status of External Box.")},
    {365, TEXT("Head Info")},
    {366, TEXT("Version Info")},
    {367, TEXT("Image Setting")},
    {368, TEXT("Print Pos Set")},
    {369, TEXT("Density Setup")},
    {370, TEXT("Main Boot")},
    {371, TEXT("Density Adj(K)")},
    {372, TEXT("Adjust printer's K color's density(±32).")},
    {373, TEXT("Main Boot Version")},
    {374, TEXT("Sub Boot2")},
    {375, TEXT("Sub Boot2 Version")},
    {376, TEXT("Language")},
    {377, TEXT("Set the display language of printer's LCD.")},
    {378, TEXT("LCD Contrast")},
    {379, TEXT("Set the display contrast of priner's LCD.")},
    {380, TEXT("LCD Light")},
    {381, TEXT("Set the LCD Light \"On\" or \"Off\".")},
    {382, TEXT("Set the side of the card's magnetic or IC locate. It works when Magnetic Encoder "
               "is connect.")},
    {383, TEXT("Color Brightness")},
    {384, TEXT("Set the brightness of the print result.")},
    {385, TEXT("USB ID")},
    {386, TEXT("Set the USB ID \"On\" or \"Off\".")},
    {387, TEXT("Parallel Print")},
    {388, TEXT("\"Yes\": The printer will begin the next page printed after the printing page is "
               "end of transfer print. \"No\": The printer will begin the next page printed after "
               "the printing card ejected.")},
    {389, TEXT("Card Rotate Pos.")},
    {390, TEXT("Adjust the angle of the card when flip to horizontal(-10~10).")},
    {391, TEXT("Magnetic/IC Pos.")},
    {392, TEXT("Chinese")},
    {393, TEXT("Japanese")},
    {394, TEXT("English")},
    {395, TEXT("Front")},
    {396, TEXT("Back")},
    {397, TEXT("Light")},
    {398, TEXT("Dark")},
    {399, TEXT("User")},
    {400, TEXT("Yes")},
    {401, TEXT("No")},
    {402, TEXT("System Setup")},
    {403, TEXT("Card Thickness")},
    {404, TEXT("THICK")},
    {405, TEXT("THIN")},
    {406, TEXT("Set the printer's print settings. According to the different thickness of the "
               "card, the printer use different print settings.")},
    {407, TEXT("Middle")},
    {408, TEXT("Feeder Check")},
    {409, TEXT("Set the printer's Feeder Check capability \"On\" or \"Off\".")},
    {410, TEXT("Sub Boot1")},
    {411, TEXT("Sub Boot1 Version")},
    {412, TEXT("Print Mode")},
    {413, TEXT("Set the printer's Print Mode. Option : \"Performance\" Print speed is high "
               "priority; \"Quality\" K Panel print have high quality.")},
    {414, TEXT("Performance")},
    {415, TEXT("Quality")},
    {416, TEXT("Dev Performance")},
    {417, TEXT("Duplex Print")},
    {418, TEXT("Perform the Duplex Print capability of the printer.")},
    {419, TEXT("Bmp Resolution")},
    {420, TEXT("Perform the bitmap print resolution of the printer.")},
    {421, TEXT("High Speed")},
    {422, TEXT("Perform the high speed capability of the printer.")},
    {423, TEXT("Model ID")},
    {424, TEXT("Display current printer's Model ID.")},
    {425, TEXT("Dev Config ID")},
    {426, TEXT("Display the printer's Device Config ID.")},
    {427, TEXT("First Transfer Wait")},
    {428, TEXT("When the heating platen reaches the transferable printing temperature for the "
               "first time, the printer will implement the transfer process after the setting time "
               "(0 ~ 60 min) . (Wait time, start the timer after the heating platen reaches the "
               "target temperature, whether the printer prints or not.)")},
    {429, TEXT("3 In 1 Card Reader")},
    {430, TEXT("The connection status of 3 In 1 Card Reader.")},
    {431, TEXT("Contact-IC Card Reader")},
    {432, TEXT("The connection status of Contact-IC Card Reader.")},
    {433, TEXT("Contactless-IC Card Reader")},
    {434, TEXT("The connection status of Contactless-IC Card Reader.")},
    {435, TEXT("External Box")},
    {436, TEXT("The connection status of External Box.")},
    {437, TEXT("Clean Count")},
    {438, TEXT("Print Count")},
    {439, TEXT("Clean Record")},
    {440, TEXT("Record the total runs of cleaning action.")},
    {441, TEXT("Record the print count since last cleaning action ran.")},
    {442, TEXT("Clean Info")},
    {443, TEXT("Clean Record")},
    {444, TEXT("No.%d's Print Counts")},
    {445, TEXT("Display the total print counts of the No.%d record.")},
    {446, TEXT("Clean Period")},
    {447, TEXT("Clean Counts")},
    {448, TEXT("Display the total clean counts of the printer.")},
    {449, TEXT("Maximum Print Counts")},
    {450, TEXT("Display the maximum print counts between every two consecutive cleaning cycles.")},
    {451, TEXT("Yellow Balance")},
    {452, TEXT("Magenta Balance")},
    {453, TEXT("Cyan Balance")},
    {454, TEXT("Black Balance Setting")},
    {455, TEXT("Yellow Shift HRZ(Back)")},
    {456, TEXT("Magenta Shift HRZ(Back)")},
    {457, TEXT("Cyan Shift HRZ(Back)")},
    {458, TEXT("Black Shift HRZ(Back)")},
    {459, TEXT("Cyan Shift HRZ(Front)")},
    {460, TEXT("Black Shift HRZ(Front)")},
    {461, TEXT("Magenta Shift HRZ(Front)")},
    {462, TEXT("Yellow Shift HRZ(Front)")},
    {463, TEXT("Cyan Shift VTC(Back)")},
    {464, TEXT("Black Shift VTC(Back)")},
    {465, TEXT("Magenta Shift VTC(Back)")},
    {466, TEXT("Yellow Shift VTC(Back)")},
    {467, TEXT("Cyan Shift VTC(Front)")},
    {468, TEXT("Black Shift VTC(Front)")},
    {469, TEXT("Magenta Shift VTC(Front)")},
    {470, TEXT("Yellow Shift VTC(Front)")},
    {472, TEXT("Black 2 Balance Setting")},
    {473, TEXT("H Balance Setting")},
    {474, TEXT("O Balance Setting")},
    {475, TEXT("P Balance Setting")},
    {476, TEXT("I Balance Setting")},
    {477, TEXT("S Balance Setting")},
    {478, TEXT("Card Box")},
    {479, TEXT("Black2 Shift HRZ(Back)")},
    {480, TEXT("H Shift HRZ(Back)")},
    {481, TEXT("O Shift HRZ(Back)")},
    {482, TEXT("P Shift HRZ(Back)")},
    {483, TEXT("I Shift HRZ(Back)")},
    {484, TEXT("S Shift HRZ(Back)")},
    {485, TEXT("Black2 Shift HRZ(Front)")},
    {486, TEXT("H Shift HRZ(Front)")},
    {487, TEXT("O Shift HRZ(Front)")},
    {488, TEXT("P Shift HRZ(Front)")},
    {489, TEXT("I Shift HRZ(Front)")},
    {490, TEXT("S Shift HRZ(Front)")},
    {491, TEXT("Black 2 Shift VTC(Back)")},
    {492, TEXT("H Shift VTC(Back)")},
    {493, TEXT("O Shift VTC(Back)")},
    {494, TEXT("P Shift VTC(Back)")},
    {495, TEXT("I Shift VTC(Back)")},
    {496, TEXT("S Shift VTC(Back)")},
    {497, TEXT("Black2 Shift VTC(Front)")},
    {498, TEXT("H Shift VTC(Front)")},
    {499, TEXT("O Shift VTC(Front)")},
    {500, TEXT("P Shift VTC(Front)")},
    {501, TEXT("I Shift VTC(Front)")},
    {502, TEXT("S Shift VTC(Front)")},
    {503, TEXT("Set Black 2 color's balance setting(±64).")},
    {504, TEXT("Set H Layer's balance setting(±64).")},
    {505, TEXT("Set O Layer's balance setting(±64).")},
    {506, TEXT("Set P Layer's balance setting(±64).")},
    {507, TEXT("Set I Layer's balance setting(±64).")},
    {508, TEXT("Set S Layer's balance setting(±64).")},
    {509, TEXT("Adjust the offset of the back side's black2 color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {510, TEXT("Adjust the offset of the back side's H Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {511, TEXT("Adjust the offset of the back side's O Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {512, TEXT("Adjust the offset of the back side's P Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {513, TEXT("Adjust the offset of the back side's I Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {514, TEXT("Adjust the offset of the back side's S Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {515, TEXT("Adjust the offset of the front side's black2 color's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {516, TEXT("Adjust the offset of the front side's H Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {517, TEXT("Adjust the offset of the front side's O Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {518, TEXT("Adjust the offset of the front side's P Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {519, TEXT("Adjust the offset of the front side's I Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {520, TEXT("Adjust the offset of the front side's S Layer's transfer print position. The "
               "direction of adjustment is parallel to the card's moving direction.(-127 ~ 127)")},
    {521,
     TEXT("Adjust the offset of the back side's black 2 color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {522,
     TEXT("Adjust the offset of the back side's H Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {523,
     TEXT("Adjust the offset of the back side's O Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {524,
     TEXT("Adjust the offset of the back side's P Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {525,
     TEXT("Adjust the offset of the back side's I Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {526,
     TEXT("Adjust the offset of the back side's S Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {527,
     TEXT("Adjust the offset of the front side's black2 color's transfer print position. The "
          "direction of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {528,
     TEXT("Adjust the offset of the front side's H Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {529,
     TEXT("Adjust the offset of the front side's O Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {530,
     TEXT("Adjust the offset of the front side's P Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {531,
     TEXT("Adjust the offset of the front side's I Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {532,
     TEXT("Adjust the offset of the front side's S Layer's transfer print position. The direction "
          "of adjustment is perpendicular to the card's moving direction.(-10 ~ 10)")},
    {533, TEXT("Front Side Print Pos Set")},
    {534, TEXT("Back Side Print Pos Set")},
    {535, TEXT("Laminator(left)")},
    {536, TEXT("The connection status of Laminator(left).")},
    {537, TEXT("Laminator(right)")},
    {538, TEXT("The connection status of Laminator(right).")},
    {539, TEXT("Out Card Nipped")},
    {540, TEXT("Out Card Nipped Setting.")},
    {static_cast<int32_t>(0x00450002u), TEXT("No support printer present.")},
    {static_cast<int32_t>(0x00570003u), TEXT("The printer's interface is busy.")},
    {static_cast<int32_t>(0x45008006u), TEXT("No Contact-IC Card present.")},
    {static_cast<int32_t>(0x45008007u), TEXT("No Contactless-IC Card present.")},
    {static_cast<int32_t>(0x45008008u), TEXT("Fan failure")},
    {static_cast<int32_t>(0x45008009u), TEXT("External Box failure")},
    {static_cast<int32_t>(0x4500800Au), TEXT("FPGA failure")},
    {static_cast<int32_t>(0x4500800Bu), TEXT("Sub CPU failure")},
    {static_cast<int32_t>(0x4500A001u), TEXT("RFID module failure")},
};

// Each id once: the table keeps the first of two texts of one id.
constexpr bool IdsUnique() {
  // Compares each pair of entries exactly once. The inner index starts one past the outer one, so
  // an entry is never compared with itself, which would report a duplicate at once. With three
  // entries the pairs are 0 and 1, 0 and 2, then 1 and 2; for the last entry the inner loop has
  // nothing left to do. Only ids are compared, so two ids may share one text, as 230 and 247 do
  // with "Card Type". The loops need no sorted table, so new rows can go wherever they read best.
  for (std::size_t i = 0; i < std::size(kItemTexts); ++i)
    for (std::size_t j = i + 1; j < std::size(kItemTexts); ++j)
      if (kItemTexts[i].id == kItemTexts[j].id) return false;
  // Reached only when the loops have gone through all pairs without a match, since the first equal
  // pair already returns false. The result is a plain yes or no and does not say which id is
  // repeated. After a failed build the culprit has to be looked for among the rows just added or
  // renumbered. A status code clashes with a small id only if both have the same value after the
  // cast to the signed type, as that is the form compared here.
  return true;
}
// Runs the check during compilation, so a repeated id stops the build and costs nothing at run
// time. Without it, a second row with a used id would compile, and its text would then never be
// shown. The work grows with the square of the table: 400 rows mean 79,800 comparisons. Compilers
// limit how many steps a constant expression may take, so a table many times longer might need a
// higher limit or a cheaper check, for instance one that relies on sorted ids.
static_assert(IdsUnique());

}  // namespace

// Fills the map from the constant table and can be called again, with the same result each time.
// It changes the map in place, so it must not run while another thread is in Find or Text. A
// pointer obtained from Find before the call must not be used after it, because the string it
// points to has been destroyed. Strings returned by Text are the caller's own copies and stay
// valid. The function reports nothing back; a failed allocation would show up as an exception from
// the containers.
void ItemTextTable::Build() {
  // Empties the map first, because emplace does not overwrite: an entry left from an earlier call
  // would keep its old text. Clearing makes the outcome depend on the table alone and not on what
  // the map held before. It also means that for a short time, until the loop below has finished,
  // lookups of perfectly good ids would fail, which is one more reason to build the table before
  // anything reads it.
  texts_.clear();
  // Makes a WideString out of each literal, so the map owns its texts and Find can hand out a
  // pointer to a full string object instead of a bare character pointer. Doing this once here
  // spares a conversion at each lookup. The return value of emplace, which tells whether the entry
  // went in, can be ignored: the map was just cleared and the static_assert has ruled out repeated
  // ids, so no insertion meets an existing key.
  for (const ItemTextEntry& entry : kItemTexts) texts_.emplace(entry.id, entry.text);
}

// Looks up an id and gives a pointer into the map, or null if there is no such entry. Callers use
// this form when they must tell a missing text apart or want to avoid a copy. The string still
// belongs to the table: the caller must not delete it and may keep the pointer only as long as the
// table lives and is not built again. An id of 104 leads to "Printer Info", while 264 gives null
// because the table has no row for it.
const WideString* ItemTextTable::Find(int32_t id) const {
  // Uses find and not the subscript operator, which would add an empty text for each unknown id
  // and cannot be called on a map in a const method anyway. A lookup therefore leaves the map as
  // it was, so several threads can look up texts at the same time as long as none of them is
  // building the table.
  auto found = texts_.find(id);
  // The end position stands for "not found" and refers to no element, so it has to be tested
  // before the entry is read. On a hit the address of the stored string is returned, not that of a
  // temporary, which is why the pointer is still good after this function has ended.
  return found == texts_.end() ? nullptr : &found->second;
}

// The forgiving lookup for display code: it takes a 64-bit id, as item rows and status values may
// be wider than the keys, and never returns null. Since no text in the table is empty, an empty
// result means that the id has no text. ShowItemRows relies on this and stores the result directly
// as the name of a row, so an unknown id gives a blank name, not an error. Placeholders such as
// "%d" come back unfilled, and FillCleanRecordEntries replaces them itself.
WideString ItemTextTable::Text(int64_t id) const {
  // Rejects ids that do not fit the 32-bit key before the cast below can cut them down to a wrong
  // one. For example, 4294967400 is 2 to the power of 32 plus 104; without this test its low 32
  // bits would select entry 104, and "Printer Info" would appear for an id that does not exist.
  // Both limits themselves are allowed through. A code with its top bit set that arrives as a
  // positive number, such as 0x80000001, is above INT32_MAX and so also gives an empty text.
  if (id < INT32_MIN || id > INT32_MAX) return {};
  // The cast keeps the value, because the range has been checked just above. Negative ids that fit
  // in 32 bits also get this far; they find nothing, as the table has only positive keys, and so
  // take the same path as any other unknown id.
  const WideString* text = Find(static_cast<int32_t>(id));
  // Returns a copy, so the caller can change the text, for example to fill in a placeholder,
  // without altering the table, and can keep it after a new Build. The null test turns a miss from
  // Find into an empty string; dereferencing without it would crash on the first id that has no
  // text.
  return text ? *text : WideString();
}
