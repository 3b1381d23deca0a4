#pragma once
// Win32 only. The card a page shows above its entries when it points to a
// reference item: the item's title, its type's caption as a link and
// picture, and two small buttons. Moving the mouse over the card turns the
// title blue and swaps the picture's cell; a click (or either button) opens
// the item. The return's reference list is reached through
// ReferenceItemSource, which the module that builds the list registers;
// without it no page makes a card.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "kit/ScrollPanel.h"
#include "render/nodes/PanelNode.h"
#include "render/nodes/PictureElement.h"
#include "render/nodes/TextElement.h"

class ButtonElement;
class DocumentObject;
class FormInstance;
class NameKey;
class WorkspaceWindow;

// The return's reference list as the card needs it.
class ReferenceItemSource {
 public:
  virtual ~ReferenceItemSource() = default;
  // The item-type id (25750-25764) the document's reference list offers
  // under the type text; 0 when it offers none.
  virtual uint16_t FindOfferedType(DocumentObject* document, const char* typeText) = 0;
  // 1 when the item type's file is there (the preparer may be asked for it).
  virtual int FindItemFile(DocumentObject* document, uint16_t type, CWnd* owner, int prompt) = 0;
  // The element list of the item's key.
  virtual void ShowElementList(DocumentObject* document, const char* key, uint16_t type) = 0;
  // The reference library's dialog at the document named by the text.
  virtual void OpenLibraryDocument(DocumentObject* document, const char* text, CWnd* owner) = 0;
  // The field's help page in the reference tool window: 1 when there is
  // one; ShowFieldPage opens the window at it.
  virtual int HasFieldPage(DocumentObject*, FormInstance*, const NameKey&) { return 0; }
  virtual StatusCode ShowFieldPage(DocumentObject*, FormInstance*, const NameKey&) { return kStatusOk; }

  static ReferenceItemSource* Get();
  static void Set(ReferenceItemSource* source);
};

enum : uint16_t {
  kReferenceCardTemplate = 25704,
  kReferenceFirstButton = 25705,
  kReferenceSecondButton = 25706,
  kReferenceFirstFace = 25715,
  kReferenceBackground = 25716,
  kReferenceSecondFace = 25717,
  kReferenceTypeStyles = 25720,
  kReferenceCursor = 25600,
  kReferenceCell = 5610,
  kItemTypeLibraryDocument = 25755,
};

class ReferenceWindow : public ScrollPanel {
  DECLARE_DYNAMIC(ReferenceWindow)
 public:
  enum : DWORD { kStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP };
  enum : UINT { kId = 0xFFFF };
  // Texts copied; the type id from the source (0 without a document or a
  // source, or for a type the list does not offer).
  ReferenceWindow(const char* typeText, const char* key, const char* title, WorkspaceWindow* workspace,
                  DocumentObject* document);
  ~ReferenceWindow() override;

  // A child of parent at the point, empty until the card sizes itself
  // from its template; FALSE when the window cannot be made.
  BOOL CreateCard(CWnd* parent, POINT at);

  // The types 25758-25764 shown as their base types.
  static uint16_t NormalizeType(uint16_t type);

  uint16_t GetTypeId() const { return typeId_; }
  const TextString& GetTypeText() const { return typeText_; }
  const TextString& GetKeyText() const { return keyText_; }
  const TextString& GetTitleText() const { return titleText_; }
  COLORREF GetTitleColour() const;
  // The occurrence of cell 5610 the type picture shows (1, or 2 hovered).
  int GetTypeOccurrence() const { return typeOccurrence_; }
  int HasButtons() const { return buttons_; }
  const TextString& GetCaption() const { return caption_; }
  RECT GetTitleRect() const { return title_.Rect(); }
  RECT GetCaptionRect() const { return captionNode_.Rect(); }
  void OpenItem();

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  StatusCode BuildCard();
  StatusCode LayoutFromTemplate();
  int MakeButtons();
  StatusCode SetupTexts();
  void SetHover(int hover);

  TextElement title_;
  TextElement captionNode_;
  PictureElement typePicture_;
  PictureElement firstFace_;
  PictureElement secondFace_;
  PanelNode frame_;
  std::unique_ptr<ButtonElement> firstButton_;
  std::unique_ptr<ButtonElement> secondButton_;
  TextString typeText_;
  uint16_t typeId_ = 0;
  TextString keyText_;
  TextString titleText_;
  TextString caption_;
  COLORREF colours_[8] = {};
  HCURSOR linkCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  WorkspaceWindow* workspace_;
  DocumentObject* document_;
  int buttons_ = 0;
  int hover_ = 0;
  int typeOccurrence_ = 1;
};
