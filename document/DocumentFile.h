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
class ItemArray;
class NameKey;
class ResourceCatalog;
class StreamBase;

// One return held in the file.
struct ReturnIndexEntry {
  TextString name;
  uint16_t instanceCount = 0;
  uint32_t stamp = 0;
  size_t bodyOffset = 0;  // of the return section's body in the file image
  size_t bodySize = 0;
  // Filled by OpenFile: the loaded return of that name, or null, and
  // whether the return was saved against the present resources.
  FormDocument* document = nullptr;
  bool current = false;
  // The section failed its checksum (a return file opened on a stream):
  // reading it reads what can be read and leaves the return incomplete.
  bool damaged = false;
};
using ReturnIndex = std::vector<ReturnIndexEntry>;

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
enum : StatusCode {
  kStatusNoResourceRoot = 4,  // writing a return without resources
  kStatusWrongStream = 4,     // a stream without the binary mode and direction asked for
};

// Deletes every name of a list CollectReturnNames filled.
void DeleteNameList(ItemArray& names);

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
  // A new return of this handle's return class, without library
  // (FormDocument::FormDocumentEmpty); *status is cleared first. Null with
  // the status on failure (3 without memory).
  virtual FormDocument* CreateReturn(StatusCode* status);
  // Runs CreateReturnFromEntry (nothing when *status holds a failure) and
  // stores its status; answers the return it added to this handle's returns
  // when it added exactly one, else null (an entry whose return is loaded
  // already is read into that return and adds none).
  FormDocument* CreateReturnBy(StatusCode* status, const ReturnIndexEntry* entry, NameKey* name, uint16_t reserved,
                               uint16_t read);
  // The return of an index entry: its name goes to *name (when given) as a
  // key; with read 1 the return is read from the loaded file (ReadReturn:
  // into the loaded return of that name, or a new one), with read 0 only
  // made (the loaded return is kept). The entry is looked up by name in this
  // handle's own index, so an entry of an older Load reads nothing stale.
  // 0 for a null entry; 543 before a Load; 0xFFFF when the file holds no
  // such return; the read's or the return's failure. `reserved` is not used.
  virtual StatusCode CreateReturnFromEntry(const ReturnIndexEntry* entry, NameKey* name, uint16_t reserved,
                                           uint16_t read);
  // Appends to `names` a new TextString with the name of each return of the
  // list, in list order. 3 without memory; the names added so far stay in
  // the list for DeleteNameList.
  static StatusCode CollectReturnNames(const std::vector<FormDocument*>& list, ItemArray& names);

  // Reads the document file: header, return index and the whole image kept
  // for ReadReturn. 117 when there is no file; 502 truncated, 503 corrupt,
  // 512 not a document file, 508 a newer format; 543 without a path. The
  // shared file becomes the handle's input, in place of a return file's.
  StatusCode Load();

  // The return file: the handle opened on a document's own file, which
  // holds every instance of its returns (the format of the shared file).
  //
  // OpenInput reads the rest of a binary readable stream through its block
  // reader and makes those bytes the handle's input: OpenFile,
  // CreateReturnFromEntry and ReadReturn then read the returns of that file,
  // and WriteFileImage copies the ones not read. The stream is not owned.
  // Every checksum is tested. 0 when opened; 504 when a return section or
  // the component section fails its checksum: the file is opened and its
  // returns listed, but the handle is read-only (a damaged return reads
  // what it can, as an incomplete return, with 504), so no save can write
  // it over a good file. 502, 503 (the index or the framing), 512 and 508 as
  // Load, with no input then; 4 for a stream that is not binary and
  // readable; the stream's read error; 3 without memory. An empty stream
  // holds no returns.
  StatusCode OpenInput(StreamBase& stream);
  // The handle's input is a return file (OpenInput), not the shared file.
  bool HasReturnFileInput() const { return inputFromStream_; }
  // Reads every return the input lists, in its order (ReadReturn), as
  // LoadAll does after Load: 504 when one was not read whole (the others are
  // read), else the first failure; 543 without an input.
  StatusCode ReadAllReturns();
  // The stream of OpenInput, until ReleaseInput; else null.
  StreamBase* GetInputStream() const { return input_; }
  // Lets go of the stream of OpenInput: the caller may close it and replace
  // its file now. The bytes read stay the input: returns not read yet are
  // still read from them and WriteFileImage still copies them. 0; 543 when
  // the handle holds no stream.
  StatusCode ReleaseInput();
  // 1 when the handle holds changes its file does not: a changed return
  // (values, instances), changed file-scope components, or the changed
  // mark; else 0.
  uint16_t HasChanges() const;
  // Sets or clears the changed mark (a removed return, a save to another
  // file that did not save this one).
  void MarkChanged(bool on = true) { changed_ = on; }
  // Removes the return of the name from the input's index: no ReadReturn
  // reads it and no WriteFileImage writes it. Marks the handle changed. 543
  // without an input; kStatusNotFound when the index has no such name.
  StatusCode RemoveIndexEntry(const char* name);
  // Writes the handle's whole file to a binary stream: every return of the
  // handle with every instance (a section for each, also an empty one; a
  // linked return as its owner), then every return the return-file input
  // still lists that no return of the handle replaces, copied unchanged,
  // then the file-scope components and the end marker. 505 when the handle
  // is read-only or a return was not read whole; 4 without resources or for
  // a stream that is not binary and writable; a component's write failure
  // (nothing is written then); the stream's error (its buffer is written out
  // in any case). On success the handle holds no changes.
  StatusCode WriteFileImage(StreamBase& stream);
  // The same image written safely at the path, as SaveSafely writes the
  // shared file: a temporary file beside it, flushed, then one atomic
  // replace; on any failure the old file is whole and the temporary file
  // removed. On success the handle holds no changes. WriteFileImage's
  // statuses, then the file system's.
  StatusCode SaveFileImageAs(const char* path);
  // The image WriteFileImage writes (used by it and by tests).
  StatusCode BuildFileImage(ByteWriter& out) const;
  const std::vector<ReturnIndexEntry>& GetReturnIndex() const { return index_; }
  // Lists the returns of the loaded file in `index` (replacing what it
  // held), each with the loaded return of its name and whether it was saved
  // against the present resources (its stamp is theirs, not 0). 543 before
  // a Load.
  StatusCode OpenFile(ReturnIndex& index) const;
  // How many of the returns of the loaded file's index from `first`,
  // `count` of them (fewer past the end), were saved with another stamp
  // than the present resources' (each of them without resources).
  uint16_t CheckWithStamp(uint16_t first, uint16_t count) const;
  // Reads one return of the index into this handle (a new return of that
  // library, or the one present, whose file-held instances are replaced).
  // Posts 20 before and 21 after. A damaged instance record is skipped at its
  // end: the return is marked incomplete, the file read-only, and 504 is the
  // result. 543 before Load. An entry not of this handle's index is looked up
  // there by name (not found: the not-found status).
  StatusCode ReadReturn(const ReturnIndexEntry* entry);
  // Load and read every return: 504 when a record was skipped (the returns are
  // there, read-only), else Load's or ReadReturn's failure.
  StatusCode LoadAll();
  // Re-reads the file-held part of one return from the file.
  StatusCode ReadDocument(const char* name);
  // Set after a skipped record: saving is refused (505).
  bool IsReadOnly() const { return readOnly_; }
  // Reads again the file-held part of every return of this handle that
  // keeps one in the document file (ReadDocument; a linked return keeps
  // none), dropping what was not saved, then posts event 19 into *status.
  // Answers how many returns were read again. Does nothing when *status
  // holds a failure; the first read failure goes to *status and ends it.
  uint16_t Revert(StatusCode* status);

  // Saves the returns of the list (their file-held instances and
  // components) and the file-scope components, and keeps the other returns'
  // sections of the old file. A linked return is saved as its owner: it has
  // no stored part of its own. 0 without a path (nothing written). 505 for a
  // return that was not read whole or a read-only file; the old file's read
  // failure; a component's write failure; write, flush or replace failures.
  // On any failure the old file is untouched and the temporary file removed;
  // on success the saved returns and the file's components are unmodified.
  StatusCode SaveSafely(const std::vector<FormDocument*>& list);
  StatusCode SaveReturn(FormDocument* document);
  // Saves one return (null: the active one, else the first; a linked
  // return: its owner).
  StatusCode SaveDocumentSafely(FormDocument* document);
  // Writes one return as a document file of its own to the caller's binary
  // stream (Load and ReadReturn read it back): the header, the return's
  // section, the file-scope components and the end marker. A linked return
  // is written as its owner. With fileHeldOnly 1 only the instances held in
  // the document file are written, with 0 every instance; `reserved` is not
  // used. The stream's buffer is written out in any case. With save set the
  // return is then saved into the document file (SaveDocumentSafely).
  // 4 without resources; 6 without a return; 505 for a return not read
  // whole; a component's write failure; the stream's error (also of writing
  // out its buffer); else the save's failure.
  StatusCode WriteReturn(StreamBase& stream, FormDocument* document, uint16_t fileHeldOnly, uint16_t reserved,
                         bool save);
  // Writes every return of this handle.
  StatusCode SaveAll() { return SaveSafely(returns_); }
  // Commits the handle's changes: this layer's commit saves every return
  // (SaveAll; `a` is not used). On success posts event 18 and answers its
  // status.
  StatusCode Commit(uint16_t a);
  // 1 when the stamp stored in the loaded file's header differs from the
  // present resources' stamp (0 without resources), else 0. A handle with
  // nothing loaded holds stamp 0.
  uint16_t IsStale() const;

  // The whole file image for the returns, linked ones as their owners (used
  // by the save and by tests).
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
  // The component section: WriteComponents writes it whole (a component's
  // write failure is returned); ReadComponents reads its body into this
  // handle unless it holds file-scope components already: 503 for a body
  // too short for its mark count, 507 for an odd count, 3 without memory;
  // damaged records are left in GetComponentStatus (the handle read-only).
  StatusCode WriteComponents(ByteWriter& out) const;
  StatusCode ReadComponents(const uint8_t* body, size_t size, bool reversed);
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

  // Passes the three arguments to BaseOperation and answers its status.
  StatusCode ForwardToBase(uint32_t a, uint32_t b, uint32_t c) { return BaseOperation(a, b, c); }
  // A handle of this layer has no such operation: it answers 0, doing
  // nothing; a derived handle may give it one.
  virtual StatusCode BaseOperation(uint32_t, uint32_t, uint32_t) { return kStatusOk; }

private:
  // The image with the returns of the list as they are (linked ones are
  // resolved by the callers): every instance or only the file-held ones;
  // with wholeReturns each return gets a section, else only those with a
  // stored part.
  // With onlyIndexed the old image's returns are copied only while the
  // input's index lists them.
  StatusCode BuildImageOf(const std::vector<FormDocument*>& list, bool fileHeldOnly, bool wholeReturns,
                          const uint8_t* oldImage, size_t oldSize, ByteWriter& out, bool onlyIndexed = false) const;
  // ParseImage; with lenient a checksum failure of a return or component
  // section marks it damaged (504) in place of failing the parse.
  StatusCode ParseInput(const uint8_t* data, size_t size, bool verifyChecksums, bool lenient);
  StatusCode ReadSharedPartKeepingInput(const char* name);
  void ClearChanges();
  const ReturnIndexEntry* FindIndexEntry(const char* name) const;
  StatusCode ReadReturnBody(FormDocument& document, const uint8_t* body, size_t size);
  StatusCode ReadImageFromDisk(std::vector<uint8_t>& out) const;
  StatusCode WriteFileSafely(const ByteWriter& image) const;
  static StatusCode WriteImageSafely(const char* target, const ByteWriter& image);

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
  uint32_t fileStamp_ = 0;  // from the loaded file's header
  StreamBase* input_ = nullptr;
  bool inputFromStream_ = false;
  bool changed_ = false;
  bool skipComponents_ = false;  // while the shared part is read under a return file's input
  ComponentList components_;
  bool componentsModified_ = false;
  StatusCode componentStatus_ = kStatusOk;
};
