#pragma once
// Win32 only. The entries of one interview page, in the engine's order: the
// list builds them (control ids from 5001, never repeated on a page), lays
// them out in the page's content rectangle (natural sizes, then the value
// controls of each column aligned, then trailing buttons moved to the
// page's bottom right), routes their notifications and picks the window
// that takes the focus. Each entry owns the windows that present it.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "pages/PageEngine.h"
#include "pages/interview/InterviewEngine.h"
#include "reference/EntryLabelWindow.h"

class BitmapKey;
class ButtonElement;
class FormInstance;
class InputEntryList;
class PageController;

class InputEntry : public EngineEntryBase, public LabelLinkSource {
 public:
  InputEntry(StatusCode* status, InputEntryList* list, uint16_t position, uint16_t* nextId);
  ~InputEntry() override;
  InputEntry(const InputEntry&) = delete;
  InputEntry& operator=(const InputEntry&) = delete;

  virtual HWND FindControl(uint16_t id);
  virtual HWND OwnsWindow(HWND window);
  virtual StatusCode Layout(const RECT& area, RECT* running, InputEntry* previous, uint16_t* maxRight,
                            uint16_t* maxBottom);
  virtual HWND GetTabStopWindow() { return first_; }
  virtual void Show();
  // Puts the current value into the controls; never writes the return.
  virtual StatusCode Refresh() { return kStatusOk; }
  // Writes the value the controls show to the field or variable.
  virtual StatusCode Store() { return kStatusOk; }
  // Commits what the entry holds before the page moves on: 0 when a value
  // was refused and the page must wait (the refusal is on its way), else 1
  // with the status of the store.
  virtual int CommitPending(StatusCode* status) {
    *status = Store();
    return 1;
  }
  virtual int OnCommand(StatusCode* result, WPARAM wParam, LPARAM lParam, uint16_t* finished, uint16_t* moved);
  virtual StatusCode SyncEditWindow() { return kStatusOk; }

  InputEntryList* GetList() const { return list_; }
  uint16_t GetPosition() const { return position_; }
  const TextString& GetLabel() const { return label_; }
  HWND GetFirstControl() const { return first_; }
  HWND GetSecondControl() const { return second_; }
  uint16_t column = 0;
  int16_t extraWidth = 0;
  int16_t NewGroup() const { return newGroup_; }

  // Places a window of width x height by the placement (0 same place, 1 to
  // the right, 2 below, 3 a new line, 4 a new column), in workspace
  // coordinates; the running rectangle becomes the window's.
  StatusCode Place(int32_t placement, const RECT& area, RECT* running, uint16_t maxRight, uint16_t maxBottom,
                   HWND window, int width, int height);
  // The extent of a text in the window's font (or the entry font).
  SIZE MeasureText(HWND window, const char* text);
  // The label with every '&' doubled.
  static StatusCode AppendEscaped(const char* source, TextString* target);
  // The field the entry edits, in the page's bound instance: its number,
  // sub-position, kind (1: one field per choice after it) and value as
  // display text; 118 without a bound instance.
  StatusCode ResolveField(FormInstance** instance, uint16_t* field, uint16_t* sub, uint8_t* kind, TextString* text);
  // The 1-based choice that matches the current value, 0 for none; the
  // index is left alone when there is no value.
  StatusCode FindCurrentChoice(uint16_t* index, TextString* text);
  // Stores choice (1-based) as the value, or text for the choice when given.
  // In a group of one field per choice the choice's field becomes 1 and the
  // others 0.
  StatusCode WriteChoice(uint16_t choice, int16_t notify, const TextString* text);
  // Non-zero when the entry's field has a page its label links to (the
  // engine marks the entry linked, and the page's reference list has the
  // field's page).
  int IsLinked();
  // Opens the field's page; 0 when the entry has no link.
  StatusCode FollowLink() override;
  // The linked label: with a point (the label's client coordinates),
  // non-zero on its text; without, draws it underlined in the link colour.
  int LayoutLabel(const POINT* point, CWnd* window) override;
  // Moves the page's field binding to the field the window edits.
  StatusCode SetFocusTo(HWND window);
  // SetFocusTo, then the page tab shows the line that has the focus.
  StatusCode TakeFocus(HWND window);
  // Which choice (1-based) the window stands for; 0 for none.
  virtual uint16_t ChoiceOfWindow(HWND) { return 0; }
  // Upper-cased, trimmed.
  static std::string Normalise(const std::string& text);

 protected:
  HWND MakeWindow(const char* cls, const char* text, DWORD style, uint16_t* nextId);
  // The bound form copy and the entry's field when the entry is linked;
  // null otherwise.
  FormInstance* LinkedField(NameKey* field);
  // The label text control: an EntryLabelWindow when the entry is linked,
  // else a static text.
  HWND MakeLabel(DWORD style, uint16_t* nextId);
  // A bitmap of the workspace's resource library with its style table.
  BitmapKey EntryKey(uint16_t bitmap, uint16_t styles) const;
  // Creates the owner-drawn element as a tab stop of the entry parent with
  // the next control id, in the workspace's entry font; null on failure.
  HWND MakeElement(ButtonElement* element, const char* caption, DWORD style, uint16_t* nextId);
  // The workspace's entry font.
  void SetEntryFont(HWND window);

  InputEntryList* list_;
  uint16_t position_;
  TextString label_;
  int16_t newGroup_ = 0;
  HWND first_ = nullptr, second_ = nullptr;
  std::vector<HWND> choices_;  // a radio entry's buttons
  std::unique_ptr<EntryLabelWindow> linkLabel_;
};

class InputEntryList {
 public:
  explicit InputEntryList(PageController* controller);
  ~InputEntryList();

  StatusCode Build(uint16_t count);
  StatusCode CreateEntry(uint16_t position, uint16_t* nextId);
  StatusCode Clear();
  bool IsEmpty() const { return empty_ != 0; }
  size_t Count() const { return entries_.size(); }
  InputEntry* At(size_t i) const { return i < entries_.size() ? entries_[i].get() : nullptr; }

  StatusCode Layout(const RECT& area);
  StatusCode LayoutAligned(const RECT& area);
  void AssignColumns(uint16_t* columns);
  StatusCode FitTrailingButtons(const RECT& content, int32_t pageBottom);
  StatusCode RefreshAll();
  // Commits every entry; 0 when one refused its value (the page waits).
  int CommitAll(StatusCode* status);
  // The edit windows show their fields again (another window changed the
  // instance).
  StatusCode SyncEditWindows();
  void ShowAll();
  InputEntry* FindByControlId(uint16_t id);
  InputEntry* FindByWindow(HWND window);
  int OnControlNotify(StatusCode* result, WPARAM wParam, LPARAM lParam, uint16_t* finished, uint16_t* moved);
  HWND FindFocusWindow();
  uint16_t GetBottom() const { return bottom_; }
  int IsAligning() const { return aligning_; }

  PageController* GetPageController() const { return controller_; }
  PageEngine* GetEngine() const;
  HWND GetEntryParent() const;
  HWND GetWorkspace() const;
  // The window's rectangle in the workspace's client coordinates.
  RECT GetWindowRectInWorkspace(HWND window) const;

 private:
  PageController* controller_;
  std::vector<std::unique_ptr<InputEntry>> entries_;
  uint16_t aligning_ = 0;
  uint16_t empty_ = 0;
  uint16_t bottom_ = 0;
};
