#pragma once
// A document's handle on the shared document file: it owns the returns read
// from it, reads the file (header, return index, return sections) and saves
// it safely: the new file is built whole, written to a temporary file beside
// the document, flushed to disk and put in the document's place in one
// atomic replace, so the old file stays whole until the new one is there.
// DocumentFormat.md describes the file.
#include <cstdint>
#include <vector>

#include "document/ComponentList.h"
#include "document/DocumentBytes.h"
#include "document/ModelEvent.h"
#include "foundation/FilePath.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"

class DocumentSet;
class FormDocument;
class FormCatalog;
class ResourceCatalog;

// One return held in the file.
struct ReturnIndexEntry {
  TextString name;
  uint16_t instanceCount = 0;
  uint32_t stamp = 0;
  size_t bodyOffset = 0;  // of the return section's body in the file image
  size_t bodySize = 0;
};

enum : uint8_t {
  kSectionIndex = 0xC7,
  kSectionComponents = 0xCD,
  kSectionCommon = 0xCE,
  kSectionReturn = 0xD0,
  kInstanceRecordTag = 0xCA,
  kInstanceComponentsTag = 0xD1,
  kFieldComponentsTag = 0xD2,
};
enum : uint16_t { kDocumentFormatVersion = 2 };

class DocumentFile : public RootObject {
public:
  // Registers with the set and posts event 16.
  DocumentFile(StatusCode* status, DocumentSet* set);
  // Posts 17, deletes the returns last first, leaves the set.
  ~DocumentFile() override;
  uint16_t ClassId() const override { return 306; }

  ResourceCatalog* GetResourceRoot() const { return resources_; }
  DocumentSet* GetDocumentSet() const { return set_; }
  const std::vector<FormDocument*>& GetReturnList() const { return returns_; }
  uint16_t GetReturnCount() const { return static_cast<uint16_t>(returns_.size()); }
  FormDocument* GetReturnAt(uint16_t i) const { return i < returns_.size() ? returns_[i] : nullptr; }
  FormDocument* GetActiveDocument() const { return activeReturn_; }
  void SetActiveDocument(FormDocument* r) { activeReturn_ = r; }
  bool IsClosing() const { return closing_; }
  const FilePath* GetPath() const { return path_; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t f) { flags_ = f; }
  void AddFlags(uint16_t f) { flags_ = static_cast<uint16_t>(flags_ | f); }
  void ClearFlags(uint16_t f) { flags_ = static_cast<uint16_t>(flags_ & ~f); }
  void GetActivePosition(FormDocument** document, class FormInstance** instance, uint16_t* field,
                         uint16_t* sub) const;
  FormDocument* FindDocumentByName(const char* name) const;
  FormDocument* FindDocumentOfLibrary(const FormCatalog* library) const;
  StatusCode AddReturn(FormDocument* document, int flag = 0);
  void RemoveReturn(FormDocument* document);

  // Reads the document file: header, return index and the whole image kept
  // for ReadReturn. 117 when there is no file; 502 truncated, 503 corrupt,
  // 512 not a document file, 508 a newer format; 543 without a path.
  StatusCode Load();
  const std::vector<ReturnIndexEntry>& GetReturnIndex() const { return index_; }
  // Reads one return of the index into this handle (a new return of that
  // library, or the one present, whose file-held instances are replaced).
  // Posts 20 before and 21 after. A damaged instance record is skipped at its
  // end: the return is marked incomplete, the file read-only, and 504 is the
  // result. 543 before Load.
  StatusCode ReadReturn(const ReturnIndexEntry* entry);
  // Load and read every return: 504 when a record was skipped (the returns are
  // there, read-only), else Load's or ReadReturn's failure.
  StatusCode LoadAll();
  // Re-reads the file-held part of one return from the file.
  StatusCode ReadDocument(const char* name);
  // Set after a skipped record: saving is refused (505).
  bool IsReadOnly() const { return readOnly_; }

  // Saves the returns of the list (their file-held instances and
  // components) and the file-scope components, and keeps the other returns'
  // sections of the old file. 0 without a path (nothing written). 505 for a
  // return that was not read whole or a read-only file; the old file's read
  // failure; a component's write failure; write, flush or replace failures.
  // On any failure the old file is untouched and the temporary file removed;
  // on success the saved returns and the file's components are unmodified.
  StatusCode SaveSafely(const std::vector<FormDocument*>& list);
  StatusCode SaveReturn(FormDocument* document);
  // Saves one return (null: the active one, else the first).
  StatusCode SaveDocumentSafely(FormDocument* document);
  // Writes every return of this handle.
  StatusCode SaveAll() { return SaveSafely(returns_); }

  // The whole file image for the returns (used by the save and by tests).
  StatusCode BuildImage(const std::vector<FormDocument*>& list, const uint8_t* oldImage, size_t oldSize,
                        ByteWriter& out) const;
  // Reads a file image (no disk): header, sections, checksums when verify is
  // set. Fills the index; the image must outlive ReadReturn calls.
  StatusCode ParseImage(const uint8_t* data, size_t size, bool verifyChecksums);
  // Writes the body of one return section: every instance, or only the
  // file-held ones, each with its instance- and field-scope components, then
  // the return's components. A component's write failure is returned (the
  // body is then incomplete and must not be stored).
  static StatusCode WriteReturnBody(const FormDocument& document, bool fileHeldOnly, ByteWriter& out);
  // True when a save writes a section for the return: it has file-held
  // instances or return-scope components.
  static bool HasStoredPart(const FormDocument& document);

  // File-scope components, written to and read from the component section.
  // They are read on the first load that finds them (a re-read of one return
  // keeps the ones in memory). A damaged record is skipped at its end mark:
  // the handle turns read-only and LoadAll answers 504.
  ComponentList& Components() { return components_; }
  const ComponentList& GetComponentList() const { return components_; }
  class DocumentComponent* FindComponent(uint16_t key) const { return components_.Find(key); }
  void MarkComponentsModified(bool on) { componentsModified_ = on; }
  bool ComponentsModified() const { return componentsModified_; }
  // The status of the last component read: 0, or the first record's failure.
  StatusCode GetComponentStatus() const { return componentStatus_; }

  StatusCode PostEvent(uint16_t code, const EventContext& context);
  StatusCode AddListener(uint16_t code, ModelListener* listener);
  StatusCode RemoveListener(uint16_t code, ModelListener* listener);
  bool HasListener(uint16_t code, ModelListener* listener) const;

private:
  StatusCode ReadReturnBody(FormDocument& document, const uint8_t* body, size_t size);
  StatusCode ReadImageFromDisk(std::vector<uint8_t>& out) const;
  StatusCode WriteFileSafely(const ByteWriter& image) const;

  std::vector<FormDocument*> returns_;
  FormDocument* activeReturn_ = nullptr;
  FilePath* path_ = nullptr;
  DocumentSet* set_;
  ResourceCatalog* resources_ = nullptr;
  bool closing_ = false;
  bool readOnly_ = false;
  uint16_t flags_ = 0;
  std::vector<uint8_t> image_;
  const uint8_t* imageData_ = nullptr;
  size_t imageSize_ = 0;
  bool loaded_ = false;
  std::vector<ReturnIndexEntry> index_;
  ComponentList components_;
  bool componentsModified_ = false;
  StatusCode componentStatus_ = kStatusOk;
};
