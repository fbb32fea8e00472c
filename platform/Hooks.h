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

void InstallMessageBoxHook(MessageBoxHook hook);
void InstallProcessEventsHook(ProcessEventsHook hook);

// Shows the message (and waits for it to be closed); without a hook it is
// written to standard error.
void ShowMessageBox(const MessageBoxRequest& request);
// Lets the window system process pending events; without a hook it does nothing.
void ProcessPendingEvents();

}  // namespace platform
