/*
 * Implements a doubly linked list, a growable array of 32-bit words and a map from 16-bit keys to
 * pointers. The list hands out node addresses as POSITION values, so a position stays usable until
 * its own node is removed. Insertions and RemoveAt keep m_pHead, m_pTail and m_nCount in step, and
 * the bulk adds, RemoveHead and RemoveTail go through them. Map positions carry a key instead of
 * an address.
 */
#include "framework/Collections.h"

IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CDWordArray, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

CObList::CObList(int) {}

CObList::~CObList() { RemoveAll(); }

POSITION CObList::AddHead(CObject* newElement) {
  // The braces fill next, prev and data in that order. In an empty list the node becomes the tail
  // too.
  Node* n = new Node{m_pHead, nullptr, newElement};
  if (m_pHead != nullptr) m_pHead->prev = n; else m_pTail = n;
  m_pHead = n;
  ++m_nCount;
  return ToPos(n);
}

POSITION CObList::AddTail(CObject* newElement) {
  Node* n = new Node{nullptr, m_pTail, newElement};
  if (m_pTail != nullptr) m_pTail->next = n; else m_pHead = n;
  m_pTail = n;
  ++m_nCount;
  return ToPos(n);
}

void CObList::AddHead(CObList* pNewList) {
  // Walks the source from its tail, because each AddHead lands in front of the one before: adding
  // A, B to a list holding X gives A, B, X.
  for (POSITION pos = pNewList->GetTailPosition(); pos != nullptr;) AddHead(pNewList->GetPrev(pos));
}

void CObList::AddTail(CObList* pNewList) {
  for (POSITION pos = pNewList->GetHeadPosition(); pos != nullptr;) AddTail(pNewList->GetNext(pos));
}

CObject* CObList::RemoveHead() {
  // The list must not be empty. The data is read first because RemoveAt deletes the node.
  CObject* data = m_pHead->data;
  RemoveAt(ToPos(m_pHead));
  return data;
}

CObject* CObList::RemoveTail() {
  CObject* data = m_pTail->data;
  RemoveAt(ToPos(m_pTail));
  return data;
}

void CObList::RemoveAll() {
  while (m_pHead != nullptr) {
    // The link has to be saved before the node that holds it is deleted.
    Node* next = m_pHead->next;
    delete m_pHead;
    m_pHead = next;
  }
  m_pTail = nullptr;
  m_nCount = 0;
}

CObject*& CObList::GetNext(POSITION& rPosition) {
  Node* n = ToNode(rPosition);
  // rPosition leaves the returned node, so a caller that kept the old position can remove that
  // node and go on iterating.
  rPosition = ToPos(n->next);
  return n->data;
}

CObject* CObList::GetNext(POSITION& rPosition) const {
  Node* n = ToNode(rPosition);
  rPosition = ToPos(n->next);
  return n->data;
}

CObject*& CObList::GetPrev(POSITION& rPosition) {
  Node* n = ToNode(rPosition);
  rPosition = ToPos(n->prev);
  return n->data;
}

CObject* CObList::GetPrev(POSITION& rPosition) const {
  Node* n = ToNode(rPosition);
  rPosition = ToPos(n->prev);
  return n->data;
}

void CObList::RemoveAt(POSITION position) {
  Node* n = ToNode(position);
  // A missing neighbour means the node sits at that end, so the head or tail pointer moves
  // instead. For a lone node both become null.
  if (n->prev != nullptr) n->prev->next = n->next; else m_pHead = n->next;
  if (n->next != nullptr) n->next->prev = n->prev; else m_pTail = n->prev;
  delete n;
  --m_nCount;
}

POSITION CObList::InsertBefore(POSITION position, CObject* newElement) {
  Node* at = ToNode(position);
  // A null position counts as the head. Past this test at->prev cannot be null.
  if (at == nullptr || at == m_pHead) return AddHead(newElement);
  Node* n = new Node{at, at->prev, newElement};
  at->prev->next = n;
  at->prev = n;
  ++m_nCount;
  return ToPos(n);
}

POSITION CObList::InsertAfter(POSITION position, CObject* newElement) {
  Node* at = ToNode(position);
  // A null position counts as the tail. Past this test at->next cannot be null.
  if (at == nullptr || at == m_pTail) return AddTail(newElement);
  Node* n = new Node{at->next, at, newElement};
  at->next->prev = n;
  at->next = n;
  ++m_nCount;
  return ToPos(n);
}

POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const {
  // startAfter itself is left out, so passing the last hit finds the next duplicate.
  Node* n = startAfter != nullptr ? ToNode(startAfter)->next : m_pHead;
  for (; n != nullptr; n = n->next) {
    if (n->data == searchValue) return ToPos(n);
  }
  return nullptr;
}

POSITION CObList::FindIndex(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
  Node* n = m_pHead;
  while (nIndex-- > 0) n = n->next;
  return ToPos(n);
}

void CDWordArray::SetSize(int nNewSize, int) { m_data.resize(nNewSize > 0 ? size_t(nNewSize) : 0, 0); }

void CDWordArray::SetAtGrow(int nIndex, DWORD newElement) {
  if (nIndex < 0) return;
  // With 2 elements, index 5 grows the array to 6 and leaves elements 2 to 4 zero.
  if (size_t(nIndex) >= m_data.size()) m_data.resize(size_t(nIndex) + 1, 0);
  m_data[size_t(nIndex)] = newElement;
}

int CDWordArray::Add(DWORD newElement) {
  m_data.push_back(newElement);
  return GetUpperBound();
}

int CDWordArray::Append(const CDWordArray& src) {
  int first = GetSize();
  m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
  return first;
}

void CDWordArray::InsertAt(int nIndex, DWORD newElement, int nCount) {
  if (nIndex < 0 || nCount <= 0) return;
  // Fills a gap with zeros first: with 2 elements, inserting one at 5 resizes to 5 and ends with
  // 6.
  if (size_t(nIndex) > m_data.size()) m_data.resize(size_t(nIndex), 0);
  m_data.insert(m_data.begin() + nIndex, size_t(nCount), newElement);
}

void CDWordArray::RemoveAt(int nIndex, int nCount) {
  if (nIndex < 0 || nCount <= 0 || size_t(nIndex) >= m_data.size()) return;
  size_t end = size_t(nIndex) + size_t(nCount);
  // Cuts the range at the end: with 5 elements, removing 10 from index 3 lowers end from 13 to 5
  // and drops two.
  if (end > m_data.size()) end = m_data.size();
  m_data.erase(m_data.begin() + nIndex, m_data.begin() + ptrdiff_t(end));
}

CMapWordToPtr::CMapWordToPtr(int) {}

BOOL CMapWordToPtr::Lookup(WORD key, void*& rValue) const {
  auto it = m_map.find(key);
  // rValue keeps its old content when the key is absent.
  if (it == m_map.end()) return FALSE;
  rValue = it->second;
  return TRUE;
}

// A position is the key plus one, so that key 0 is not the null position.
POSITION CMapWordToPtr::GetStartPosition() const {
  if (m_map.empty()) return nullptr;
  return reinterpret_cast<POSITION>(uintptr_t(m_map.begin()->first) + 1);
}

void CMapWordToPtr::GetNextAssoc(POSITION& rNextPosition, WORD& rKey, void*& rValue) const {
  WORD key = WORD(reinterpret_cast<uintptr_t>(rNextPosition) - 1);
  // Position 8 stands for key 7. If 7 has been removed since, lower_bound goes on with the next
  // higher key; if there is none, the position turns null and rKey and rValue stay as they were.
  auto it = m_map.lower_bound(key);
  if (it == m_map.end()) {
    rNextPosition = nullptr;
    return;
  }
  rKey = it->first;
  rValue = it->second;
  ++it;
  rNextPosition = it == m_map.end() ? nullptr
                                    : reinterpret_cast<POSITION>(uintptr_t(it->first) + 1);
}
