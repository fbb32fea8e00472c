/*
 * Tests how Data resolves a databank name to a path, how it remembers the last name it resolved,
 * and how it splits a databank line into key and value. The Started helper sets tempdir and
 * runpath directly, so resolution uses them; the FirstUse test instead lets the first call set
 * them from C:\FileLoc.
 */
#include <gtest/gtest.h>

#include "databank/private/State.h"
#include "tests/World.h"

class Names : public World {
 protected:
  void Started(const std::string& runpath) {
    Data::State().tempdir = "C:\\Temp";
    Data::State().runpath = runpath;
  }
};

TEST_F(Names, ResolveDatabankRules) {
  Started("D:\\Apps\\Tools");
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"C:\\FileLoc", "C:\\FileLoc"},
      {"STATUS", "D:\\Apps\\Tools\\STATUS"},
      {"\\X", "D:\\Apps\\Tools\\\\X"},  // two separators; tempdir plays no part
      {"\\X:y", "C:\\Temp\\X:y"},       // a name with ":" that begins with "\"
      {" status ", "D:\\Apps\\Tools\\ status "},
  };
  // A name with a drive stays as it is. Any other name is joined to runpath with a backslash, even
  // when it begins with one or has spaces. Only a name that begins with "\" and contains ":" goes
  // under tempdir.
  for (const Case& c : cases) EXPECT_EQ(Data::ResolveDatabank(c.name), c.path) << c.name;
}

// Only the last name is remembered. A repeat of that name returns the stored path even after
// runpath has changed, while a new name is resolved against the current runpath.
TEST_F(Names, NameMemoryHoldsTheLastResolution) {
  Started("D:\\Apps");
  EXPECT_EQ(Data::ResolveDatabank("A"), "D:\\Apps\\A");
  Data::State().runpath = "E:\\Moved";  // the memory answers without work
  EXPECT_EQ(Data::ResolveDatabank("A"), "D:\\Apps\\A");
  EXPECT_EQ(Data::ResolveDatabank("B"), "E:\\Moved\\B");
  EXPECT_EQ(Data::State().LastDatabankName, "B");
  EXPECT_EQ(Data::ResolveDatabank("A"), "E:\\Moved\\A");
  Data::State().CachesOff = true;
  Data::State().runpath = "F:\\";
  // A runpath that already ends in a separator still gets another backslash.
  EXPECT_EQ(Data::ResolveDatabank("A"), "F:\\\\A");
  EXPECT_EQ(Data::State().LastDatabankName, "A");  // not stored while caches are off
}

TEST_F(Names, FirstUseStartsTheStoreAndRemembersTheOuterName) {
  // The first call reads "Temporary path" from C:\FileLoc into tempdir and uses C:\Prog as
  // runpath.
  WriteFile("C:\\FileLoc", "Temporary path = D:\\Work\r\n");
  EXPECT_EQ(Data::ResolveDatabank("STATUS"), "C:\\Prog\\STATUS");
  EXPECT_EQ(Data::State().tempdir, "D:\\Work");
  EXPECT_EQ(Data::State().LastDatabankName, "STATUS");
  EXPECT_EQ(Data::State().LastDatabankPath, "C:\\Prog\\STATUS");
}

TEST(Lines, KeyAndValueOfLine) {
  // The key is the text before the first "=" with the spaces at both ends trimmed, and the value
  // is everything after it, trimmed the same way. A tab is not trimmed, and a line without "=" is
  // all value.
  EXPECT_EQ(Data::KeyOfLine("  Colour =  deep = blue  "), "Colour");
  EXPECT_EQ(Data::ValueOfLine("  Colour =  deep = blue  "), "deep = blue");
  EXPECT_EQ(Data::KeyOfLine("\tTab=1"), "\tTab");
  EXPECT_EQ(Data::ValueOfLine("no equals sign here "), "no equals sign here");
  EXPECT_EQ(Data::ValueOfLine("Path = C:\\A=B"), "C:\\A=B");
  EXPECT_EQ(Data::KeyOfLine("=x"), "");
}
