/*
 * Turns an alert request into a message box and the box's answer into a result code. The three
 * entry points meet in ShowAlert, which returns early on a failed status or diverts the text to
 * the debugger output; otherwise the box goes through Box, where an installed hook answers in
 * place of the system. The switches and the hook are plain globals without locking, shared by all
 * callers.
 */
#include "foundation/Alert.h"

#include <string>

namespace {
const char kDefaultCaption[] = "taxdesk";
const char kDefaultText[] = "(no text)";
const char kBreakCaption[] = "Debug";
const char kBreakText[] = "Break into the debugger?";
constexpr uint32_t kBreakStyle = 0x1023;  // Yes, No and Cancel, question icon, system-modal

uint16_t g_debuggerOutput = 0;
uint32_t g_breakPrompt = 0;
AlertAnswerHook g_hook = nullptr;
void* g_hookContext = nullptr;

int Box(const char* text, const char* caption, uint32_t style) {
  if (g_hook) return g_hook(text, caption, style, g_hookContext);
  return AlertSystemBox(text, caption, style);
}

int16_t MapAnswer(int answer) {
  switch (answer) {
    case kAlertAnswerOk: return kAlertOk;
    case kAlertAnswerYes: return kAlertYes;
    case kAlertAnswerNo: return kAlertNo;
    case kAlertAnswerCancel: return kAlertCancel;
    default: return kAlertFailed;
  }
}
}  // namespace

// The low hex digit picks the buttons and the next one the icon: kind 20 gives 0x21, and ShowAlert
// ORs in 0x1000, so the box gets 0x1021.
uint32_t AlertStyleForKind(uint16_t kind) {
  switch (kind) {
    case 0: case 10: return 0x40;
    case 20: case 30: return 0x21;
    case 40: return 0x24;
    case 50: return 0x13;
    default: return 0;
  }
}

int16_t ShowAlert(StatusCode* status, const char* text, const char* caption, uint16_t kind,
                  int16_t defaultResult) {
  if (status && *status != kStatusOk) return defaultResult;
  // Only the value 1 diverts alerts, whereas any non-zero break-prompt value turns that prompt on.
  if (g_debuggerOutput == 1) {
    std::string line = "taxdesk alert: ";
    line += caption ? caption : kDefaultCaption;
    line += " - ";
    line += text ? text : kDefaultText;
    line += "\r\n";
    AlertDebugOutput(line.c_str());
    return defaultResult;
  }
  int answer = Box(text ? text : "", caption ? caption : kDefaultCaption,
                   AlertStyleForKind(kind) | kAlertSystemModal);
  // Mapped before the break prompt, so the answer to that second box cannot change the caller's
  // result.
  int16_t result = MapAnswer(answer);
  if (g_breakPrompt != 0) {
    int choice = Box(kBreakText, kBreakCaption, kBreakStyle);
    if (choice == kAlertAnswerYes) {
      AlertDebugBreak();
    } else if (choice == kAlertAnswerCancel) {
      g_breakPrompt = 0;
    }
  }
  return result;
}

int16_t ShowAlertStrings(StatusCode* status, const TextString* text, const TextString* caption,
                         uint16_t kind, int16_t defaultResult) {
  return ShowAlert(status, text ? text->Text() : nullptr, caption ? caption->Text() : nullptr,
                   kind, defaultResult);
}

int16_t ShowAlertMessage(const char* text, const char* caption, uint16_t kind,
                         int16_t defaultResult) {
  return ShowAlert(nullptr, text, caption, kind, defaultResult);
}

void SetAlertDebuggerOutput(uint16_t on) { g_debuggerOutput = on; }
uint16_t AlertDebuggerOutput() { return g_debuggerOutput; }
void SetAlertBreakPrompt(uint32_t on) { g_breakPrompt = on; }
uint32_t AlertBreakPrompt() { return g_breakPrompt; }

// The old context is not handed back, so a caller that restores the old hook must supply its
// context again.
AlertAnswerHook SetAlertAnswerHook(AlertAnswerHook hook, void* context) {
  AlertAnswerHook previous = g_hook;
  g_hook = hook;
  g_hookContext = context;
  return previous;
}
