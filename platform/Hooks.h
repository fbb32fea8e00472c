#pragma once

#include <functional>
#include <string>

// What the library needs of the window system, installed by the program at
// start: a modal message box and a call that processes pending events.
namespace platform {

struct MessageBoxRequest {
  std::string title;
  std::string text;
  bool warning = false;
};

using MessageBoxHook = std::function<void(const MessageBoxRequest&)>;
using ProcessEventsHook = std::function<void()>;
using WarningHook = std::function<void(const std::string&)>;

void InstallMessageBoxHook(MessageBoxHook hook);
void InstallProcessEventsHook(ProcessEventsHook hook);
void InstallWarningHook(WarningHook hook);

// Shows the message (and waits for it to be closed); without a hook it is
// written to standard error.
void ShowMessageBox(const MessageBoxRequest& request);
// Lets the window system process pending events; without a hook it does nothing.
void ProcessPendingEvents();

// Tells the user of something that goes on but is less safe than usual (a
// write without the writers' lock) through the program's hook, which shows
// it where its user looks; without a hook it goes to standard error. Each
// text is told once per program run.
void Warn(const std::string& text);

}  // namespace platform
