// What the test process holds, to check that nothing is left behind.
#pragma once

namespace winplat::testing {

int OpenDescriptorCount();
int ThreadCount();

}  // namespace winplat::testing
