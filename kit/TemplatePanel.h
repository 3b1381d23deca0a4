#pragma once
// Win32 only. A panel laid out from a dialog template: its WM_CREATE reads
// the template RT_DIALOG "PANEL<id>" of the current resource module (the
// caller makes the right module current around Create) and makes one control
// per item through two virtual item operations:
//   CreateItem (every item; the base passes it to CreateControlItem),
//   CreateControlItem (the base makes the control: a bitmap button element
//     for an owner-drawn BUTTON, a system control for the class atoms
//     0x80-0x85, else a window of the registered class the item names).
// Each returns 1 when the item was made or skipped, 0 on failure. The first
// failure, a missing or malformed template, or an unknown class fails the
// creation (WM_CREATE answers -1): no half-built panel is shown.
//
// Each made control gets a LayoutRecord and then OnItemMade. Keyboard
// messages go to the system's dialog manager (Tab order = template order,
// Enter = the default button). Flags: composed (the panel's own drawing
// covers it all, so WM_ERASEBKGND answers 1) and broadcasts (the panel joins
// the application's broadcast list while it exists).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TextString.h"
#include "kit/DialogTemplate.h"
#include "kit/LayoutRecord.h"
#include "kit/PanelWindow.h"
#include "render/BitmapCache.h"

class HitList;

class TemplatePanel : public PanelWindow {
  DECLARE_DYNAMIC(TemplatePanel)
 public:
  static constexpr uint16_t kNoTemplate = 0xFFFF;

  // font null: the system's GUI font. The font is not owned.
  TemplatePanel(DocumentObject* owner, uint32_t titleId, uint16_t templateId, HFONT font, int composed,
                int broadcasts);
  TemplatePanel(CWnd* parent, uint32_t titleId, uint16_t templateId, HFONT font, int composed, int broadcasts);
  ~TemplatePanel() override;

  // The parent window given as owner (null when a document owns the panel).
  CWnd* GetOwnerWindow() const { return parent_; }

  virtual int CreateItem(const TemplateItem& item);
  virtual int CreateControlItem(const TemplateItem& item);
  // After a control was made for the item (register tips here).
  virtual void OnItemMade(const TemplateItem& item, CWnd* control);
  // Makes the control of an owner-drawn button item: a ButtonElement on the
  // panel's root node, sized by its face cell, with the item's tip id; null
  // on failure (no bitmap or face).
  virtual CWnd* MakeButton(const TemplateItem& item);
  // The bitmap of a button item: cx of the current resource module, its
  // table of the same id.
  virtual BitmapKey ButtonKey(const TemplateItem& item);

  void SetPanelFont(HFONT font);
  HFONT GetPanelFont() const { return font_; }
  // The title's string id; the window text follows.
  virtual void SetTitle(uint32_t stringId);
  // Puts the focus on the first (last when backward) tab stop, a radio group
  // standing for its checked member; 1 when placed.
  virtual int PlaceFocus(HWND previous, int backward, int fromParent, int reason);
  // The panel's default push button (DM_GETDEFID), 0 for none.
  UINT GetDefaultId() const;

  const std::vector<LayoutRecord>& LayoutRecords() const { return records_; }
  void AddLayoutRecord(const LayoutRecord& record) { records_.push_back(record); }
  const LayoutRecord* FindLayoutRecord(uint16_t id) const;
  // One pass of the resize rule at the current client size.
  virtual void LayoutStep();
  CRect GetTemplateRect() const { return templateRect_; }
  uint16_t GetTemplateId() const { return templateId_; }
  int IsComposed() const { return composed_; }
  int Broadcasts() const { return broadcasts_; }
  // The index of the item that failed the creation (-1: none).
  int FailedItem() const { return failedItem_; }

  // Docked: the panel's parent is the shell's dock bar of its alignment.
  BOOL IsDocked() const;
  // Moves a docked panel into its companion frame (a popup tool frame), or
  // a floating one onto the dock bar of the alignment (0x2800 the top),
  // closing the frame it leaves. 0, or 25005 when there is no dock bar or
  // no frame could be made (the panel stays where it was).
  StatusCode ToggleDock(DWORD alignment);

  // The menu resource of the template's id, its first popup at the point.
  void ShowContextMenu(UINT keyFlags, CPoint client);
  virtual BOOL EraseBackground(CDC* pDC);
  // The frame the panel uses when it floats: CreateFrame(1).
  virtual PanelFrame* CreateCompanion() { return CreateFrame(1); }
  // The base finds nothing.
  virtual StatusCode Search(uint32_t unused, const TextString& query, HitList& hits);

  BOOL PreTranslateMessage(MSG* pMsg) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnGetDefId(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  // Keeps a control object the panel made (destroyed with the panel).
  CWnd* Adopt(std::unique_ptr<CWnd> control);
  // Records the control's layout and registers it with the panel.
  void Register(const TemplateItem& item, CWnd* control);

 private:
  CWnd* parent_ = nullptr;
  uint16_t templateId_;
  HFONT font_;
  int composed_, broadcasts_;
  bool registered_ = false;
  DWORD dockAlignment_ = 0x2800;
  CRect templateRect_;
  int failedItem_ = -1;
  std::vector<LayoutRecord> records_;
  std::vector<std::unique_ptr<CWnd>> controls_;
};
