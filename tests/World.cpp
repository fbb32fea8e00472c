/*
 * Fixture helpers that give each test a new sandbox and read and write its files by Windows path,
 * each path mapped to a host path through the sandbox. SetUp must run before any helper, because
 * every helper goes through sandbox_.
 */
#include "tests/World.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void World::SetUp() {
  sandbox_.emplace();
  root_ = sandbox_->root();
}

void World::TearDown() { sandbox_.reset(); }

std::string World::Host(const std::string& windows_path) const { return sandbox_->Host(windows_path); }

void World::WriteFile(const std::string& windows_path, const std::string& bytes) const {
  // ofstream makes no folders, so the parent folders are made first.
  std::filesystem::create_directories(std::filesystem::path(Host(windows_path)).parent_path());
  std::ofstream(Host(windows_path), std::ios::binary) << bytes;
}

std::string World::ReadFile(const std::string& windows_path) const {
  std::ifstream in(Host(windows_path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool World::Exists(const std::string& windows_path) const {
  return std::filesystem::exists(Host(windows_path));
}

void World::MakeFolder(const std::string& windows_path) const {
  std::filesystem::create_directories(Host(windows_path));
}

// Each line must end in CR LF, and its message is the text after the first "| ". A log that is
// absent reads as empty text and gives no messages, which is how ClearLog empties it.
std::vector<std::string> World::LogMessages(const std::string& log) const {
  std::vector<std::string> messages;
  std::string text = ReadFile(log);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end - start);
    messages.push_back(line.substr(line.find("| ") + 2));
    start = end + 2;
  }
  return messages;
}

void World::ClearLog(const std::string& log) const { std::filesystem::remove(Host(log)); }
