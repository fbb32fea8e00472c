#include "platform/Hooks.h"

#include <iostream>

namespace platform {

namespace {

MessageBoxHook& MessageBoxSlot() {
  static MessageBoxHook hook;
  return hook;
}

ProcessEventsHook& ProcessEventsSlot() {
  static ProcessEventsHook hook;
  return hook;
}

}  // namespace

void InstallMessageBoxHook(MessageBoxHook hook) { MessageBoxSlot() = std::move(hook); }

void InstallProcessEventsHook(ProcessEventsHook hook) { ProcessEventsSlot() = std::move(hook); }

void ShowMessageBox(const MessageBoxRequest& request) {
  if (MessageBoxSlot()) {
    MessageBoxSlot()(request);
  } else {
    std::cerr << request.title << ": " << request.text << '\n';
  }
}

void ProcessPendingEvents() {
  if (ProcessEventsSlot()) ProcessEventsSlot()();
}

}  // namespace platform
