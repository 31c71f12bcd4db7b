// v820: the command that installs the package on a simulated machine, prints and inspects.
#include <cstdio>
#include <cstring>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: v820 demo\n");
  return 2;
}

int Demo() {
  std::printf("v820: the package is built; printing a card is not there yet.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "demo") == 0) return Demo();
  return Usage();
}
