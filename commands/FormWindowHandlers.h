#pragma once
// The eight handlers ProgramDocument attaches to each form window's own
// handler list, in the order of CommandNames.h: named command targets
// that keep what they are bound to (their commands are not handled yet);
// the window owns them and deletes them with it.
#include <cstdint>

#include "app/NamedCommandTarget.h"

class CWnd;
class FormEngine;
class FormInstance;
class ReturnFileDocument;

// An object, its data and a value under a fixed name.
class WindowDataHandlerBase : public NamedCommandTarget {
public:
  WindowDataHandlerBase(void* object, void* data, uint32_t value, const char* name);
  void* GetBoundObject() const { return object_; }
  void* GetData() const { return data_; }
  uint32_t GetValue() const { return value_; }

private:
  void* object_;
  void* data_;
  uint32_t value_;
};
class WindowDataHandler : public WindowDataHandlerBase {
public:
  WindowDataHandler(void* object, void* data, uint32_t value, const char* name = nullptr);
};
// 1: the window's instance, its document and a text id (12210).
class ConfirmingDataHandler : public WindowDataHandler {
public:
  ConfirmingDataHandler(FormInstance* instance, ReturnFileDocument* document, uint32_t textId);
  FormInstance* GetInstance() const { return static_cast<FormInstance*>(GetBoundObject()); }
  ReturnFileDocument* GetDocument() const { return static_cast<ReturnFileDocument*>(GetData()); }
};

// 2: the window, under a name (the table's when null).
class WindowCommandHandler : public NamedCommandTarget {
public:
  explicit WindowCommandHandler(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }

private:
  CWnd* window_;
};

// 3: the window and a value (0), under a name.
class WindowValueHandler : public NamedCommandTarget {
public:
  explicit WindowValueHandler(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }
  uint32_t GetValue() const { return value_; }

private:
  CWnd* window_;
  uint32_t value_ = 0;
};

// 4: one pointer, under a name.
class NamedDataHandler : public NamedCommandTarget {
public:
  explicit NamedDataHandler(void* data, const char* name = nullptr);
  void* GetData() const { return data_; }

private:
  void* data_;
};

// 5: the window.
class FieldWindowModule : public NamedCommandTarget {
public:
  explicit FieldWindowModule(CWnd* window);
  CWnd* GetWindow() const { return window_; }

private:
  CWnd* window_;
};

// 6 and 7: the window, under a name.
class BoundFormModeOneCommand : public NamedCommandTarget {
public:
  explicit BoundFormModeOneCommand(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }

private:
  CWnd* window_;
};
class BoundFormModeTwoCommand : public NamedCommandTarget {
public:
  explicit BoundFormModeTwoCommand(CWnd* window, const char* name = nullptr);
  CWnd* GetWindow() const { return window_; }

private:
  CWnd* window_;
};

// 8: the window and the session's form engine.
class EngineWindowHandler : public NamedCommandTarget {
public:
  EngineWindowHandler(CWnd* window, FormEngine* engine);
  CWnd* GetWindow() const { return window_; }
  FormEngine* GetEngine() const { return engine_; }

private:
  CWnd* window_;
  FormEngine* engine_;
};
