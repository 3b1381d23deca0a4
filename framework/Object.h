#pragma once
// Root of the framework's classes: a run-time class record per class, so that
// IsKindOf answers "is this object of that class or one derived from it", and
// classes declared creatable can be made from their record.
#include <windows.h>

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();   // null unless the class is creatable
  const CRuntimeClass* m_pBaseClass; // null for CObject

  // A new object of the class, or null when the class is not creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// In the class body; the class record is public so tests and IsKindOf can name it.
#define DECLARE_DYNAMIC(class_name) \
 public: \
  static const CRuntimeClass class##class_name; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name) \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, pfnNew) \
  const CRuntimeClass class_name::class##class_name = { \
      #class_name, int(sizeof(class_name)), 0xFFFF, pfnNew, RUNTIME_CLASS(base_class_name)}; \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
  CObject* class_name::CreateObject() { return new class_name; } \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, class_name::CreateObject)

class CObject {
 public:
  static const CRuntimeClass classCObject;
  // Differs from MFC: the record is const (MFC hands out a writable pointer).
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;

  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

 protected:
  CObject() = default;
};

// The object as class_name when it is one (IsKindOf), else null.
template <class T>
T* AfxDynamicDowncast(const CRuntimeClass* pClass, CObject* p) {
  return (p != nullptr && p->IsKindOf(pClass)) ? static_cast<T*>(p) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) \
  AfxDynamicDowncast<class_name>(RUNTIME_CLASS(class_name), object)
