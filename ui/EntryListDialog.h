#pragma once
// The name/value entries of a session shown as text in edit control 1000,
// one "name: value" line each. The template is the caller's.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "framework/Controls.h"
#include "framework/DataExchange.h"
#include "ui/BaseDialog.h"

// What the dialog lists: a count, and the entry of an index (false when the
// index gives none), each with a name and a value text.
class EntrySource {
 public:
  virtual ~EntrySource() = default;
  virtual uint16_t GetEntryCount() const = 0;
  virtual bool GetEntry(uint16_t index, const char** name, const char** value) const = 0;
};

class EntryListDialog : public BaseDialog {
  DECLARE_DYNAMIC(EntryListDialog)
 public:
  EntryListDialog(UINT templateId, EntrySource* session);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  CEdit& GetEdit() { return edit_; }
  // The dialog's text of the session's entries.
  static CString FormatEntries(const EntrySource& session);

 private:
  EntrySource* session_;
  CEdit edit_;
};
