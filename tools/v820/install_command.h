// `v820 install --root DIR`: installs the package on the machine in DIR (made when missing,
// kept after the command) and runs the UI plug-in's install event.
#pragma once

int InstallCommand(int argc, char** argv);
