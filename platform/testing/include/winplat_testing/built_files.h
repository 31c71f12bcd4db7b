// The build's programs and modules that tests install or start. Every target of a build lands
// in one folder beside the test programs, so a test names a file by its name alone and finds
// it at run time: no compiled object of a test holds a folder of the build, and clones of the
// tree share the compiler cache's objects.
#pragma once

#include <string>

namespace winplat::testing {

// The file `name` in the folder of the running program.
std::string BuiltFile(const std::string& name);

}  // namespace winplat::testing
