#pragma once
// The framework's three collections the program names: a list of CObject
// pointers, an array of 32-bit words and a map from 16-bit keys to pointers.
// None owns what its pointers point to. The block-size arguments of MFC are
// accepted and ignored (nodes come from the heap one at a time).
#include <windows.h>

#include <map>
#include <vector>

#include "framework/Object.h"

#ifndef _AFX_POSITION_DEFINED
#define _AFX_POSITION_DEFINED
struct __POSITION {};
typedef __POSITION* POSITION;
#endif

class CObList : public CObject {
  DECLARE_DYNAMIC(CObList)
 public:
  explicit CObList(int nBlockSize = 10);
  ~CObList() override;

  int GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // Head and tail of a list that is not empty.
  CObject*& GetHead() { return m_pHead->data; }
  CObject* GetHead() const { return m_pHead->data; }
  CObject*& GetTail() { return m_pTail->data; }
  CObject* GetTail() const { return m_pTail->data; }
  CObject* RemoveHead();
  CObject* RemoveTail();

  POSITION AddHead(CObject* newElement);
  POSITION AddTail(CObject* newElement);
  void AddHead(CObList* pNewList);
  void AddTail(CObList* pNewList);
  void RemoveAll();

  POSITION GetHeadPosition() const { return ToPos(m_pHead); }
  POSITION GetTailPosition() const { return ToPos(m_pTail); }
  // The element at rPosition; rPosition moves on (null past the end).
  CObject*& GetNext(POSITION& rPosition);
  CObject* GetNext(POSITION& rPosition) const;
  CObject*& GetPrev(POSITION& rPosition);
  CObject* GetPrev(POSITION& rPosition) const;
  CObject*& GetAt(POSITION position) { return ToNode(position)->data; }
  CObject* GetAt(POSITION position) const { return ToNode(position)->data; }
  void SetAt(POSITION pos, CObject* newElement) { ToNode(pos)->data = newElement; }
  void RemoveAt(POSITION position);
  POSITION InsertBefore(POSITION position, CObject* newElement);
  POSITION InsertAfter(POSITION position, CObject* newElement);
  // Searches after startAfter (from the head when null); null when absent.
  POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const;
  // Position of the zero-based index; null when out of range.
  POSITION FindIndex(int nIndex) const;

 private:
  struct Node {
    Node* next;
    Node* prev;
    CObject* data;
  };
  static POSITION ToPos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* ToNode(POSITION p) { return reinterpret_cast<Node*>(p); }

  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  int m_nCount = 0;
};

class CDWordArray : public CObject {
  DECLARE_DYNAMIC(CDWordArray)
 public:
  CDWordArray() = default;

  int GetSize() const { return int(m_data.size()); }
  int GetUpperBound() const { return GetSize() - 1; }
  // New elements are zero. nGrowBy is accepted and ignored.
  void SetSize(int nNewSize, int nGrowBy = -1);
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { m_data.clear(); }

  DWORD GetAt(int nIndex) const { return m_data[size_t(nIndex)]; }
  void SetAt(int nIndex, DWORD newElement) { m_data[size_t(nIndex)] = newElement; }
  DWORD& ElementAt(int nIndex) { return m_data[size_t(nIndex)]; }
  DWORD operator[](int nIndex) const { return GetAt(nIndex); }
  DWORD& operator[](int nIndex) { return ElementAt(nIndex); }
  const DWORD* GetData() const { return m_data.data(); }
  DWORD* GetData() { return m_data.data(); }

  // Grows the array (zero-filled) when nIndex is past the end.
  void SetAtGrow(int nIndex, DWORD newElement);
  int Add(DWORD newElement);
  int Append(const CDWordArray& src);
  void Copy(const CDWordArray& src) { m_data = src.m_data; }
  void InsertAt(int nIndex, DWORD newElement, int nCount = 1);
  void RemoveAt(int nIndex, int nCount = 1);

 private:
  std::vector<DWORD> m_data;
};

class CMapWordToPtr : public CObject {
  DECLARE_DYNAMIC(CMapWordToPtr)
 public:
  explicit CMapWordToPtr(int nBlockSize = 10);

  int GetCount() const { return int(m_map.size()); }
  BOOL IsEmpty() const { return m_map.empty(); }
  // TRUE and rValue when the key is present.
  BOOL Lookup(WORD key, void*& rValue) const;
  void*& operator[](WORD key) { return m_map[key]; }
  void SetAt(WORD key, void* newValue) { m_map[key] = newValue; }
  BOOL RemoveKey(WORD key) { return m_map.erase(key) != 0; }
  void RemoveAll() { m_map.clear(); }

  // Iteration in ascending key order; changing the map ends an iteration
  // only for the key removed.
  POSITION GetStartPosition() const;
  void GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const;

 private:
  std::map<WORD, void*> m_map;
};
