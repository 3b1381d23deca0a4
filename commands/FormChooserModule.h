#pragma once
// The form chooser: a resizable modal dialog (template 24000) that lists the
// active return's form instances, indented by nesting depth, or the named
// entries of its library, and the document module whose two commands run it
// and show what was picked. The module keeps the dialog's layout and its
// named-entry row between runs.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "engine/EntryList.h"
#include "foundation/RootObject.h"
#include "foundation/Status.h"
#include "kit/ListControl.h"
#include "ui/BaseDialog.h"

class CCmdUI;
class FormChooserDialog;
class FormInstance;
class ReturnFileDocument;

#define ID_CMD_CHOOSE_ENTRY 24130  /* the chooser in the named-entries view */
#define ID_CMD_CHOOSE_FORM 24131   /* the chooser in the forms view */

enum : UINT {
  kIdChooserAccept = 24000,
  kIdChooserRunCommand = 24001,
  kIdChooserForms = 24002,
  kIdChooserEntries = 24003,
  kIdChooserList = 24004,
  kIdChooserWidthBound = 24006,
  kIdChooserClose = 24009,
  kIdsChooserEmptyMark = 24050,  // appended to a form that holds no value
};

// What a chooser's list shows: it fills the list, takes the accepted row and
// follows the document's notices.
class ListFiller : public RootObject {
 public:
  explicit ListFiller(FormChooserDialog* dialog) : dialog_(dialog) {}
  virtual void Fill(CListBox& list) = 0;
  virtual void Accept(CListBox& list) = 0;
  virtual void OnSelect(CListBox&) {}
  // Pending form work finished.
  virtual void OnRefresh(CListBox& list) = 0;
  // The object is about to be removed from the return.
  virtual void OnInstanceRemoved(CListBox& list, void* object) = 0;

 protected:
  FormChooserDialog* dialog_;
};

class FormListFiller : public ListFiller {
 public:
  using ListFiller::ListFiller;
  void Fill(CListBox& list) override;
  void Accept(CListBox& list) override;
  void OnRefresh(CListBox& list) override { Fill(list); }
  void OnInstanceRemoved(CListBox& list, void* object) override;
  // The number of parents above the instance.
  uint16_t Level(const FormInstance* instance);

 private:
  uint16_t level_ = 0;
};

class NamedEntryListFiller : public ListFiller {
 public:
  using ListFiller::ListFiller;
  void Fill(CListBox& list) override;
  void Accept(CListBox& list) override;
  void OnRefresh(CListBox& list) override;
  void OnInstanceRemoved(CListBox&, void*) override {}
};

// 15: the chooser's commands, and what the dialog finds again at its next run.
class FormChooserModule : public NamedCommandTarget {
 public:
  enum { kDialogBox, kListBox, kAcceptBox, kCommandBox, kCloseBox, kBoxCount };

  explicit FormChooserModule(ReturnFileDocument* document);
  ~FormChooserModule() override;
  ReturnFileDocument* GetDocument() const { return document_; }
  CWnd* GetWindow() const;

  void OnChooseForm() { RunChooser(0); }
  void OnChooseFormAlt() { RunChooser(1); }
  void OnUpdateChoose(CCmdUI* ui);
  // Runs the dialog (flag 1: forms view, 0: named entries) unless one is
  // open; an accepted choice is shown.
  void RunChooser(uint32_t flag);
  // Shows the accepted choice (a named entry's instance made when the
  // return has none yet), else the instance shown last; its status.
  StatusCode CreateChosenForm();
  int IsChooserOpen() const { return dialog_ != nullptr ? 1 : 0; }
  int32_t GetListSelection() const { return listSelection_; }
  void SetListSelection(int32_t row) { listSelection_ = row; }

  // The dialog's part of the state.
  RECT& Box(int which) { return boxes_[which]; }
  void SetChosenInstance(FormInstance* instance) { chosenInstance_ = instance; }
  void SetChosenEntry(const NamedEntry* entry) { chosenEntry_ = entry; }
  FormInstance* GetChosenInstance() const { return chosenInstance_; }
  const NamedEntry* GetChosenEntry() const { return chosenEntry_; }
  FormInstance* GetLastInstance() const { return lastInstance_; }
  // Runs the document's form-instance command on the instance (the dialog's
  // button 24001).
  virtual void RunInstanceCommand(FormInstance* instance);

 protected:
  // The modal run's answer; a test replaces it.
  virtual int RunDialog(FormChooserDialog& dialog);

 private:
  StatusCode ResolveEntry(FormInstance** instance, uint16_t* field);

  ReturnFileDocument* document_;
  FormChooserDialog* dialog_ = nullptr;
  RECT boxes_[kBoxCount] = {};
  int32_t listSelection_ = 0;
  const NamedEntry* chosenEntry_ = nullptr;
  FormInstance* chosenInstance_ = nullptr;
  FormInstance* lastInstance_ = nullptr;

  DECLARE_MESSAGE_MAP()
};

class FormChooserDialog : public BaseDialog {
  DECLARE_DYNAMIC(FormChooserDialog)
 public:
  FormChooserDialog(FormChooserModule* owner, uint32_t initialView);
  ~FormChooserDialog() override;

  FormChooserModule* GetOwner() const { return owner_; }
  ListControl& GetList() { return list_; }
  ListFiller* GetFiller() const { return filler_; }
  SIZE GetMinTrackSize() const { return minTrack_; }

  BOOL OnInitDialog() override;
  void SetView(uint32_t forms);
  void RebuildList();
  // 1 when button 24001 may run: the forms view, unless the document's
  // navigation switch is on with screen 93, 94, 95, 98 or 99.
  int CanRunInstanceCommand();
  void RunInstanceCommand();
  void Accept();
  void Cancel();
  void UpdateLayout();
  void ApplyLayout();

 protected:
  void OnOK() override {}
  void OnCancel() override { Cancel(); }
  void OnIdleUpdate() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg LRESULT OnRefreshNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInstanceGoneNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  FormChooserModule* owner_;
  uint32_t initialView_;
  ListFiller* filler_ = nullptr;
  ListControl list_;
  SIZE minTrack_ = {0, 0};
};
