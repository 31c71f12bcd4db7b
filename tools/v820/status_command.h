// `v820 status --png DIR [--root DIR]`: the status monitor's window of a job as a sender of
// printer status reports outside the package feeds it. The package installed on a machine,
// printer "V820" on USB001 with a job in its queue, the user logged on (the monitor runs);
// then a ready, a warning and an error report on the status pipe, the window saved as
// DIR/status-<n>-<report>.png after each, and the box of Cancel Job without a chosen job.
#pragma once

int StatusCommand(int argc, char** argv);
