/*
 * Implements CString over a single std::string. Cutting, inserting and deleting pass their
 * positions and counts through Clamp, so out-of-range values shorten the work instead of failing,
 * while Find answers -1 to a bad start. Comparison and case changes go to Win32 and follow its
 * locale rules. GetBuffer and GetBufferSetLength hand out the string's own storage, so
 * ReleaseBuffer has to set the length again after a caller writes a shorter text there.
 */
#include "framework/AfxString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/App.h"

namespace {

// With limit 5, -1 gives 0 and 9 gives 5.
size_t Clamp(int value, size_t limit) {
  if (value < 0) return 0;
  return size_t(value) > limit ? limit : size_t(value);
}

bool IsSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

}  // namespace

CString::CString(LPCSTR text) {
  // A resource number is not a readable address, so this test must come before the text is
  // touched. If the load fails, the string stays empty.
  if (text != nullptr && IS_INTRESOURCE(text)) {
    LoadString(LOWORD(reinterpret_cast<uintptr_t>(text)));
  } else if (text != nullptr) {
    m_text = text;
  }
}

CString::CString(LPCSTR text, int nLength) {
  // Copies exactly nLength characters, zeros included, so the caller must supply that many.
  if (text != nullptr && nLength > 0) m_text.assign(text, size_t(nLength));
}

CString::CString(char ch, int nRepeat) {
  if (nRepeat > 0) m_text.assign(size_t(nRepeat), ch);
}

CString& CString::operator=(LPCSTR text) {
  m_text = text != nullptr ? text : "";
  return *this;
}

CString& CString::operator=(char ch) {
  m_text.assign(1, ch);
  return *this;
}

CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, LPCSTR b) { CString r(a); r += b; return r; }
CString operator+(LPCSTR a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }

// Compares up to the first zero by locale order, whereas operator== on two CStrings compares all
// stored bytes. Null counts as an empty text.
int CString::Compare(LPCSTR s) const { return lstrcmpA(m_text.c_str(), s != nullptr ? s : ""); }

int CString::CompareNoCase(LPCSTR s) const {
  return lstrcmpiA(m_text.c_str(), s != nullptr ? s : "");
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
  size_t first = Clamp(nFirst, m_text.size());
  // The count is limited to what remains after first: Mid(3, 9) of "hello" starts at 3 and takes
  // 2, giving "lo".
  size_t count = Clamp(nCount, m_text.size() - first);
  return CString(m_text.data() + first, int(count));
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  size_t count = Clamp(nCount, m_text.size());
  return CString(m_text.data() + m_text.size() - count, int(count));
}

CString CString::SpanIncluding(LPCSTR charSet) const {
  // Takes the leading run found in charSet, which must not be null; strspn stops at the first
  // zero.
  return Left(int(strspn(m_text.c_str(), charSet)));
}

CString CString::SpanExcluding(LPCSTR charSet) const {
  return Left(int(strcspn(m_text.c_str(), charSet)));
}

void CString::MakeUpper() {
  if (!m_text.empty()) CharUpperBuffA(&m_text[0], DWORD(m_text.size()));
}

void CString::MakeLower() {
  if (!m_text.empty()) CharLowerBuffA(&m_text[0], DWORD(m_text.size()));
}

void CString::MakeReverse() { m_text.assign(m_text.rbegin(), m_text.rend()); }

void CString::TrimLeft() {
  size_t n = 0;
  while (n < m_text.size() && IsSpace(m_text[n])) ++n;
  m_text.erase(0, n);
}

void CString::TrimRight() {
  // Here n is a length, not an index; testing n > 0 first keeps n - 1 from wrapping around on an
  // empty or all-space text.
  size_t n = m_text.size();
  while (n > 0 && IsSpace(m_text[n - 1])) --n;
  m_text.resize(n);
}

void CString::TrimLeft(char ch) {
  size_t n = 0;
  while (n < m_text.size() && m_text[n] == ch) ++n;
  m_text.erase(0, n);
}

void CString::TrimRight(char ch) {
  size_t n = m_text.size();
  while (n > 0 && m_text[n - 1] == ch) --n;
  m_text.resize(n);
}

int CString::Replace(char chOld, char chNew) {
  int count = 0;
  for (char& c : m_text) {
    if (c == chOld) { c = chNew; ++count; }
  }
  return count;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
  size_t oldLen = lpszOld != nullptr ? strlen(lpszOld) : 0;
  // An empty search text would match at every position, so it replaces nothing.
  if (oldLen == 0) return 0;
  std::string with = lpszNew != nullptr ? lpszNew : "";
  int count = 0;
  // The search goes on after the inserted text, so a replacement that contains the old text cannot
  // loop: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
  for (size_t at = m_text.find(lpszOld); at != std::string::npos;
       at = m_text.find(lpszOld, at + with.size())) {
    m_text.replace(at, oldLen, with);
    ++count;
  }
  return count;
}

int CString::Remove(char ch) {
  size_t before = m_text.size();
  std::string kept;
  for (char c : m_text) {
    if (c != ch) kept += c;
  }
  m_text.swap(kept);
  return int(before - m_text.size());
}

int CString::Insert(int nIndex, char ch) { return Insert(nIndex, CString(ch, 1)); }

int CString::Insert(int nIndex, LPCSTR text) {
  // A negative index inserts at the front and one past the end appends; null leaves the text as it
  // is.
  if (text != nullptr) m_text.insert(Clamp(nIndex, m_text.size()), text);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  size_t at = Clamp(nIndex, m_text.size());
  m_text.erase(at, Clamp(nCount, m_text.size() - at));
  return GetLength();
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0 || size_t(nStart) > m_text.size()) return -1;
  size_t at = m_text.find(ch, size_t(nStart));
  return at == std::string::npos ? -1 : int(at);
}

int CString::Find(LPCSTR sub, int nStart) const {
  // A start equal to the length is allowed; there only an empty sub matches, at that position.
  if (sub == nullptr || nStart < 0 || size_t(nStart) > m_text.size()) return -1;
  size_t at = m_text.find(sub, size_t(nStart));
  return at == std::string::npos ? -1 : int(at);
}

int CString::ReverseFind(char ch) const {
  size_t at = m_text.rfind(ch);
  return at == std::string::npos ? -1 : int(at);
}

int CString::FindOneOf(LPCSTR charSet) const {
  size_t at = m_text.find_first_of(charSet != nullptr ? charSet : "");
  return at == std::string::npos ? -1 : int(at);
}

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(LPCSTR format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures, and it uses up its argument list, hence the copy. The text is
  // replaced after the second pass, so an argument may point into this same string.
  int needed = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    m_text.clear();
    return;
  }
  std::vector<char> buf(size_t(needed) + 1);
  vsnprintf(buf.data(), buf.size(), format, args);
  m_text.assign(buf.data(), size_t(needed));
}

BOOL CString::LoadString(UINT nID) { return LoadString(AfxGetResourceHandle(), nID); }

BOOL CString::LoadString(HINSTANCE hModule, UINT nID) {
  // A string-table entry holds at most 65535 characters.
  std::vector<char> buf(256);
  for (;;) {
    int n = ::LoadStringA(hModule, nID, buf.data(), int(buf.size()));
    // A missing entry and an empty one both end here with FALSE.
    if (n <= 0) {
      m_text.clear();
      return FALSE;
    }
    // A result that fills the buffer, such as 255 characters in 256 bytes, may have been cut, so
    // the load is repeated with four times the room. Above 65536 bytes no entry can be cut, which
    // ends the loop.
    if (size_t(n) < buf.size() - 1 || buf.size() > 65536) {
      m_text.assign(buf.data(), size_t(n));
      return TRUE;
    }
    buf.resize(buf.size() * 4);
  }
}

LPSTR CString::GetBuffer(int nMinBufLength) {
  size_t want = nMinBufLength > 0 ? size_t(nMinBufLength) : 0;
  // Only grows: a longer text keeps its length. Added characters are zeros and count in GetLength
  // until ReleaseBuffer.
  if (m_text.size() < want) m_text.resize(want);
  return &m_text[0];
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
  m_text.resize(nNewLength > 0 ? size_t(nNewLength) : 0);
  return &m_text[0];
}

void CString::ReleaseBuffer(int nNewLength) {
  if (nNewLength < 0) {
    // Drops the unused tail: after GetBuffer(10) and writing "abc" with its terminator, the length
    // becomes 3.
    m_text.resize(strlen(m_text.c_str()));
  } else {
    m_text.resize(size_t(nNewLength));
  }
}
