#pragma once
// CString: the framework's value string of 8-bit characters (the program is
// not built for UNICODE). Copies are independent; a text may hold embedded
// zeros only through GetBuffer/ReleaseBuffer with an explicit length.
#include <windows.h>

#include <string>

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  // A MAKEINTRESOURCE value loads that string-table text, as in MFC.
  CString(LPCSTR text);  // NOLINT: implicit as in MFC
  CString(LPCSTR text, int nLength);
  CString(char ch, int nRepeat = 1);

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCSTR text);
  CString& operator=(char ch);

  int GetLength() const { return int(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  char GetAt(int nIndex) const { return m_text[size_t(nIndex)]; }
  char operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, char ch) { m_text[size_t(nIndex)] = ch; }
  operator LPCSTR() const { return m_text.c_str(); }  // NOLINT: as in MFC
  const std::string& Std() const { return m_text; }

  CString& operator+=(const CString& s) { m_text += s.m_text; return *this; }
  CString& operator+=(LPCSTR s) { if (s != nullptr) m_text += s; return *this; }
  CString& operator+=(char ch) { m_text += ch; return *this; }
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCSTR b);
  friend CString operator+(LPCSTR a, const CString& b);
  friend CString operator+(const CString& a, char b);

  // lstrcmp / lstrcmpi order; 0 when equal.
  int Compare(LPCSTR s) const;
  int CompareNoCase(LPCSTR s) const;
  int Collate(LPCSTR s) const { return Compare(s); }

  // Parts of the text; counts and starts are clamped to the text.
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR charSet) const;
  CString SpanExcluding(LPCSTR charSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  void TrimLeft();
  void TrimRight();
  void TrimLeft(char ch);
  void TrimRight(char ch);
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR text);
  int Delete(int nIndex, int nCount = 1);

  // Zero-based positions; -1 when not found.
  int Find(char ch, int nStart = 0) const;
  int Find(LPCSTR sub, int nStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR charSet) const;

  // printf formatting in the run time's "C" locale. A CString argument must
  // be passed as (LPCSTR)s: the compiler warns (-Wformat) otherwise.
  void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(LPCSTR format, va_list args);
  // The string-table text nID of the current resource module
  // (AfxGetResourceHandle); FALSE and an empty string when it has none.
  BOOL LoadString(UINT nID);
  // The same from a given module.
  BOOL LoadString(HINSTANCE hModule, UINT nID);

  // A writable buffer of at least nMinBufLength characters plus a terminator.
  // ReleaseBuffer(-1) takes the length up to the first zero.
  LPSTR GetBuffer(int nMinBufLength);
  LPSTR GetBufferSetLength(int nNewLength);
  void ReleaseBuffer(int nNewLength = -1);

 private:
  std::string m_text;
};

inline bool operator==(const CString& a, const CString& b) { return a.Std() == b.Std(); }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
inline bool operator!=(LPCSTR a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
