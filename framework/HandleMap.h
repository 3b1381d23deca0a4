#pragma once
// Handle-to-object maps of the wrapper classes. The permanent map holds the
// objects that own or subclass their handle; the temporary map holds wrapper
// objects made on demand by FromHandle for handles nothing else wraps. The
// temporaries are deleted at idle time (CWinApp::OnIdle(1) or
// AfxDeleteTempMaps), so a pointer from FromHandle must not be kept across
// messages. The UI runs on one thread; the maps are not locked.
#include <unordered_map>

template <class Obj, class H>
class CHandleMap {
 public:
  typedef void (*AttachFn)(Obj*, H);
  typedef void (*DetachFn)(Obj*);
  CHandleMap(AttachFn attach, DetachFn detach) : m_attach(attach), m_detach(detach) {}

  Obj* LookupPermanent(H h) const {
    auto it = m_permanent.find(h);
    return it == m_permanent.end() ? nullptr : it->second;
  }
  Obj* LookupTemporary(H h) const {
    auto it = m_temporary.find(h);
    return it == m_temporary.end() ? nullptr : it->second;
  }
  Obj* FromHandle(H h) {
    if (h == nullptr) return nullptr;
    if (Obj* p = LookupPermanent(h)) return p;
    if (Obj* p = LookupTemporary(h)) return p;
    Obj* p = new Obj;
    m_attach(p, h);
    m_temporary[h] = p;
    return p;
  }
  void SetPermanent(H h, Obj* p) { m_permanent[h] = p; }
  void RemoveHandle(H h) { m_permanent.erase(h); }
  bool IsTemporary(const Obj* p, H h) const { return LookupTemporary(h) == p; }
  void DeleteTemp() {
    auto temps = std::move(m_temporary);
    m_temporary.clear();
    for (auto& kv : temps) {
      m_detach(kv.second);
      delete kv.second;
    }
  }
  size_t PermanentCount() const { return m_permanent.size(); }
  size_t TemporaryCount() const { return m_temporary.size(); }

 private:
  AttachFn m_attach;
  DetachFn m_detach;
  std::unordered_map<H, Obj*> m_permanent;
  std::unordered_map<H, Obj*> m_temporary;
};

// Deletes the temporary objects of every wrapper class.
void AfxDeleteTempMaps();
