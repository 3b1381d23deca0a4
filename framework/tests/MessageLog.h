#pragma once
// Message-sequence recording for the framework's tests: windows append what
// reaches them, a test compares the messages it cares about with a table and
// gets the whole sequence printed when they differ.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

struct LoggedMessage {
  std::string who;
  UINT message;
  WPARAM wParam;
};

class MessageLog {
 public:
  void Add(const std::string& who, UINT message, WPARAM wParam = 0) {
    m_entries.push_back({who, message, wParam});
  }
  void Clear() { m_entries.clear(); }
  const std::vector<LoggedMessage>& Entries() const { return m_entries; }

  // The entries whose message is in `of`, as "who:message" texts.
  std::vector<std::string> Filtered(const std::set<UINT>& of) const {
    std::vector<std::string> out;
    for (const LoggedMessage& e : m_entries) {
      if (of.count(e.message) != 0) out.push_back(e.who + ":" + Name(e.message));
    }
    return out;
  }

  std::string Dump() const {
    std::string out;
    for (const LoggedMessage& e : m_entries) {
      char line[96];
      snprintf(line, sizeof line, "  %s %s wParam=%lx\n", e.who.c_str(), Name(e.message).c_str(),
               static_cast<unsigned long>(e.wParam));
      out += line;
    }
    return out;
  }

  static std::string Name(UINT message) {
    switch (message) {
      case WM_NCCREATE: return "WM_NCCREATE";
      case WM_CREATE: return "WM_CREATE";
      case WM_DESTROY: return "WM_DESTROY";
      case WM_NCDESTROY: return "WM_NCDESTROY";
      case WM_SIZE: return "WM_SIZE";
      case WM_COMMAND: return "WM_COMMAND";
      case WM_DRAWITEM: return "WM_DRAWITEM";
      case WM_MEASUREITEM: return "WM_MEASUREITEM";
      case WM_DELETEITEM: return "WM_DELETEITEM";
      case WM_INITDIALOG: return "WM_INITDIALOG";
      case WM_INITMENUPOPUP: return "WM_INITMENUPOPUP";
      case WM_MDIACTIVATE: return "WM_MDIACTIVATE";
      default: {
        char text[16];
        snprintf(text, sizeof text, "0x%04x", message);
        return text;
      }
    }
  }

 private:
  std::vector<LoggedMessage> m_entries;
};

// Compares the filtered sequence with the expected one; prints all on mismatch.
#define EXPECT_SEQUENCE(log, filter, ...)                                             \
  do {                                                                                \
    std::vector<std::string> expected_ = __VA_ARGS__;                                 \
    std::vector<std::string> actual_ = (log).Filtered(filter);                        \
    EXPECT_EQ(actual_, expected_) << "whole sequence:\n" << (log).Dump();             \
  } while (0)

// Handles every message waiting in the queue (no WM_QUIT expected).
inline void PumpWaiting() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}
