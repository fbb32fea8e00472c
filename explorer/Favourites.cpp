/*
 * Reads and extends the favourite databank paths kept as a numbered serial list in the favourites
 * databank, adding a path only when the list lacks it.
 */
#include "explorer/Favourites.h"

#include "databank/Data.h"

namespace explorer {

namespace {

constexpr char kPrefix[] = "Favourite";

}  // namespace

std::vector<std::string> Favourites() {
  std::vector<std::string> paths;
  long next = Data::NextSerial(kFavouritesDatabank, kPrefix);
  // Numbers run from 1 up to, not including, NextSerial, each read as "Favourite" plus its number.
  for (long number = 1; number < next; ++number)
    paths.push_back(Data::Query(kFavouritesDatabank, kPrefix + std::to_string(number)));
  return paths;
}

bool AddFavourite(const std::string& path) {
  // An empty FindSerial result means the path is not listed yet.
  if (!Data::FindSerial(kFavouritesDatabank, kPrefix, path).empty()) return false;
  Data::AppendSerial(kFavouritesDatabank, kPrefix, path);
  return true;
}

}  // namespace explorer
