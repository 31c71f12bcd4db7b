// What the test process holds, to check that nothing is left behind.
#pragma once

namespace winplat::testing {

int OpenDescriptorCount();

// The process gives up the privilege of raw sockets for the rest of its life (for a death
// test's child); a process without it stays as it is.
void DropRawSockets();
int ThreadCount();

}  // namespace winplat::testing
