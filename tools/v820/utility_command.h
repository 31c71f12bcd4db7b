// `v820 utility [--ribbon N] [--out DIR] [--root DIR] [--address A.B.C.D]`: starts the printer
// utility for a simulated V820 on USB on a fresh machine, selects every main item and saves
// the dialog of each as PNG.
#pragma once

int UtilityCommand(int argc, char** argv);
