#pragma once
// Keyed pieces of extra state stored with the document file. A component
// hangs on one scope: the document file, a return, a form instance or one
// field position of an instance, and joins that scope's ComponentList.
// Each component class registers a ComponentClassInfo record; a class name
// stored in the file is turned back into a component through the registry.
//
// Stored form: Write puts the body on a ByteWriter (most significant byte
// first); Read takes it from a ByteReader in the file's byte order. A class
// first runs the base's Write/Read, then its own fields in one fixed order.
// A Read that leaves keep at anything but 1 asks the reader to drop the
// component. The reader positions itself at the record's end mark, so a
// class may leave trailing bytes unread.
#include <cstdint>

#include "document/ComponentList.h"
#include "document/DocumentBytes.h"
#include "foundation/RootObject.h"

class DocumentFile;
class FormDocument;
class FormInstance;
class DocumentComponent;

enum : uint16_t { kComponentBaseKey = 304, kComponentNameLimit = 100 };

enum ComponentScope : uint32_t {
  kScopeFile = 0,
  kScopeReturn = 1,
  kScopeInstance = 2,
  kScopeField = 3,
};

enum : StatusCode {
  kStatusWrongScopeFile = 545,
  kStatusWrongScopeReturn = 529,
  kStatusWrongScopeInstance = 524,
  kStatusWrongScopeField = 525,
};

struct ComponentClassInfo {
  typedef DocumentComponent* (*DefaultCreator)();
  typedef DocumentComponent* (*FileCreator)(StatusCode*, DocumentFile*);
  typedef DocumentComponent* (*ReturnCreator)(StatusCode*, FormDocument*);
  typedef DocumentComponent* (*InstanceCreator)(StatusCode*, FormInstance*);
  typedef DocumentComponent* (*FieldCreator)(StatusCode*, FormInstance*, uint16_t, uint16_t);

  const char* name;
  uint16_t key;
  uint32_t scope;
  DefaultCreator createDefault;
  FileCreator createForFile;
  ReturnCreator createForReturn;
  InstanceCreator createForInstance;
  FieldCreator createForField;
  const ComponentClassInfo* next;

  // Puts the record at the head of the chain (a record already in the chain
  // is not added twice).
  static void Register(ComponentClassInfo* info);
  // The first record of the chain with that key or name (exact); the empty
  // record when none matches.
  static const ComponentClassInfo* FindByKey(uint16_t key);
  static const ComponentClassInfo* FindByName(const char* name);
  static const ComponentClassInfo* Empty();

  const char* GetName() const { return name ? name : ""; }
  uint16_t GetKey() const { return key; }
  bool IsSame(const ComponentClassInfo* other) const { return this == other; }
  bool IsOther(const ComponentClassInfo* other) const { return this != other; }

  // Each answers null without calling when *status holds an error, and gives
  // the wrong-scope status when the record serves another scope.
  DocumentComponent* CreateDefault(StatusCode* status) const;
  DocumentComponent* CreateForFile(StatusCode* status, DocumentFile* file) const;
  DocumentComponent* CreateForReturn(StatusCode* status, FormDocument* document) const;
  DocumentComponent* CreateForInstance(StatusCode* status, FormInstance* instance) const;
  DocumentComponent* CreateForField(StatusCode* status, FormInstance* instance, uint16_t field, uint16_t sub) const;

  // Makes a component of the named class for the scope the arguments give:
  // 522 for an unknown name, 3 when no object was made.
  static DocumentComponent* CreateComponent(StatusCode* status, const char* name, DocumentFile* file,
                                            FormDocument* document, FormInstance* instance, uint16_t field,
                                            uint16_t sub);
};

class DocumentComponent : public RootObject {
public:
  // Unattached, every field empty.
  DocumentComponent() = default;
  DocumentComponent(const DocumentComponent&) = delete;
  DocumentComponent& operator=(const DocumentComponent&) = delete;
  // Leaves the list of its scope; unattached, deletes the payload.
  ~DocumentComponent() override;

  // The scoped constructors join the scope's list (3 when memory runs out).
  // When *status already holds an error the component stays unattached.
  // A linked return (class 317) is replaced by its owner. On a mapped view
  // (class 315, MappedView.h) an instance-scope component gives 6; a field-
  // scope one goes to the instance and position the view's map gives (made
  // when missing): a mapping failure is the status, no instance leaves the
  // component unattached with 0.
  static DocumentComponent* DocumentComponentOfFile(StatusCode* status, DocumentFile* file);
  static DocumentComponent* DocumentComponentOfDocument(StatusCode* status, FormDocument* document);
  static DocumentComponent* DocumentComponentOfInstance(StatusCode* status, FormInstance* instance);
  static DocumentComponent* DocumentComponentOfField(StatusCode* status, FormInstance* instance, uint16_t field,
                                                     uint16_t sub);

  uint16_t ClassId() const override { return GetClassInfo()->key; }
  virtual StatusCode Write(ByteWriter& out) const;
  virtual StatusCode Read(ByteReader& in, int& keep);
  virtual const ComponentClassInfo* GetClassInfo() const;
  // The class name written in the component's record: its class record's
  // name (a kept record of an unknown class answers the name it was read with).
  virtual const char* StoredName() const { return GetClassInfo()->GetName(); }
  virtual int ExtraHook1(void*) { return 0; }
  virtual int ExtraHook2(void*) { return 0; }

  bool IsFileScope() const { return file_ && !document_; }
  bool IsReturnScope() const { return document_ && !instance_; }
  bool IsInstanceScope() const { return instance_ && fieldNumber_ == 0; }
  bool IsFieldScope() const { return instance_ && fieldNumber_ != 0; }

  bool MoveTo(StatusCode* status, DocumentFile* file, FormDocument* document, FormInstance* instance,
              uint16_t field, uint16_t sub);
  void GetScope(DocumentFile** file, FormDocument** document, FormInstance** instance, uint16_t* field,
                uint16_t* sub) const;
  DocumentFile* GetFile() const { return file_; }
  FormDocument* GetDocument() const { return document_; }
  FormInstance* GetInstance() const { return instance_; }
  uint16_t GetFieldNumber() const { return fieldNumber_; }
  uint16_t GetSubPosition() const { return subPosition_; }
  RootObject* GetPayload() const { return payload_; }
  void SetFieldNumber(uint16_t f) { fieldNumber_ = f; }
  void SetSubPosition(uint16_t s) { subPosition_ = s; }
  void SetPayload(RootObject* p) { payload_ = p; }
  void MarkDocumentModified();
  void MarkFileModified();
  static bool HasKey(const DocumentComponent* component, const uint16_t* key) {
    return component && component->ClassId() == *key;
  }

protected:
  // Joins the scope's list; used by the subclasses' scoped constructors
  // (the cases of the scoped constructors above hold for each).
  void AttachToFile(StatusCode* status, DocumentFile* file);
  void AttachToDocument(StatusCode* status, FormDocument* document);
  void AttachToInstance(StatusCode* status, FormInstance* instance);
  void AttachToField(StatusCode* status, FormInstance* instance, uint16_t field, uint16_t sub);

private:
  friend class ComponentList;
  ComponentList* ScopeList() const;
  void Forget();

  DocumentFile* file_ = nullptr;
  FormDocument* document_ = nullptr;
  FormInstance* instance_ = nullptr;
  uint16_t fieldNumber_ = 0;
  uint16_t subPosition_ = 0;
  RootObject* payload_ = nullptr;
};

// The common frame of a component class: creators for the default and the
// scoped constructor, the class record, ClassId and GetClassInfo.
// Scope is one of File, Return, Instance, Field; the class provides a
// constructor (StatusCode*, scope object), for Field (StatusCode*,
// FormInstance*, field number, sub-position).
#define TD_COMPONENT_CLASS_RECORD(Class, Key, Scope, ScopeType)                                     \
  ComponentClassInfo Class::classInfo = {#Class,                                                 \
                                         Key,                                                    \
                                         kScope##Scope,                                          \
                                         []() -> DocumentComponent* { return new Class(); },     \
                                         TD_COMPONENT_FILE_##Scope(Class),                       \
                                         TD_COMPONENT_RETURN_##Scope(Class),                     \
                                         TD_COMPONENT_INSTANCE_##Scope(Class),                   \
                                         TD_COMPONENT_FIELD_##Scope(Class),                      \
                                         nullptr};                                               \
  const ComponentClassInfo* Class::GetClassInfo() const { return &classInfo; }
#define TD_COMPONENT_FILE_File(Class) \
  [](StatusCode* s, DocumentFile* f) -> DocumentComponent* { return new Class(s, f); }
#define TD_COMPONENT_FILE_Return(Class) nullptr
#define TD_COMPONENT_FILE_Instance(Class) nullptr
#define TD_COMPONENT_RETURN_File(Class) nullptr
#define TD_COMPONENT_RETURN_Return(Class) \
  [](StatusCode* s, FormDocument* d) -> DocumentComponent* { return new Class(s, d); }
#define TD_COMPONENT_RETURN_Instance(Class) nullptr
#define TD_COMPONENT_INSTANCE_File(Class) nullptr
#define TD_COMPONENT_INSTANCE_Return(Class) nullptr
#define TD_COMPONENT_INSTANCE_Instance(Class) \
  [](StatusCode* s, FormInstance* i) -> DocumentComponent* { return new Class(s, i); }
#define TD_COMPONENT_INSTANCE_Field(Class) nullptr
#define TD_COMPONENT_FILE_Field(Class) nullptr
#define TD_COMPONENT_RETURN_Field(Class) nullptr
#define TD_COMPONENT_FIELD_File(Class) nullptr
#define TD_COMPONENT_FIELD_Return(Class) nullptr
#define TD_COMPONENT_FIELD_Instance(Class) nullptr
#define TD_COMPONENT_FIELD_Field(Class)                                                        \
  [](StatusCode* s, FormInstance* i, uint16_t f, uint16_t p) -> DocumentComponent* { \
    return new Class(s, i, f, p);                                                            \
  }

// Registers the program's own component classes (runs once; the searches of
// the registry call it first, so every class is there before any lookup).
void RegisterBuiltinComponents();
// Defined with the component classes: registers each of their records.
void RegisterDocumentComponentClasses();
