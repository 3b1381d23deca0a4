#pragma once
// The row rules of the workspace's item list: finding the row of a table
// position, the scroll that brings a row into view, fitting a row text to
// its width and the icon cell of a row's icon kind.
#include <cstdint>
#include <functional>
#include <string>

// Rows hold ascending positions; dataAt(i) is row i's position. The row of
// position p, or -1.
int FindItemRow(int rowCount, uint16_t position, const std::function<uint16_t(int)>& dataAt);

// The new top row that brings row into view with a fifth of the visible
// rows as margin, or -1 when the row already lies inside the margins.
int ItemRowScrollTop(int row, int top, int clientHeight, int rowHeight);

// Shortens text to the first n characters and the ellipsis, for the largest
// n whose width fits; unchanged when it fits already or not even one
// character fits. measure: the drawn width of a text.
void FitItemText(std::string& text, int width, const std::function<int(const std::string&)>& measure);
extern const char kItemEllipsis[];

// '&' drawn as itself: each doubled.
std::string EscapeItemText(const char* text);

// The bitmap cell of an icon kind: 5 for kind 0, kinds 1 to 4 their own
// cell, any other kind cell 3.
uint16_t ItemIconCell(uint16_t kind);
