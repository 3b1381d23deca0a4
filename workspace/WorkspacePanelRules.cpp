/*
 * Maps screen codes and commands to strip buttons and works out the monitor's text and frame,
 * without state or windows.
 */
#include "workspace/WorkspacePanelRules.h"

uint16_t ItemPanelIndexForCode(uint16_t code) {
  switch (code) {
    case 10206: case 10802: return 2;
    case 10508: case 10509: case 10805: return 6;
    case 10609: case 10628: return 5;
    case 10702: case 10807: return 7;
    case 10801: return 1;
    case 10803: return 3;
    case 10804: return 4;
    default: return 0;
  }
}

uint16_t ItemPanelIndexForCommand(uint16_t command) {
  switch (command) {
    case 21010: return 3;
    case 21011: return 4;
    case 21020: return 1;
    case 21021: return 2;
    case 21022: return 6;
    case 21023: return 5;
    case 21024: return 7;
    default: return 0;
  }
}

std::string MonitorShownText(const std::string& value, char symbol, char endMark) {
  if (value.empty()) return " ";
  std::string shown;
  if (symbol != '\0') shown += symbol;
  shown += value;
  if (endMark != '\0') {
    // The search starts behind the symbol, so a mark equal to the symbol does not cut everything.
    // With '$' and '+', "12+3" shows as "$12".
    size_t cut = shown.find(endMark, symbol != '\0' ? 1 : 0);
    if (cut != std::string::npos) shown.erase(cut);
  }
  return shown;
}

int MonitorNextFrame(int frame, int count) {
  if (count <= 0) return 0;
  // With a count of 8, frame 0 gives 1, 7 gives 8 and 8 gives 1.
  return frame >= count || frame < 1 ? 1 : frame + 1;
}
