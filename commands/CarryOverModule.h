#pragma once
// Last year's figures into this year's return. The active return's library
// declares what carries (`transfer from` rows naming its own library); the
// figures come from that library's return in an earlier return file, which
// is opened read-only on its own and closed again. Carried values hold the
// carried mark (StoreOrigin::Carry): typing over one asks no re-import
// question, and the step screens list the forms that hold them.
//
// The workspace's step screens reach the module by fixed name: the first
// and the third ask for the file with the open dialog, the second takes
// the path the found-file screen chose.
#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"

class DocumentEngineHost;
class FormDocument;
class FormEngine;
class ReturnFileDocument;

// A step a module runs for a screen: non-zero when it completed.
class StepModulePort {
public:
  virtual ~StepModulePort() = default;
  virtual int Run(int a, int b, const char* path) = 0;
};

enum : uint16_t {
  kStringCarryFileFilter = 20685,  // the open dialog's filter ('|' between parts)
  kStringCarryUnreadable = 20686,  // the file cannot be read (the path follows)
  kStringCarryNoReturn = 20687,    // the file holds no return of the library (the path follows)
  kStringCarryNothing = 20690,     // nothing in the file carries into this return
};

enum : StatusCode {
  kStatusCarryNoReturn = 25161,  // the earlier file holds no return of the active library
  kStatusCarryNothing = 25162,   // rows applied, none changed a value
};

// Reads the return file at the path read-only and carries its return of
// the target's library into the target return, registered with the host
// when it is not yet. carried: the rows whose value changed. 0 when at
// least one row changed a value; a read failure's status; 25161 without a
// return of the library; 25150 when it cannot be read; 25162 when nothing
// changed.
StatusCode CarryFromReturnFile(FormEngine* engine, DocumentEngineHost* host, FormDocument* target,
                               const char* path, uint32_t* carried);

class CarryOverModule : public NamedCommandTarget, public StepModulePort {
public:
  // ask: the module asks for the file itself when it is given no path.
  CarryOverModule(ReturnFileDocument* document, const char* name, bool ask);
  ReturnFileDocument* GetDocument() const { return document_; }

  // Carries from the path (or the file the user picks): 1 when a value was
  // carried, else 0 after telling the user why (a cancelled pick tells
  // nothing).
  int Run(int a, int b, const char* path) override;

private:
  ReturnFileDocument* document_;
  bool ask_;
};

// Makes the module of a step screen's fixed name for the document (null for
// another name).
NamedCommandTarget* MakeCarryOverModule(ReturnFileDocument* document, const char* name);
