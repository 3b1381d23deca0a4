#pragma once
// The components kept by one scope (a document file, a return, an instance or
// an instance's fields), in the order they joined. The list owns them: its
// destruction deletes every component still in it, last first.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Status.h"

class DocumentComponent;

class ComponentList {
public:
  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() { Clear(); }

  // 3 when memory runs out.
  StatusCode Add(DocumentComponent* component);
  void Remove(DocumentComponent* component);
  // The first component whose key equals key, or null.
  DocumentComponent* Find(uint16_t key) const;
  // Deletes every component, last first.
  void Clear();
  const std::vector<DocumentComponent*>& Items() const { return items_; }
  size_t Count() const { return items_.size(); }

private:
  std::vector<DocumentComponent*> items_;
};
