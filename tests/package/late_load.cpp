// Loads the libraries given after the program has started, as a host loads a plug-in, and answers 1 when one cannot be
// loaded: what the libraries keep per thread must fit in the room left to libraries loaded late.

#include <dlfcn.h>

#include <cstdio>

int main(int iNbArgs, char** iArgs) {
  for (int arg = 1; arg < iNbArgs; ++arg) {
    if (!dlopen(iArgs[arg], RTLD_NOW | RTLD_LOCAL)) {
      std::fprintf(stderr, "%s\n", dlerror());
      return 1;
    }
  }
  return 0;
}
