#pragma once
// The lParam of message 2027: the window a document asks its owner to hold
// in a frame of the kind (value), with the title (text).
#include <cstdint>

class CWnd;

struct WindowOpenRequest {
  CWnd* window;
  uint32_t value;
  const char* text;
};
