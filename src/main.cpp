// Process entry: placeholder until the plug-in shell lands.
#include <cstdio>

int main() {
  std::fputs("auto-scaling: not built yet\n", stderr);
  return 1;
}
