#pragma once
// Win32 only. Popups that show a short library text (a definition) in a
// modal window next to the link that asked for it (template 25605): the
// text pane comes from the library's factory, the window is sized to the
// text, and a click anywhere outside it closes it (result 2). A link
// followed inside the popup closes it and goes to the popup's parent (2032).
// ReferencePopupDialog shows a referenced place on a yellow ground.
#include <windows.h>

#include "reference/LibrarySource.h"
#include "reference/LibraryTextVariants.h"
#include "reference/ReferenceItem.h"
#include "ui/BaseDialog.h"

enum : uint16_t { kDialogLibraryPopup = 25605 };

class LibraryPopupDialog : public BaseDialog {
 public:
  LibraryPopupDialog(CWnd* parent, LibrarySource* styleSource, LibraryFactory* contentMaker,
                     const ReferenceItem* target, int anchorLeft, int anchorTop, int anchorRight, int anchorBottom,
                     COLORREF background);
  ~LibraryPopupDialog() override;

  BOOL OnInitDialog() override;
  // The client size for content of that size; the window, its text and
  // Close placed for it.
  SIZE ComputeSize(int width, int height);
  LibraryTextWindow* GetContent() const { return content_; }
  // The result the popup ended with; 0 while open.
  int GetEndCode() const { return endCode_; }
  static const int kBorder = 5;

 protected:
  void End(int code);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnFollowLink(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  LibrarySource* source_;
  LibraryFactory* maker_;
  ReferenceItem target_;
  bool hasTarget_;
  RECT anchor_;
  COLORREF background_;
  int rightDistance_ = 0, bottomDistance_ = 0;
  LibraryTextWindow* content_ = nullptr;
  bool closePressed_ = false;
  int endCode_ = 0;

 private:
  // The point (dialog client) forwarded to the content in its coordinates.
  bool Forward(UINT message, UINT flags, CPoint point);
  bool InClose(CPoint point) const;
};

class ReferencePopupDialog : public LibraryPopupDialog {
 public:
  ReferencePopupDialog(CWnd* parent, LibrarySource* source, LibraryFactory* factory, const ReferenceItem& reference,
                       const RECT& link);
  // The text takes the marks setting of the library window showing the source.
  BOOL OnInitDialog() override;
};
