#pragma once
// Win32 only. OutlineList: the owner-drawn list box without stored strings
// that shows the link's totals as an indented tree. Each entry's data is an
// OutlineItem the list owns: up to five TAB-separated columns, a row bitmap
// (bit 0 of its id: last child; bit 1: open) and the totals node it stands
// for. Rows are measured when they are added, before the list box stores
// them, so the tab stops fit the widest text of each column.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/Controls.h"

class CategoryTotalsNode;
class CDC;
class CFont;

class OutlineItem {
public:
  enum : int32_t { kStateOpen = 0, kStateClosed = 1, kStateLeaf = 8 };
  OutlineItem(const std::string& text, uint32_t bitmapId, int32_t level, CategoryTotalsNode* node);
  ~OutlineItem();
  OutlineItem(const OutlineItem&) = delete;
  OutlineItem& operator=(const OutlineItem&) = delete;

  const std::string& Text() const { return text_; }
  uint32_t BitmapId() const { return bitmapId_; }
  // Stores the id and loads the bitmap again for its size.
  void SetBitmapId(uint32_t id);
  int32_t Level() const { return level_; }
  int32_t State() const { return state_; }
  void SetState(int32_t state) { state_ = state; }
  CategoryTotalsNode* Node() const { return node_; }
  int IsTransactionRow() const;
  int HasNoChildren() const;
  // Loads the bitmap when needed, frees it, and gives the kept size.
  void GetBitmapSize(int& width, int& height);
  // Paints the row: bitmaps on screen (scale 1), lines on a printer.
  void DrawRow(HDC dc, const RECT& rect, int selected, int columns, const int* tabs, int listMode,
               int scale);

  // The masked transparent blit of a bitmap with white as the key.
  static void TransparentBlit(HDC dc, HBITMAP bitmap, int x, int y);

private:
  void Load();
  void Free();

  std::string text_;
  uint32_t bitmapId_;
  int32_t level_;
  int32_t state_ = kStateClosed;
  HBITMAP bitmap_ = nullptr;
  int width_ = 0, height_ = 0;
  CategoryTotalsNode* node_;
};

class OutlineList : public CListBox {
public:
  enum : int { kColumns = 5, kFirstTab = 212, kListModePages = 1000, kListModeDialog = 1001 };
  explicit OutlineList(CFont* font);
  ~OutlineList() override;

  int AddItem(const std::string& text, uint32_t bitmapId, int32_t level, CategoryTotalsNode* node);
  int InsertItem(int index, const std::string& text, uint32_t bitmapId, int32_t level,
                 CategoryTotalsNode* node);
  void SetColumnGap(int gap);
  void ResetColumnWidths();
  void SetListMode(int mode) { listMode_ = mode; }
  int ListMode() const { return listMode_; }
  int ColumnCount() const { return columnCount_; }
  const int* TabStops() const { return tabs_; }
  OutlineItem* ItemAt(int index) const;
  CFont* DrawingFont() const { return font_; }

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The messages the list box got, for the tests: the add and insert
  // messages are recorded after the row was measured.
  struct Trace {
    UINT message;
    int columnCount;
    int tab1;
    int entries;  // the list's entries when the message came
  };
  std::vector<Trace>* trace = nullptr;

private:
  void Measure(OutlineItem* item);
  void ComputeTabs();
  void OnLeftButton(WPARAM keys, LPARAM point);

  int tabs_[kColumns] = {0, 0, 0, 0, 0};
  int columnCount_ = kColumns;
  int listMode_ = 0;
  CFont* font_;
  int averageWidth_ = 0;
  int gap_ = 2;
  std::vector<int> widths_;
};
