// `v820 sheet [--device] --png DIR [--root DIR] [--address A.B.C.D]`: shows the printer's
// document sheet (or its device sheet) through the printer core's UI side and saves each page
// as a PNG picture.
#pragma once

int SheetCommand(int argc, char** argv);
