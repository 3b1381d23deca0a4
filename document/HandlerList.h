#pragma once
// The owning list of named command modules that the application, every
// document and the status line keep. A command is offered to each module in
// the order they were added; the first that handles it wins. A module's
// identity is its name hash (the sum of its name's characters): two modules
// whose names sum alike are the same module for the list.
//
// Portable: a module is any NamedHandler. The framework's named command
// targets implement it by forwarding RouteCommand to their OnCmdMsg.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Status.h"

class NamedHandler {
public:
  virtual ~NamedHandler() = default;
  virtual uint32_t NameHash() const = 0;
  // OnCmdMsg's four arguments; non-zero when handled.
  virtual int RouteCommand(uint32_t id, int code, void* extra, void* handlerInfo) = 0;
  // The sum of the characters taken as signed bytes; 0 for null.
  static uint32_t HashOf(const char* name);
};

class HandlerList {
public:
  HandlerList() = default;
  HandlerList(const HandlerList&) = delete;
  HandlerList& operator=(const HandlerList&) = delete;
  // Deletes every module still in the list, in list order.
  ~HandlerList() { Remove(nullptr); }

  // Null is ignored (0). The list owns the module from here on: when it
  // cannot be added (3) it is deleted.
  StatusCode Add(NamedHandler* module);
  // 1 at the first module that handles the command, else 0. A module must
  // not change the list while it handles a command.
  int RouteCommand(uint32_t id, int code, void* extra, void* handlerInfo);
  // The first module whose name hash equals the name's, or null.
  NamedHandler* Find(const char* name) const;
  // With a name: deletes the first module of that hash; with null: all.
  void Remove(const char* name);
  size_t Count() const { return modules_.size(); }
  // The module at that place in list order, or null.
  NamedHandler* At(size_t i) const { return i < modules_.size() ? modules_[i] : nullptr; }
  // 0 when the two name hashes are equal.
  static int CompareNames(const NamedHandler* module, const NamedHandler* key) {
    return module->NameHash() == key->NameHash() ? 0 : 1;
  }

private:
  std::vector<NamedHandler*> modules_;
};
