// Writes a generated AREAS.BBS of about the given size to standard output, for
// the benchmarks. Usage: make_areas BYTES

#include <cstdlib>
#include <iostream>

#include "bench/areas_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_areas BYTES\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  WriteAreasFile(std::cout, std::strtoull(argv[1], nullptr, 10));
  std::cout.flush();
  return std::cout ? 0 : 1;
}
