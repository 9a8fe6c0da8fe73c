// Makes a plant's test records after years of testing in a records database, to try the
// records window with: make_plant_records CONNECTION [RUNS [ASSETS]] (default 300 runs over
// 12 assets), CONNECTION as --records takes it ("DSN=kelvatrix").
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/records_flow.h"
#include "plant_records.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_plant_records CONNECTION [RUNS [ASSETS]]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
  const int assets = argc > 3 ? std::max(1, std::atoi(argv[3])) : 12;
  try {
    kelvatrix::RecordStore store(kelvatrix::RecordsConnection(argv[1]));
    plant::Fill(store, runs, assets);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_plant_records: %s\n", error.what());
    return 1;
  }
  std::printf("%d runs over %d assets kept\n", runs, assets);
  return 0;
}
