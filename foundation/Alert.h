#pragma once
// The system alert: a system-modal message box with no owner window, for the
// places that have no window at hand (start-up failures, errors of the
// document layer before a frame exists).
//
// Kinds and their boxes:   0, 10  OK, information icon
//                          20, 30 OK and Cancel, question icon
//                          40     Yes and No, question icon
//                          50     Yes, No and Cancel, stop icon
//                          other  OK, no icon
// Results: OK and Yes 1, No 0, Cancel -1, any other answer or a failed box -2.
// A status already set shows nothing and gives the default result; so does
// the debugger-output switch, which writes the alert to the debugger output
// instead. With the break-prompt switch on, each alert is followed by a
// second box asking whether to break into the debugger (Yes breaks, Cancel
// turns the switch off). Both switches start off and are set only by code.
//
// Tests answer the boxes through the answer hook; without a hook the Win32
// build shows the real box and the native build, which has none, writes the
// text to standard error and reports a failed box.
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class SystemAlert : public RootObject {
public:
  SystemAlert() = default;
  ~SystemAlert() override = default;
};

enum : int16_t {
  kAlertOk = 1,
  kAlertYes = 1,
  kAlertNo = 0,
  kAlertCancel = -1,
  kAlertFailed = -2,
};

// Box answers as the system gives them (IDOK, IDCANCEL, IDYES, IDNO).
enum : int {
  kAlertAnswerFailed = 0,
  kAlertAnswerOk = 1,
  kAlertAnswerCancel = 2,
  kAlertAnswerYes = 6,
  kAlertAnswerNo = 7,
};

// Box style bits of the system message box.
constexpr uint32_t kAlertSystemModal = 0x1000;

int16_t ShowAlert(StatusCode* status, const char* text, const char* caption, uint16_t kind,
                  int16_t defaultResult);
int16_t ShowAlertStrings(StatusCode* status, const TextString* text, const TextString* caption,
                         uint16_t kind, int16_t defaultResult);
int16_t ShowAlertMessage(const char* text, const char* caption, uint16_t kind,
                         int16_t defaultResult);

// The box style of a kind (without the system-modal bit).
uint32_t AlertStyleForKind(uint16_t kind);

void SetAlertDebuggerOutput(uint16_t on);
uint16_t AlertDebuggerOutput();
void SetAlertBreakPrompt(uint32_t on);
uint32_t AlertBreakPrompt();

// Answers every box in place of the user: given the text, caption and full
// style, returns the system answer (kAlertAnswer...). A null hook shows real
// boxes again. Returns the hook it replaces.
typedef int (*AlertAnswerHook)(const char* text, const char* caption, uint32_t style,
                               void* context);
AlertAnswerHook SetAlertAnswerHook(AlertAnswerHook hook, void* context);

// The platform seam (Alert_win.cpp, Alert_posix.cpp).
int AlertSystemBox(const char* text, const char* caption, uint32_t style);
void AlertDebugOutput(const char* text);
void AlertDebugBreak();
