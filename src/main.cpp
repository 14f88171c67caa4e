// Placeholder entry point until the start-up sequence lands.
#include <cstdio>

int main() {
  std::puts("TRIVORAM " TRIVORAM_VERSION);
  return 0;
}
