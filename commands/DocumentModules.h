#pragma once
// The document's command modules after the library switch, in the order
// ProgramDocument attaches them (CommandNames.h), each a named command
// target under its fixed name that keeps what it is bound to. Each is, so
// far, what the document's attachment needs: its construction, its
// bindings and its name; the commands are not handled yet. LinkController
// (module 16) lives with the accounting-data link, NavigationModule
// (module 9) in NavigationModule.h.
#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "app/PrintCommand.h"
#include "foundation/ItemArray.h"

class CWnd;
class FormEngine;
class FormInstance;
class ReturnFileDocument;

// The companion objects two modules own: objects with only a virtual table.
class FirstModuleStrategy {
public:
  virtual ~FirstModuleStrategy() = default;
};
class SecondModuleStrategy {
public:
  virtual ~SecondModuleStrategy() = default;
};

// 2: bound to the document and the session's form engine.
class AddFormModule : public NamedCommandTarget {
public:
  AddFormModule(ReturnFileDocument* document, FormEngine* engine);
  ReturnFileDocument* GetDocument() const { return document_; }
  FormEngine* GetEngine() const { return engine_; }

private:
  ReturnFileDocument* document_;
  FormEngine* engine_;
};

// 3: bound to the document and a value (12209 from the document).
class ShowFormsModule : public NamedCommandTarget {
public:
  ShowFormsModule(ReturnFileDocument* document, uint32_t value);
  ReturnFileDocument* GetDocument() const { return document_; }
  uint32_t GetValue() const { return value_; }

private:
  ReturnFileDocument* document_;
  uint32_t value_;
};

// The check of one form instance; 4 is the document's.
class FormInstanceCommand : public NamedCommandTarget {
public:
  explicit FormInstanceCommand(ReturnFileDocument* document, const char* name = nullptr);
  ReturnFileDocument* GetDocument() const { return document_; }
  // The command is available: 1 at this level.
  virtual uint16_t IsEnabled() const { return 1; }

  // The instance being processed: null between runs.
  FormInstance* GetInstance() const { return instance_; }

private:
  ReturnFileDocument* document_;
  FormInstance* instance_ = nullptr;
};
class GuardedFormInstanceCommand : public FormInstanceCommand {
public:
  explicit GuardedFormInstanceCommand(ReturnFileDocument* document);
};

// 5: bound to nothing.
class EngineRangeModule : public NamedCommandTarget {
public:
  EngineRangeModule();
};

// 6: owns its companion object; bound to the document, whose return it
// prints (File > Print).
class PrintModule : public ReturnPrintCommand {
public:
  PrintModule(FirstModuleStrategy* companion, ReturnFileDocument* document);
  ~PrintModule() override;
  PrintModule(const PrintModule&) = delete;
  PrintModule& operator=(const PrintModule&) = delete;
  FirstModuleStrategy* GetCompanion() const { return companion_; }
  ReturnFileDocument* GetReturnDocument() const { return document_; }

private:
  FirstModuleStrategy* companion_;
  ReturnFileDocument* document_;
};

// A module over a list; 7 is the document's, with its list empty and its
// flag word 0.
class ListCommandModule : public NamedCommandTarget {
public:
  ListCommandModule(ReturnFileDocument* document, const char* name);
  ReturnFileDocument* GetDocument() const { return document_; }
  ItemArray& GetList() { return list_; }

private:
  ReturnFileDocument* document_;
  void* panel_ = nullptr;
  ItemArray list_;
  uint32_t word_ = 0;
};
class GuardedListCommandModule : public ListCommandModule {
public:
  explicit GuardedListCommandModule(ReturnFileDocument* document);
  uint16_t GetFlag() const { return flag_; }

private:
  uint16_t flag_ = 0;
};

// 8: bound to nothing.
class GuardedTextValueModule : public NamedCommandTarget {
public:
  GuardedTextValueModule();
};

// 10: bound to the document and a value (0); its command opens dialog 5658.
class PositionDialogModule : public NamedCommandTarget {
public:
  PositionDialogModule(ReturnFileDocument* document, uint32_t value);
  ReturnFileDocument* GetDocument() const { return document_; }
  uint32_t GetValue() const { return value_; }

private:
  ReturnFileDocument* document_;
  uint32_t value_;
};

// An on/off value of the active return; 11 is the document's.
class ReturnToggleModule : public NamedCommandTarget {
public:
  ReturnToggleModule(ReturnFileDocument* document, const char* name);
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
};
class GuardedReturnToggleModule : public ReturnToggleModule {
public:
  explicit GuardedReturnToggleModule(ReturnFileDocument* document);
};

// A module that owns a window (none yet); 12 is the document's.
class WindowOwnerModule : public NamedCommandTarget {
public:
  WindowOwnerModule(ReturnFileDocument* document, const char* name);
  ~WindowOwnerModule() override;
  WindowOwnerModule(const WindowOwnerModule&) = delete;
  WindowOwnerModule& operator=(const WindowOwnerModule&) = delete;
  ReturnFileDocument* GetDocument() const { return document_; }
  CWnd* GetWindow() const { return window_; }

private:
  ReturnFileDocument* document_;
  CWnd* window_ = nullptr;
};
class GuardedWindowOwnerModule : public WindowOwnerModule {
public:
  explicit GuardedWindowOwnerModule(ReturnFileDocument* document);
};

// A module that owns its companion object (the maker of its tool window),
// with no tool window or job yet; 13 is the document's.
class OwnerCommandModule : public NamedCommandTarget {
public:
  OwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document, const char* name);
  ~OwnerCommandModule() override;
  OwnerCommandModule(const OwnerCommandModule&) = delete;
  OwnerCommandModule& operator=(const OwnerCommandModule&) = delete;
  SecondModuleStrategy* GetCompanion() const { return companion_; }
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
  SecondModuleStrategy* companion_;
  CWnd* tool_ = nullptr;
};
class GuardedOwnerCommandModule : public OwnerCommandModule {
public:
  GuardedOwnerCommandModule(SecondModuleStrategy* companion, ReturnFileDocument* document);
  uint16_t GetFlag() const { return flag_; }

private:
  uint16_t flag_ = 0;
};

// 14: the document's part of the reference list; its list window's state
// starts cleared.
class ReferenceListModule : public NamedCommandTarget {
public:
  explicit ReferenceListModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }
  CWnd* GetListWindow() const { return listWindow_; }

private:
  ReturnFileDocument* document_;
  CWnd* listWindow_ = nullptr;
};

// 15: its command opens dialog 24000; five empty rectangles, two zero
// words and no window to start with.
class FormChooserModule : public NamedCommandTarget {
public:
  explicit FormChooserModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }
  CWnd* GetWindow() const { return window_; }

private:
  struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  ReturnFileDocument* document_;
  Box boxes_[5];
  uint32_t words_[2] = {};
  CWnd* window_ = nullptr;
};

// 17 and 18: bound to the document.
class Row4FormModule : public NamedCommandTarget {
public:
  explicit Row4FormModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
};
class FormPartsModule : public NamedCommandTarget {
public:
  explicit FormPartsModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
};

// 19: bound to the document; a null pointer and two zero words.
class LookupWindowModule : public NamedCommandTarget {
public:
  explicit LookupWindowModule(ReturnFileDocument* document);
  ReturnFileDocument* GetDocument() const { return document_; }

private:
  ReturnFileDocument* document_;
  void* window_ = nullptr;
  uint32_t words_[2] = {};
};

// 20: bound to the document under the fixed name it is given; told of each
// form window the document opens.
class ZoomCommandModule : public NamedCommandTarget {
public:
  ZoomCommandModule(ReturnFileDocument* document, const char* name);
  ReturnFileDocument* GetDocument() const { return document_; }
  // A new form window of the document; the last one is kept.
  void OnFormWindowOpened(CWnd* window) { lastWindow_ = window; }
  CWnd* GetLastFormWindow() const { return lastWindow_; }

private:
  ReturnFileDocument* document_;
  CWnd* lastWindow_ = nullptr;
};
