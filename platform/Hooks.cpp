/*
 * Keeps the program's installed hooks for message boxes, event processing and warnings, each in a
 * function-local static that exists from first use whatever order statics start in. Every call
 * falls back to standard error, or does nothing for events, while its slot is empty.
 */
#include "platform/Hooks.h"

#include <iostream>
#include <set>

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

WarningHook& WarningSlot() {
  static WarningHook hook;
  return hook;
}

}  // namespace

void InstallWarningHook(WarningHook hook) { WarningSlot() = std::move(hook); }

void Warn(const std::string& text) {
  static std::set<std::string> told;
  // A text already passed on returns here before reaching the hook or standard error; the set only
  // grows during the run.
  if (!told.insert(text).second) return;
  if (WarningSlot()) {
    WarningSlot()(text);
  } else {
    std::cerr << "warning: " << text << '\n';
  }
}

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
