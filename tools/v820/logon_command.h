// `v820 logon [--root DIR]`: logs the machine's user on, starting the programs of the Run key.
#pragma once

int LogonCommand(int argc, char** argv);
