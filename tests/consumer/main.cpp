// Sets, queries and lists a databank through the installed public headers
// only, in a drive folder of its own; exits 1 on the first wrong result.
#include <nuvik/databank/Data.h>
#include <nuvik/nuvik.h>
#include <stdlib.h>

// The library's headers stand below nuvik/ alone: no folder of generic
// names is on the include path.
#if __has_include(<platform/Error.h>) || __has_include(<databank/Data.h>) || __has_include(<logs/Logs.h>)
#error "a folder of the library's headers other than nuvik/ is on the include path"
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

template <typename T>
void Expect(const std::string& what, const T& actual, const T& expected) {
  if (actual == expected) return;
  std::cerr << "consumer: " << what << ": wrong result\n";
  ++failures;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void UseTheDatabank(const std::filesystem::path& root) {
  const std::string bank = "C:\\Data\\settings";
  std::string red = "red";
  Data::Set(bank, "Colour", red);
  std::string size = "12";
  Data::Set(bank, "Size", size);
  Expect("query, key in other letter case", Data::Query(bank, "colour"), std::string("red"));
  Expect("query of an absent key", Data::Query(bank, "Shape"), std::string());

  // A shorter value is written in place, padded with blanks to the old
  // length, which SetReturningPadded answers; a query gives the value
  // without the blanks.
  Expect("padded value", Data::SetReturningPadded(bank, "Colour", "re"), std::string("re "));
  Expect("file bytes", ReadBytes(root / "C" / "Data" / "settings"), std::string("Colour=re \r\nSize=12\r\n"));
  Expect("query after the in-place write", Data::Query(bank, "Colour"), std::string("re"));

  std::vector<std::string> listed;
  Data::ListDataStorage(bank, [&](const std::string& entry) { listed.push_back(entry); });
  Expect("listing", listed, std::vector<std::string>{"Colour = re", "Size = 12"});

  std::string value = "x";
  try {
    Data::Set("C:\\NoSuch\\bank", "Key", value);
    Expect("a write into a missing folder fails", false, true);
  } catch (const platform::Error& error) {
    Expect("the error names the missing folder", error.path().rfind("C:\\NoSuch", 0),
           std::string::size_type{0});
  }
}

}  // namespace

int main() {
  char pattern[] = "/tmp/nuvik-consumer-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::cerr << "consumer: no temporary folder\n";
    return 1;
  }
  const std::filesystem::path root = pattern;
  ::setenv("NUVIK_ROOT", root.c_str(), 1);
  ::setenv("NUVIK_PROGRAM_DIR", "C:\\Prog", 1);
  std::filesystem::create_directories(root / "C" / "Prog");
  std::filesystem::create_directories(root / "C" / "Data");
  try {
    UseTheDatabank(root);
  } catch (const platform::Error& error) {
    std::cerr << "consumer: " << error.what() << "\n";
    ++failures;
  }
  std::filesystem::remove_all(root);
  return failures == 0 ? 0 : 1;
}
