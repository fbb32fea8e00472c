/*
 * Tests the platform layer: fraction text for the clock counter, case-insensitive ordering and
 * ranking of text, trimming and half-even rounding, large-page memory, and the text forms of a
 * moment. The Paths and Files fixtures derive from World, whose root_ holds one folder per drive.
 * C: maps to root_/C and Z: to the host root, unless a NUVIK_DRIVE_ variable moves a drive.
 * TextFile reads CR LF or lone-CR lines, gives each open file the lowest free serial, and throws
 * platform::Error naming the operation, both path forms and the reason. A FaultHost installed
 * through ScopedHost fails chosen host calls with a given errno and counts them.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/CaseOrder.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/FaultHost.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tests/World.h"

using platform::TextFile;

// FractionText takes the part of the counter after the whole second, rounds it to seven
// significant digits with ties to even, and writes it as a plain decimal beginning with "." (empty
// for a whole second). For example, .12890625 has eight digits, the dropped 5 is a tie, and the
// even 2 stays: .1289062.
TEST(FractionText, SevenSignificantDigitsTiesToEvenPlainDecimal) {
  struct Case {
    float counter;
    const char* text;
  } cases[] = {
      {0.5f, ".5"},
      {0.25f, ".25"},
      {0.4609375f, ".4609375"},
      {0.01171875f, ".01171875"},
      {0.12890625f, ".1289062"},            // a tie, to the even neighbour
      {0.12890627f, ".1289063"},            // just above the tie
      {0.00006103515625f, ".00006103516"},  // below one ten-thousandth: no exponent
      {43200.0f, ""},                       // a whole second
      {1.0009765625f, ".0009765625"},       // early in the day: fine resolution
      {86399.9921875f, ".9921875"},         // late in the day: 1/128 s steps
      {50000.3f, ".3007812"},               // 50000.30078125 in single precision
  };
  // For 86399.99 the float spacing is 2^-7, so the fraction moves in 1/128 s steps;
  // .00006103515625 rounds up to .00006103516 because the dropped digits 625 exceed a half.
  for (const Case& c : cases) EXPECT_EQ(platform::FractionText(c.counter), c.text) << c.counter;
}

// ExactFractionDigits must match the digits after the point in ExactDecimal for every nonzero
// fraction.
TEST(FractionText, QuickDigitsAreTheExactDecimal) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> day(0.0f, 86400.0f);
  for (int i = 0; i < 20000; ++i) {
    // Every fourth counter is scaled down by a power of two as small as 2^-116, which gives
    // fractions with long exact expansions; whole counters are skipped because they have no
    // digits.
    float counter = i % 4 == 0 ? std::ldexp(day(random) / 86400.0f, -(i % 120)) : day(random);
    float fraction = counter - std::floor(counter);
    if (fraction == 0) continue;
    std::string exact = platform::ExactDecimal(fraction);
    ASSERT_EQ(platform::ExactFractionDigits(fraction), exact.substr(exact.find('.') + 1)) << counter;
  }
}

// Letters compare as lowercase, so "[" (0x5B) comes first. A shorter text precedes a longer one,
// and a case-only tie is broken by bytes ('A' 0x41 before 'a' 0x61). "A_" precedes "Ab" because
// '_' 0x5F is below 'b', and the bytes of é, above 0x7F, sort last.
TEST(Text, CaseInsensitiveOrderFoldsAsciiAndBreaksTiesByBytes) {
  std::vector<std::string> words = {"b", "B", "a", "A_", "a_", "Ab", "[", "é"};
  std::sort(words.begin(), words.end(), platform::CaseInsensitiveOrder());
  EXPECT_EQ(words, (std::vector<std::string>{"[", "a", "A_", "a_", "Ab", "B", "b", "é"}));
}

// The order folds eight bytes a step; a byte at a time is the reference.
// The alphabet holds the bytes at the edges of the capitals and of the small
// letters, and the same with the high bit set, which must not fold.
TEST(Text, CaseInsensitiveOrderAgreesWithFoldingByteByByte) {
  // Lowercases only A to Z and compares unsigned bytes; on an equal prefix the shorter text wins,
  // and otherwise raw bytes break the tie.
  auto reference = [](const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      auto la = static_cast<unsigned char>(lower(a[i])), lb = static_cast<unsigned char>(lower(b[i]));
      if (la != lb) return la < lb;
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  using namespace std::string_literals;
  // The s suffix keeps the zero byte, which would end an ordinary string literal.
  const std::string alphabet = "@AZ[`az{\xC0\xC1\xDA\xDB\xE1\xFA\x00\x7F"s;
  std::mt19937 random(7);
  auto text = [&] {
    // Mostly a shared beginning, so that the texts differ deep in a word.
    std::string t = std::string(random() % 20, 'k');
    for (size_t n = random() % 6; n > 0; --n) t += alphabet[random() % alphabet.size()];
    return t;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string a = text(), b = text();
    ASSERT_EQ(platform::CaseInsensitiveLess(a, b), reference(a, b))
        << testing::PrintToString(a) << " " << testing::PrintToString(b);
  }
}

// The sort by folded eight-byte prefixes must give the order of sorting by
// CaseInsensitiveLess with ties in the given order: texts shorter than
// eight bytes, texts equal but for letter case, prefixes equal to the
// eighth byte, zero bytes that pad like a shorter text.
TEST(Text, RankingByFoldedPrefixesIsTheStableCaseInsensitiveOrder) {
  using namespace std::string_literals;
  const std::string alphabet = "aAbB=\x00 zZ\xE9"s;
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) {
      std::string t = std::string(random() % 10, 'k');
      for (size_t n = random() % 4; n > 0; --n) t += alphabet[random() % alphabet.size()];
      texts.push_back(t);
    }
    // The expected order is the indices sorted stably by CaseInsensitiveLess, so equal texts keep
    // their input order.
    std::vector<size_t> expected(texts.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return platform::CaseInsensitiveLess(texts[a], texts[b]); });
    // RankCaseInsensitive takes a count and a function that gives each text, and returns records
    // in sorted order, each carrying the input index.
    platform::LargeVector<platform::RankedText> ranked =
        platform::RankCaseInsensitive(texts.size(), [&](size_t i) { return std::string_view(texts[i]); });
    std::vector<size_t> got;
    for (const platform::RankedText& one : ranked) got.push_back(one.index);
    ASSERT_EQ(got, expected);
  }
}

TEST(Text, TrimRemovesSpacesOnly) {
  // Only spaces are removed at the ends; tabs are kept.
  EXPECT_EQ(platform::Trim("  \tx y \t  "), "\tx y \t");
  EXPECT_EQ(platform::Trim("   "), "");
}

TEST(Text, RoundingTiesToEven) {
  // Halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.6
  // gives 3.
  EXPECT_EQ(platform::RoundHalfEven(2.5), 2);
  EXPECT_EQ(platform::RoundHalfEven(3.5), 4);
  EXPECT_EQ(platform::RoundHalfEven(-2.5), -2);
  EXPECT_EQ(platform::RoundHalfEven(2.6), 3);
}

// A lasting block is mapped whole when it is handed out (no page of it
// waits for a fault), for sizes below, at and above a large page.
TEST(Memory, ALastingBlockIsMappedBeforeItIsTouched) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  // The probe page checks whether this kernel accepts MADV_POPULATE_WRITE, without which no block
  // can be mapped ahead.
  bool maps_ahead = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
  munmap(probe, page);
  if (!maps_ahead) GTEST_SKIP() << "this kernel maps pages only as they are touched";
  for (size_t size : {size_t{256} * 1024, size_t{2} << 20, (size_t{3} << 20) + 5}) {
    SCOPED_TRACE(size);
    char* block = platform::LastingMappedBlock(size);
    // Rounds up to whole pages; with 4096-byte pages, 3 MiB plus 5 bytes needs 769.
    size_t pages = (size + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    // mincore fails if any page in the range is unmapped, so success shows that the block is one
    // contiguous mapping.
    ASSERT_EQ(mincore(block, pages * page, resident.data()), 0) << "the block is not one mapping";
    // The low bit of each mincore byte marks a resident page, so no page may lack it.
    EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char in) { return (in & 1) == 0; }),
              0);
    std::fill(block, block + size, 'x');
    EXPECT_EQ(std::count(block, block + size, 'x'), static_cast<ptrdiff_t>(size));
  }
}

// Containers on the large-page allocator keep their elements as they grow
// past a large page and shrink below it again (each size is given back the
// way it was taken); bytes made for a read hold what is put in them.
TEST(Memory, LargeContainersKeepTheirElementsAcrossTheLargePageSize) {
  platform::LargeVector<int64_t> numbers;
  for (int64_t i = 0; i < 1'000'000; ++i) numbers.push_back(i * 7);
  for (int64_t i = 0; i < 1'000'000; i += 9973) ASSERT_EQ(numbers[static_cast<size_t>(i)], i * 7);
  numbers.resize(1000);
  numbers.shrink_to_fit();
  EXPECT_EQ(numbers.back(), 999 * 7);
  platform::LargeText text;
  for (int i = 0; i < 300'000; ++i) text += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(text.substr(text.size() - 10), "e 299999\r\n");
  // A size that no rounding to large pages can hold is refused, not wrapped.
  for (size_t size : {SIZE_MAX, SIZE_MAX - (size_t{1} << 20)})
    EXPECT_THROW(platform::AllocateLarge(size), std::bad_alloc) << size;
  for (size_t size : {size_t{100}, size_t{2} << 20, (size_t{5} << 20) + 3}) {
    platform::LargeBytes bytes = platform::AllocateLargeBytes(size);
    std::fill(bytes.get(), bytes.get() + size, 'y');
    EXPECT_EQ(std::count(bytes.get(), bytes.get() + size, 'y'), static_cast<ptrdiff_t>(size));
  }
}

TEST(Clock, TextForms) {
  platform::Moment moment{2003, 12, 31, 23, 59, 8, 0};
  // DateText and TimeText pad every field to two digits, with a 24-hour time; DefaultDateTimeText
  // leaves month, day and hour unpadded and uses a 12-hour clock, where hour 0 reads 12 AM and
  // hour 12 reads 12 PM.
  EXPECT_EQ(platform::DateText(moment), "12-31-2003");
  EXPECT_EQ(platform::TimeText(moment), "23:59:08");
  EXPECT_EQ(platform::DefaultDateTimeText(moment), "12/31/2003 11:59:08 PM");
  EXPECT_EQ(platform::DefaultDateTimeText(2004, 1, 2, 0, 5, 9), "1/2/2004 12:05:09 AM");
  EXPECT_EQ(platform::DefaultDateTimeText(2004, 7, 4, 12, 0, 0), "7/4/2004 12:00:00 PM");
}

TEST(Clock, FakeClockStepsAndDerivesTheTime) {
  // The counter 3661.5 is 1 h 1 min 1.5 s. With a step of 0.25, Now reads 3661.5 and the two Timer
  // reads that follow give 3661.75 and 3662.0.
  platform::FakeClock clock({2003, 12, 31, 0, 0, 0, 3661.5f}, 0.25f);
  platform::ScopedClock installed(clock);
  platform::Moment first = platform::CurrentClock().Now();
  EXPECT_EQ(platform::TimeText(first), "01:01:01");
  EXPECT_EQ(first.seconds_since_midnight, 3661.5f);
  EXPECT_EQ(platform::Timer(), 3661.75f);
  EXPECT_EQ(platform::Timer(), 3662.0f);
}

class Paths : public World {};

TEST_F(Paths, DrivesMapBelowTheRootAndAreCreatedWhenNeeded) {
  // The drive letter is matched regardless of case, "/" and "\" both separate, doubled separators
  // collapse and a trailing one is dropped. A missing drive folder is made on first use.
  EXPECT_EQ(platform::ToHost("C:\\a\\b"), root_ + "/C/a/b");
  EXPECT_EQ(platform::ToHost("c:/a//b\\"), root_ + "/C/a/b");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/E"));
  EXPECT_EQ(platform::ToHost("e:\\x"), root_ + "/E/x");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/E"));
}

// An empty NUVIK_DRIVE_X is no drive folder: the drive is <root>/X, made
// when needed, as when the variable is unset.
TEST_F(Paths, AnEmptyDriveVariableCountsAsUnset) {
  ::setenv("NUVIK_DRIVE_D", "", 1);
  EXPECT_EQ(platform::ToHost("D:\\x"), root_ + "/D/x");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/D"));
  ::unsetenv("NUVIK_DRIVE_D");
}

// A configured drive folder is used as given and never created; ToWindows maps paths below it back
// to D:.
TEST_F(Paths, ConfiguredDriveFolderIsUsedAndNeverCreated) {
  std::string folder = root_ + "/elsewhere/d";
  ::setenv("NUVIK_DRIVE_D", folder.c_str(), 1);
  EXPECT_EQ(platform::ToHost("D:\\x"), folder + "/x");
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(platform::ToWindows(folder + "/x/y"), "D:\\x\\y");
  std::string outside = folder + "x/y";  // a longer name, not inside the drive folder
  std::string expected = "Z:" + outside;
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(platform::ToWindows(outside), expected);
  ::unsetenv("NUVIK_DRIVE_D");
}

// A moved Z: names what lies below its folder from its own root; a path that
// no drive holds keeps the form of an unmoved Z:.
TEST_F(Paths, AZOfItsOwnNamesPathsFromItsFolder) {
  std::string folder = root_ + "/z";
  ::setenv("NUVIK_DRIVE_Z", folder.c_str(), 1);
  EXPECT_EQ(platform::ToWindows(folder + "/p/q"), "Z:\\p\\q");
  EXPECT_EQ(platform::ToWindows(folder), "Z:\\");
  // A path below root_/C still maps to C: while Z: is moved.
  EXPECT_EQ(platform::ToWindows(root_ + "/C/Prog"), "C:\\Prog");
  EXPECT_EQ(platform::ToWindows("/opt/x"), "Z:\\opt\\x");
  ::unsetenv("NUVIK_DRIVE_Z");
}

TEST_F(Paths, ZIsTheHostRoot) {
  EXPECT_EQ(platform::ToHost("Z:\\usr\\bin"), "/usr/bin");
  EXPECT_EQ(platform::ToWindows("/opt/nuvik/bin"), "Z:\\opt\\nuvik\\bin");
  EXPECT_EQ(platform::ToWindows(root_ + "/C/Prog"), "C:\\Prog");
  // A drive folder itself maps to the drive root with a trailing backslash.
  EXPECT_EQ(platform::ToWindows(root_ + "/C"), "C:\\");
}

TEST_F(Paths, ComponentsAreFoundInAnotherLetterCase) {
  WriteFile("C:\\Data\\Orders.POF", "x");
  WriteFile("C:\\Data\\orders.pof.bak", "x");
  // Each component is matched against existing names regardless of case and takes the spelling on
  // disk. The .bak file is not a match because its whole name differs.
  EXPECT_EQ(platform::ToHost("C:\\DATA\\orders.pof"), root_ + "/C/Data/Orders.POF");
  EXPECT_EQ(platform::ListedName("c:\\data\\ORDERS.pof"), "Orders.POF");
  // A new file keeps the caller's case below the folder found.
  EXPECT_EQ(platform::ToHost("C:\\data\\New\\File"), root_ + "/C/Data/New/File");
}

TEST_F(Paths, DotDotStopsAtTheDriveRoot) {
  // Each ".." above the drive root stays at the root, and "." is dropped.
  EXPECT_EQ(platform::ToHost("C:\\a\\..\\..\\..\\b\\.\\c"), root_ + "/C/b/c");
}

TEST_F(Paths, PathsWithoutDriveAreTakenOnTheProgramDirectory) {
  // A path with no drive is taken relative to the program directory C:\Prog, while a leading
  // backslash starts at the root of that directory's drive.
  EXPECT_EQ(platform::AbsolutePath("x\\y"), "C:\\Prog\\x\\y");
  EXPECT_EQ(platform::AbsolutePath("\\x"), "C:\\x");
  EXPECT_EQ(platform::ToHost("x"), root_ + "/C/Prog/x");
  EXPECT_EQ(platform::ToHost("\\x"), root_ + "/C/x");
}

TEST_F(Paths, ProgramDirectoryAndEnvironmentInWindowsForm) {
  ::setenv("NUVIK_PROGRAM_DIR", (root_ + "/D/Apps/").c_str(), 1);
  // The host path with its trailing slash comes back in Windows form without a trailing backslash.
  EXPECT_EQ(platform::ProgramDirectory(), "D:\\Apps");
  ::setenv("TEMP", (root_ + "/C/Temp").c_str(), 1);
  // EnvironmentValue gives a host path in Windows form, leaves a Windows-form value as it is, and
  // gives an empty string when the variable is unset.
  EXPECT_EQ(platform::EnvironmentValue("TEMP"), "C:\\Temp");
  ::setenv("TEMP", "C:\\Other", 1);
  EXPECT_EQ(platform::EnvironmentValue("TEMP"), "C:\\Other");
  EXPECT_EQ(platform::EnvironmentValue("NUVIK_SURELY_UNSET"), "");
}

TEST_F(Paths, ExistsMeansARegularFileThatIsNotHidden) {
  WriteFile("C:\\d\\file", "x");
  WriteFile("C:\\d\\.hidden", "x");
  MakeFolder("C:\\d\\folder");
  std::filesystem::create_symlink(Host("C:\\d\\file"), Host("C:\\d\\link"));
  EXPECT_TRUE(platform::FileExists("C:\\d\\file"));
  // The link resolves to the regular file, and the name matches in another case. A dot name counts
  // as hidden, and a folder is not a file.
  EXPECT_TRUE(platform::FileExists("C:\\d\\LINK"));
  EXPECT_FALSE(platform::FileExists("C:\\d\\.hidden"));
  EXPECT_FALSE(platform::FileExists("C:\\d\\folder"));
  EXPECT_FALSE(platform::FileExists("C:\\d\\missing"));
  EXPECT_FALSE(platform::StampOf("C:\\d\\folder"));
}

class Files : public World {};

// Reads every line and, on request, reports whether the last line had a line end.
std::vector<std::string> ReadLines(const std::string& path, bool* last_ended = nullptr) {
  TextFile file(path, TextFile::Mode::kRead);
  std::vector<std::string> lines;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  if (last_ended) *last_ended = file.LastLineEnded();
  file.Close();
  return lines;
}

// CR LF or a lone CR ends a line, while a lone LF stays inside it. An empty file has no lines, a
// lone CR LF is one empty line, and an unended last line is still returned.
TEST_F(Files, LinesEndAtCrLfOrLoneCrAndLoneLfIsOrdinary) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb\r\nc", {"a\nb", "c"}},
      {"a\r\n\r\n\rz", {"a", "", "", "z"}},
      {"", {}},
      {"\r\n", {""}},
      {"last", {"last"}},
  };
  for (const Case& c : cases) {
    WriteFile("C:\\lines", c.bytes);
    EXPECT_EQ(ReadLines("C:\\lines"), c.lines) << c.bytes;
  }
}

TEST_F(Files, LineEndSplitAcrossTheReadBufferIsOneLineEnd) {
  // With 65535 bytes first, the CR is the last byte of a 64 KiB read and the LF the first byte of
  // the next; the two must count as one line end.
  std::string first(64 * 1024 - 1, 'x');
  WriteFile("C:\\long", first + "\r\nsecond\r\n");
  std::vector<std::string> lines = ReadLines("C:\\long");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "second");
}

TEST_F(Files, OffsetsAreTrueBytePositions) {
  WriteFile("C:\\offsets", "ab\rc\r\nd");
  TextFile file("C:\\offsets", TextFile::Mode::kRead);
  std::string line;
  std::vector<int64_t> offsets{file.Offset()};
  while (file.ReadLine(line)) offsets.push_back(file.Offset());
  // Offsets are taken after each line: "ab\r" ends at 3, "c\r\n" at 6 and the unended "d" at 7.
  EXPECT_EQ(offsets, (std::vector<int64_t>{0, 3, 6, 7}));
  EXPECT_FALSE(file.LastLineEnded());
  file.SeekTo(3);
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "c");
}

// Serials start at 1 and reuse the lowest free number; the table holds 255 open files, and opening
// one more throws with operation "open" and the Windows path.
TEST_F(Files, SerialsAreTheLowestFreeNumberAndTheTableHas255) {
  WriteFile("C:\\f", "x");
  std::vector<std::unique_ptr<TextFile>> open;
  for (int i = 0; i < 3; ++i) open.push_back(std::make_unique<TextFile>("C:\\f", TextFile::Mode::kRead));
  EXPECT_EQ(open[2]->serial(), 3);
  open[1].reset();
  TextFile reused("C:\\f", TextFile::Mode::kRead);
  EXPECT_EQ(reused.serial(), 2);
  open[1] = nullptr;
  while (platform::OpenFileCount() < 255)
    open.push_back(std::make_unique<TextFile>("C:\\f", TextFile::Mode::kRead));
  EXPECT_EQ(platform::OpenFileCount(), 255);
  try {
    TextFile one_too_many("C:\\f", TextFile::Mode::kRead);
    ADD_FAILURE() << "the 256th open file must be refused";
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.operation(), "open");
    EXPECT_EQ(error.path(), "C:\\f");
  }
  open.clear();
}

TEST_F(Files, ErrorsNameOperationWindowsPathAndReason) {
  try {
    TextFile missing("C:\\Queue\\orders.pof", TextFile::Mode::kRead);
    ADD_FAILURE();
  } catch (const platform::Error& error) {
    // The message is operation, reason, Windows path, then host path in brackets. A missing folder
    // gives "path not found", while a missing file in an existing folder gives "file not found".
    EXPECT_EQ(error.what(), "open: path not found: C:\\Queue\\orders.pof (" + root_ + "/C/Queue/orders.pof)");
  }
  MakeFolder("C:\\Queue");
  try {
    TextFile missing("C:\\Queue\\orders.pof", TextFile::Mode::kRead);
    ADD_FAILURE();
  } catch (const platform::Error& error) {
    EXPECT_EQ(error.what(), "open: file not found: C:\\Queue\\orders.pof (" + root_ + "/C/Queue/orders.pof)");
  }
  // Failed opens leave no entry in the table.
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(Files, FaultHostFailsTheChosenCallAndCounts) {
  platform::FaultHost faults;
  platform::ScopedHost installed(faults);
  WriteFile("C:\\f", "x");
  // Only the second open fails; the first and third succeed.
  faults.FailNth(platform::FaultHost::kOpen, 2, ENOSPC);
  TextFile first("C:\\f", TextFile::Mode::kRead);
  EXPECT_THROW(TextFile("C:\\f", TextFile::Mode::kRead), platform::Error);
  TextFile third("C:\\f", TextFile::Mode::kRead);
  // Calls counts all three opens, failed one included, while OpensOf for the root-relative path
  // counts 2.
  EXPECT_EQ(faults.Calls(platform::FaultHost::kOpen), 3);
  EXPECT_EQ(faults.OpensOf("/C/f"), 2);
  // Every rename from the first one fails with EIO, so MoveFile throws and the source stays.
  faults.FailFrom(platform::FaultHost::kRename, 1, EIO);
  EXPECT_THROW(platform::MoveFile("C:\\f", "C:\\g"), platform::Error);
  EXPECT_TRUE(Exists("C:\\f"));
}

TEST_F(Files, MoveAcrossFileSystemsCopiesThenRemoves) {
  platform::FaultHost faults;
  platform::ScopedHost installed(faults);
  WriteFile("C:\\from", std::string(200000, 'y'));
  // A rename that fails with EXDEV makes MoveFile copy the file and then remove the source.
  faults.FailNth(platform::FaultHost::kRename, 1, EXDEV);
  platform::MoveFile("C:\\from", "C:\\to");
  EXPECT_FALSE(Exists("C:\\from"));
  EXPECT_EQ(ReadFile("C:\\to"), std::string(200000, 'y'));
  // A copy that fails midway leaves the original alone and no partial copy.
  WriteFile("C:\\from", "data");
  faults.FailNth(platform::FaultHost::kRename, 1, EXDEV);
  // The first write of the copy fails, so the move throws, the source keeps its data and the
  // destination does not exist.
  faults.FailNth(platform::FaultHost::kWrite, 1, ENOSPC);
  EXPECT_THROW(platform::MoveFile("C:\\from", "C:\\to2"), platform::Error);
  EXPECT_EQ(ReadFile("C:\\from"), "data");
  EXPECT_FALSE(Exists("C:\\to2"));
}
