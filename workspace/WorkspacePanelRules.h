#pragma once
// The rules of the workspace's two side panels: which strip button a screen
// code or a command selects, and how the monitor panel shows its value.
#include <cstdint>
#include <string>

// The 1-based strip button highlighted for a screen code (0: none).
uint16_t ItemPanelIndexForCode(uint16_t code);
// The 1-based strip button a strip command selects (0: none).
uint16_t ItemPanelIndexForCommand(uint16_t command);

// The monitor's shown text: the leading symbol and the value, cut at the
// first end mark (0: no mark); a single blank for an empty value.
std::string MonitorShownText(const std::string& value, char symbol, char endMark);

// The next animation frame: 1 to count, then 1 again.
int MonitorNextFrame(int frame, int count);
