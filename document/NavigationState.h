#pragma once
// The file-scope component 10000: where the user was. The screen code and
// library name for libraries with flag 0x10000 (first pair), for the others
// (second pair) and a third pair; two switches chosen the same way; a mask
// of numbered bits 1..32; the workspace's tab; two values of the workspace
// factory; a stored library name and the list of visited names; and the
// entry pages' helper of the active return (InterviewHelper), made on demand.
//
// Stored form, layout 13: first name, third name, u16 version, u16 first
// screen, u16 third screen, i16 first switch, i16 stored word, u32 mask, u16
// factory word 1, u16 factory word 2, i16 second switch, u16 second screen,
// second name, library name, u16 marker 3, visited list, u16 tab id (texts as
// TextString::WriteTo stores them). Older layouts are read by their version
// (a first word of 10091 or more is a layout without version); reading one
// resets the first and second screens to 10100, and the component is written
// back as layout 13.
#include <cstdint>

#include "document/DocumentComponent.h"
#include "foundation/TextString.h"

extern const char* const kNavigationDefaultName;  // the initial library names
extern const char* const kVisitedSeparator;       // ends each visited name

// What the operations need of the document: its library's flag 0x10000,
// the library name the library-switch module resolves, and the library name
// of the active return.
class NavigationContext {
public:
  virtual ~NavigationContext() = default;
  virtual DocumentFile* GetFile() = 0;
  virtual bool LibraryHasFlag10000() = 0;
  virtual StatusCode ResolveLibraryName(TextString& out) = 0;
  virtual StatusCode ActiveLibraryName(TextString& out) = 0;
};

class InterviewHelper;
class FormDocument;

class NavigationState : public DocumentComponent {
public:
  enum : uint16_t { kKey = 10000, kVersion = 13, kDefaultScreen = 10100, kLayoutMarker = 3, kNoTab = 0xFFFF };
  enum : uint32_t { kLibraryHasHelper = 1 };  // library flag: its returns use the helper
  NavigationState() = default;
  NavigationState(StatusCode* status, DocumentFile* file);
  // Deletes the helper (then the release step).
  ~NavigationState() override;

  // The file's component; a new one takes the resolved library name as its
  // first and third names. 10250 without a context or file.
  static NavigationState* GetOrCreate(StatusCode& status, NavigationContext* context);

  bool TestBit(uint16_t n) const { return n >= 1 && n <= 32 && (mask_ >> (n - 1)) & 1; }
  void SetBit(uint16_t n, bool on);
  int16_t GetFirstSwitch() const { return firstSwitch_; }
  int16_t GetSecondSwitch() const { return secondSwitch_; }
  void SetFirstSwitch(int16_t value);
  void SetSecondSwitch(int16_t value);
  // The first switch for a library with flag 0x10000, else the second.
  int16_t GetSwitch(bool flag10000) const { return flag10000 ? firstSwitch_ : secondSwitch_; }
  void SetSwitch(bool flag10000, int16_t value);

  // The (screen code, library name) pairs.
  void GetFirstScreen(uint16_t& code, TextString& name) const { GetPair(0, code, name); }
  void GetSecondScreen(uint16_t& code, TextString& name) const { GetPair(1, code, name); }
  void GetThirdScreen(uint16_t& code, TextString& name) const { GetPair(2, code, name); }
  // Store the code and the name; a null name stores the library name of the
  // context's active return (nothing is stored when that fails; an empty
  // name without a context).
  StatusCode SetFirstScreen(uint16_t code, const char* name, NavigationContext* context = nullptr) {
    return SetPair(0, code, name, context);
  }
  StatusCode SetSecondScreen(uint16_t code, const char* name, NavigationContext* context = nullptr) {
    return SetPair(1, code, name, context);
  }
  StatusCode SetThirdScreen(uint16_t code, const char* name, NavigationContext* context = nullptr) {
    return SetPair(2, code, name, context);
  }
  // The first pair for a library with flag 0x10000, else the second.
  void GetScreen(bool flag10000, uint16_t& code, TextString& name) const { GetPair(flag10000 ? 0 : 1, code, name); }
  // With a null name: the pair of the library flag and the active return's
  // library name; with a name: the first pair when it is the resolved name.
  StatusCode SetScreen(NavigationContext& context, uint16_t code, const char* name);
  bool IsVisited(const char* name) const;
  StatusCode AppendVisited(const char* name);
  uint16_t GetTabId() const { return tabId_; }
  void SetTabId(uint16_t id);
  // Marks the file modified, changing nothing.
  void MarkChanged() { MarkFileModified(); }
  uint32_t GetFactoryWord1() const { return factory1_; }
  uint32_t GetFactoryWord2() const { return factory2_; }
  void SetFactoryWord1(uint32_t v) { factory1_ = v; }
  void SetFactoryWord2(uint32_t v) { factory2_ = v; }
  const TextString& GetLibraryName() const { return libraryName_; }
  StatusCode SetLibraryName(const char* text) { return libraryName_.AssignText(text); }
  uint32_t GetMask() const { return mask_; }

  // The file's active return, or null.
  FormDocument* GetActiveDocument() const;
  // The helper of the active return when its library has kLibraryHasHelper,
  // made for it on first use; else null (also without a registered factory;
  // a failure to make one goes to *status). A helper made for a return
  // that is no longer the active one is released first.
  InterviewHelper* GetHelper(StatusCode* status = nullptr);
  // Without keep: deletes the helper and runs the release step.
  void ReleaseHelper(bool keep);
  bool HasHelper() const { return helper_ != nullptr; }
  uint16_t GetVersion() const { return version_; }

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

private:
  // Pair 0 first, 1 second, 2 third.
  void GetPair(int pair, uint16_t& code, TextString& name) const;
  StatusCode SetPair(int pair, uint16_t code, const char* name, NavigationContext* context);

  uint16_t version_ = kVersion;
  uint16_t firstScreen_ = kDefaultScreen;
  uint16_t secondScreen_ = kDefaultScreen;
  TextString libraryName_;
  TextString firstName_;
  TextString secondName_;
  uint16_t thirdScreen_ = kDefaultScreen;
  TextString thirdName_;
  int16_t firstSwitch_ = 1;
  int16_t secondSwitch_ = 1;
  int16_t storedWord_ = 0;
  uint32_t mask_ = 0;
  uint16_t tabId_ = kNoTab;
  uint32_t factory1_ = 0;
  uint32_t factory2_ = 0;
  TextString visited_;
  InterviewHelper* helper_ = nullptr;
  FormDocument* helperReturn_ = nullptr;  // the return the helper was made for
};
