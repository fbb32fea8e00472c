/*
 * Checks that the Data and STATUS writers refuse keys holding "=", CR or LF and values holding CR
 * or LF before anything is written. The error text starts with the operation's name and the
 * offending character, then names the databank path. Neither the databank nor the STATUS file
 * changes, and C:\Temp stays empty. It also checks what is still taken: "=" and tabs in values,
 * blank keys and blank paths. A refused Set after a Query that removed an empty entry writes
 * nothing more.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/StatusWorld.h"

// Keys and values that no entry line can hold are refused by every operation
// that writes entries, with an error that names the character, and nothing
// is written.
class Refusals : public StatusWorld {};

TEST_F(Refusals, LineBreaksInKeysAndValuesAndEqualsInKeys) {
  const std::string kCr = "a carriage return (CR)";
  const std::string kLf = "a line feed (LF)";
  const std::string kEquals = "\"=\"";
  // Copies key and value into each case's callable.
  auto set = [](std::string key, std::string value) {
    return [=]() { Data::Set("C:\\Data\\db", key, value); };
  };
  struct Case {
    const char* operation;
    std::function<void()> call;
    std::string what;  // the error's text up to the databank
  } cases[] = {
      {"Set value CR LF", set("Key", "v\r\nInjected=1"), "Set: invalid argument: the value holds " + kCr},
      {"Set value LF", set("Key", "9\ny=8"), "Set: invalid argument: the value holds " + kLf},
      {"Set key =", set("a=b", "v"), "Set: invalid argument: the key holds " + kEquals},
      {"Set key CR", set("k\r", "v"), "Set: invalid argument: the key holds " + kCr},
      {"SetReturningPadded in place", [] { Data::SetReturningPadded("C:\\Data\\db", "Keep", "1\n"); },
       "Set: invalid argument: the value holds " + kLf},
      {"RemoveEntry key =", [] { Data::RemoveEntry("C:\\Data\\db", "Keep=1"); },
       "Set: invalid argument: the key holds " + kEquals},
      {"AppendSerial value", [] { Data::AppendSerial("C:\\Data\\db", "Bank", "C:\\x\r\nBank9=y"); },
       "AppendSerial: invalid argument: the value holds " + kCr},
      {"AppendSerial prefix", [] { Data::AppendSerial("C:\\Data\\db", "Ba=nk", "x"); },
       "AppendSerial: invalid argument: the key holds " + kEquals},
      {"SimpleAddSerial value", [] { Data::SimpleAddSerial("C:\\Data\\db", "Slot", "x\ny", 5); },
       "SimpleAddSerial: invalid argument: the value holds " + kLf},
      {"SimpleAddSerial prefix", [] { Data::SimpleAddSerial("C:\\Data\\db", "S\rlot", "x", 5); },
       "SimpleAddSerial: invalid argument: the key holds " + kCr},
      {"RegisterApplication", [] { STATUS::RegisterApplication("App=x"); },
       "Set: invalid argument: the key holds " + kEquals},
      {"RegisterApplication LF", [] { STATUS::RegisterApplication("App\nx"); },
       "Set: invalid argument: the key holds " + kLf},
      {"RegisterAdditionalInformation item",
       [] { STATUS::RegisterAdditionalInformation("App", "Au=thor", "x"); },
       "Set: invalid argument: the key holds " + kEquals},
      {"RegisterAdditionalInformation value",
       [] { STATUS::RegisterAdditionalInformation("App", "Author", "A\r\nApp running=Yes"); },
       "Set: invalid argument: the value holds " + kCr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Each case starts from the same files and cleared caches, so no earlier case affects it.
    WriteFile("C:\\Data\\db", "Keep=1\r\n");
    WriteFile("C:\\Shared\\STATUS", "Other running=Yes\r\n");
    Data::ClearCaches();
    try {
      c.call();
      ADD_FAILURE() << "not refused";
    } catch (const platform::Error& error) {
      // Only the prefix is compared because the rest of the text carries the path.
      EXPECT_EQ(std::string(error.what()).substr(0, c.what.size()), c.what) << error.what();
      EXPECT_NE(std::string(error.what()).find(", which no entry line can hold: C:\\"), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(ReadFile("C:\\Data\\db"), "Keep=1\r\n");
    EXPECT_EQ(ReadFile("C:\\Shared\\STATUS"), "Other running=Yes\r\n");
    // No swap file is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(Host("C:\\Temp")));
  }
}

TEST_F(Refusals, WhatIsStillTaken) {
  MakeFolder("C:\\Data");
  std::string value = "a=b with \t tab";
  // The key ends at the first "=", so a value holding "=" reads back whole.
  Data::Set("C:\\Data\\db", "Key", value);  // "=" in a value is read back whole
  EXPECT_EQ(Data::Query("C:\\Data\\db", "Key"), "a=b with \t tab");
  std::string blank;
  // A blank key or a blank path returns without writing or throwing.
  Data::Set("C:\\Data\\db", "", blank);  // blank input still does nothing
  Data::Set("", "a=b", value);
  EXPECT_EQ(ReadFile("C:\\Data\\db"), "Key=a=b with \t tab\r\n");
  // A serial of 2^32 is refused, and the file is untouched.
  EXPECT_THROW(Data::SimpleAddSerial("C:\\Data\\db", "S", "x", 4294967296L), platform::Error);
  EXPECT_EQ(ReadFile("C:\\Data\\db"), "Key=a=b with \t tab\r\n");
}

// Found by the databank fuzz target: the readers' Query of an entry with an
// empty value ("KEY=") removes it by rewriting the databank; a Set refused
// afterwards writes nothing more.
TEST_F(Refusals, RefusedSetAfterAQueryRemovedAnEmptyEntry) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs; among these bytes is a line "KEY=" with an empty value.
  std::string bytes =
      "DataBank1=C:Ke@z@@@@@@@@@@@@@@@@@a\0\0\0\0"
      "12\n=\0C\0"
      "3Co=B\rKEY=\r\n\0D"s;
  WriteFile("C:\\Data\\bank", bytes);
  // Query matches KEY regardless of letter case, gives "" and rewrites the databank without that
  // line.
  EXPECT_EQ(Data::Query("C:\\Data\\bank", "Key"), "");
  std::string after_query = ReadFile("C:\\Data\\bank");
  EXPECT_EQ(after_query.find("KEY="), std::string::npos);
  std::string value = "aKEY1nk@@@@@@e\\Cp1=\r";
  // The value holds a CR, so Set throws and the file stays as the query left it.
  EXPECT_THROW(Data::Set("C:\\Data\\bank", "C", value), platform::Error);
  EXPECT_EQ(ReadFile("C:\\Data\\bank"), after_query);
}
