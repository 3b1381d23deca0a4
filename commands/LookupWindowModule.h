#pragma once
// 19: the document's find panel. Its command is enabled while the library
// the library switch resolves the active return to is in the document set's
// resources with flag 0x1; it opens the panel (template 25400) in a tool
// frame of the main window, or brings the panel it opened before to the
// front. The panel searches the library's phrase file: the program folder's
// file named by string 11357, read only for a library with flag 16. A phrase
// found goes to its form's first copy at its field. It searches the rows of
// the file's item table too (the workspace's list): a row found is selected
// and its screen or form shown.
//
// Win32 only.
#include <windows.h>

#include <memory>
#include <string>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "search/SearchSource.h"
#include "ui/FindPanel.h"

class CCmdUI;
class FormCatalog;
class ItemSearchSource;
class ReturnFileDocument;

#define ID_CMD_FIND 24132  /* the find panel over the return's phrases */

enum : uint32_t {
  kLibraryFlagLookup = 0x1,    // the lookup window may open on the library's returns
  kLibraryFlagPhrases = 0x10,  // the library has a phrase file
};
enum : uint16_t { kIdsPhraseFile = 11357 };

// The folder and the file name joined by one backslash (the folder may end
// in one already); the name alone without a folder.
std::string PhraseFilePath(const std::string& folder, const std::string& name);

// The library the library switch resolves the document's active return to
// (the main library at the top of its chain), found in the document file's
// resources; null without a return, a switch module or such a library.
FormCatalog* ResolvedLibrary(ReturnFileDocument* document);

// A phrase of the phrase file: going to it shows the first copy of its
// form in the document at its field (field 0 when the form has no field of
// that name). 200 without the document, its active return or the form.
class PhraseFormHit : public PhraseHit {
 public:
  explicit PhraseFormHit(ReturnFileDocument* document) : document_(document) {}
  StatusCode GoTo() override;

 private:
  ReturnFileDocument* document_;
};

// The phrase file of the document's resolved library. folder: where the
// file lies (empty: the program folder).
class ReturnPhraseSource : public PhraseSource {
 public:
  explicit ReturnPhraseSource(ReturnFileDocument* document, std::string folder = std::string());
  // Nothing, with status 0, for a library without flag 16 and for a
  // missing, short or foreign file.
  StatusCode Search(uint32_t unused, const SearchQuery& query, HitList& hits) override;

 protected:
  PhraseHit* MakeHit(const PhraseRecord& record) override;

 private:
  ReturnFileDocument* document_;
  std::string folder_;
};

// The module's panel: it floats in a tool frame of the main window (kind
// 1; kind 0 an MDI child), and leaves the document's window list and
// deletes itself when its window goes.
class LookupPanel : public FindPanel {
 public:
  LookupPanel(FindPanel** holder, DocumentObject* document) : FindPanel(holder, document) {}
  PanelFrame* CreateFrame(int kind) override;
  // The frame that holds the panel: it is closed when the panel goes
  // without it (the document closing its windows).
  void SetHolderFrame(HWND frame) { frame_ = frame; }

 protected:
  void PostNcDestroy() override;

 private:
  HWND frame_ = nullptr;
};

class LookupWindowModule : public NamedCommandTarget {
 public:
  explicit LookupWindowModule(ReturnFileDocument* document);
  // Destroys the panel's frame when the panel is open.
  ~LookupWindowModule() override;
  LookupWindowModule(const LookupWindowModule&) = delete;
  LookupWindowModule& operator=(const LookupWindowModule&) = delete;

  ReturnFileDocument* GetDocument() const { return document_; }
  // The open panel; null before the first opening and once its window went.
  FindPanel* GetWindow() const { return window_; }
  // 1 when the resolved library has flag 0x1, else 0.
  int CanOpen() const;
  // Opens the panel, or shows the open one and focuses its query. 0; 6 when
  // the command is not available; 3 when the panel cannot be made; the
  // document's refusal (25005) when the main window does not take it.
  StatusCode OpenLookup();
  // Where the phrase source reads the phrase file; set before the first
  // opening (empty: the program folder).
  void SetPhraseFolder(const std::string& folder) { phraseFolder_ = folder; }

  afx_msg void OnOpenLookup();
  afx_msg void OnUpdateOpenLookup(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  ReturnFileDocument* document_;
  FindPanel* window_ = nullptr;
  std::unique_ptr<ReturnPhraseSource> phrases_;
  std::unique_ptr<ItemSearchSource> items_;
  std::string phraseFolder_;
};
