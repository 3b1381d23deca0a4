#pragma once
// A command target that carries the hash of a fixed name, so that a handler
// list can keep it and find it again by name: command modules, handlers,
// documents and pane controllers are named command targets.
#include <cstdint>

#include "document/HandlerList.h"
#include "framework/CmdTarget.h"

class NamedCommandTarget : public CCmdTarget, public NamedHandler {
public:
  explicit NamedCommandTarget(const char* name) : hash_(HashName(name)) {}
  ~NamedCommandTarget() override = default;

  // The sum of the text's characters as signed bytes; 0 for null.
  static int32_t HashName(const char* text) { return static_cast<int32_t>(NamedHandler::HashOf(text)); }
  // 0 when the two hashes are equal, else 1.
  int Differs(const NamedCommandTarget& other) const { return hash_ == other.hash_ ? 0 : 1; }
  int32_t GetHash() const { return hash_; }

  uint32_t NameHash() const override { return static_cast<uint32_t>(hash_); }
  int RouteCommand(uint32_t id, int code, void* extra, void* handlerInfo) override {
    return OnCmdMsg(id, code, extra, static_cast<AFX_CMDHANDLERINFO*>(handlerInfo)) ? 1 : 0;
  }

private:
  const int32_t hash_;
};
