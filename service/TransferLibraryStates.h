#pragma once
// The states of a document file's libraries that the online service's
// answers set, kept with the file (component 10080).
#include <cstdint>
#include <map>
#include <string>

#include <vector>

#include "document/DocumentComponent.h"
#include "foundation/Status.h"
#include "service/core/TransferFiles.h"

class DocumentFile;

// The states of the file's libraries that the service answers set (1, 2
// or 3), and the entries of its list answers (service/core/TRANSFER.md),
// kept with the document file.
class TransferLibraryStates : public DocumentComponent {
 public:
  enum : uint16_t { kKey = 10080, kVersion = 2 };
  TransferLibraryStates() = default;
  TransferLibraryStates(StatusCode* status, DocumentFile* file);
  static TransferLibraryStates* Find(DocumentFile* file);
  // 0, or 3 without memory; 2 for a state other than 1 to 3.
  static StatusCode Set(DocumentFile* file, const std::string& library, uint16_t state);
  // 0 when the file holds no state of the library.
  static uint16_t Get(DocumentFile* file, const std::string& library);
  static void Register();
  // Takes a received list answer into the file's held entries (for the
  // return's key): its read status, 3 without a file or memory.
  static StatusCode ImportList(DocumentFile* file, const std::string& answerPath, const std::string& key);
  // The file's held lists (empty without any).
  static transfer::HeldLists Lists(DocumentFile* file);
  // Whether the file holds list entries (a list transfer answered).
  static int HoldsLists(DocumentFile* file);

  StatusCode Write(ByteWriter& out) const override;
  StatusCode Read(ByteReader& in, int& keep) override;
  const ComponentClassInfo* GetClassInfo() const override;
  static ComponentClassInfo classInfo;

 private:
  std::map<std::string, uint16_t> states_;
  std::vector<transfer::AnswerEntry> held_;
  std::string heldKey_;
};

