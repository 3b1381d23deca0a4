#pragma once
// Win32 only. Two bases of the workspace's panels:
// - ItemTablePanel: a template panel that listens to an item table (once,
//   however often it is made to listen) and does nothing with the four
//   notices until a subclass does;
// - MarkedItemWindow: a strip of button elements, one per screen family,
//   that highlights the family of a screen code and sets the bits of the
//   codes its buttons stand for in the return's navigation mask.
#include <windows.h>

#include <cstdint>

#include "document/ItemTable.h"
#include "foundation/Status.h"
#include "kit/ElementStrip.h"
#include "kit/TemplatePanel.h"

class NavigationContext;

class ItemTablePanel : public TemplatePanel, public ItemTableListener {
  DECLARE_DYNAMIC(ItemTablePanel)
 public:
  ItemTablePanel(DocumentObject* document, uint32_t value, uint16_t templateId, HFONT font,
                 DocumentItemTable* table);
  ~ItemTablePanel() override;

  DocumentItemTable* GetItemTable() const { return table_; }

  virtual StatusCode OnRowChanged(uint16_t) { return 0; }
  virtual StatusCode OnSelectionChanged(uint16_t, uint16_t) { return 0; }
  virtual StatusCode OnRowsInserted(uint16_t, uint16_t) { return 0; }
  virtual StatusCode OnRowsRemoved(uint16_t, uint16_t) { return 0; }

  // ItemTableListener, forwarded to the four above.
  void OnRefresh(uint16_t position) override { OnRowChanged(position); }
  void OnSelect(uint16_t now, uint16_t old) override { OnSelectionChanged(now, old); }
  void OnInsert(uint16_t position, uint16_t count) override { OnRowsInserted(position, count); }
  void OnDelete(uint16_t position, uint16_t count) override { OnRowsRemoved(position, count); }

 private:
  DocumentItemTable* table_;
};

// What the strip asks of the command side: the screen family (1-7) of a
// screen code, 0 when no workspace module is there.
class ScreenFamilySource {
 public:
  virtual ~ScreenFamilySource() = default;
  virtual int ClassifyScreenCode(uint16_t code) = 0;
};

class MarkedItemWindow : public ElementStrip {
  DECLARE_DYNAMIC(MarkedItemWindow)
 public:
  explicit MarkedItemWindow(uint32_t value = 0) : value_(value) {}

  void SetFamilySource(ScreenFamilySource* source) { families_ = source; }
  void SetNavigationContext(NavigationContext* context) { context_ = context; }
  // Selects the item of the code's screen family; 0 without a family
  // source, 10250 when the strip has no such item.
  StatusCode SelectByModule(uint16_t code);
  StatusCode SetMark(uint32_t unused, uint16_t mark, int32_t x, int32_t y, uint32_t unused2);
  // Sets the bit of the argument's code in the navigation mask: the code,
  // or 0 when there is no code or its bit was set already.
  uint16_t MarkCode(uint32_t argument, int flag);

  uint16_t GetMark() const { return mark_; }
  POINT GetMarkPoint() const { return {x_, y_}; }
  uint32_t GetWindowValue() const { return value_; }

 protected:
  // The code an argument stands for (0: none); the base takes it as is.
  virtual uint16_t CodeFor(uint32_t argument) { return static_cast<uint16_t>(argument); }
  virtual void RefreshItems() {}
  virtual void MarkItem(int) {}
  virtual void UpdateItem(int) {}

 private:
  uint32_t value_;
  int32_t x_ = 0, y_ = 0;
  uint16_t mark_ = 0;
  ScreenFamilySource* families_ = nullptr;
  NavigationContext* context_ = nullptr;
};
