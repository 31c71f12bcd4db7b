// The class library's string: a wide, growable text with the operations the programs use.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <string>

// Keeps wide text in a single WideString member and puts the class library's string operations on
// top of it. Wide pointers convert to the class and back implicitly, so calls can mix the two
// freely. A null wide pointer never reaches the storage: construction and assignment substitute a
// literal, and appending skips it. Lengths and indexes are int for callers and become size_t at
// the storage.
class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCWSTR text) : s_(text ? text : TEXT("")) {}  // NOLINT: converts as the class library's
  // Copies exactly `length` characters without looking for a NUL, so a positive length needs that
  // many readable ones. (L"abcd", 2) gives "ab"; a negative length counts as 0.
  CString(LPCWSTR text, int length) : s_(text ? text : TEXT(""), length > 0 ? length : 0) {}
  CString(LPCSTR text);  // NOLINT: through the ANSI code page
  // Explicit, so that a lone character does not silently turn into a string; (L'-', 3) gives
  // "---".
  explicit CString(WCHAR ch, int repeat = 1) : s_(repeat > 0 ? repeat : 0, ch) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR text) {
    s_ = text ? text : TEXT("");
    return *this;
  }
  CString& operator=(WCHAR ch) {
    s_.assign(1, ch);
    return *this;
  }

  // The pointer leads into the string's own storage: do not keep it past a change to the text or
  // the end of the object.
  operator LPCWSTR() const { return s_.c_str(); }  // NOLINT
  // Use this for variadic arguments such as those of Format, where no implicit conversion to a
  // pointer takes place.
  LPCWSTR GetString() const { return s_.c_str(); }
  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  // The cast turns a negative index into a huge one, so at() rejects it like one past the end. The
  // terminator is out of range too: in "abc" the last valid index is 2.
  WCHAR GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
  void SetAt(int index, WCHAR ch) { s_.at(static_cast<size_t>(index)) = ch; }
  WCHAR operator[](int index) const { return GetAt(index); }

  // A buffer of at least `minLength` characters (and the terminator) holding the text;
  // ReleaseBuffer ends the text at `newLength`, or at its first NUL with -1.
  LPWSTR GetBuffer(int minLength);
  LPWSTR GetBuffer() { return GetBuffer(0); }
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  void Format(LPCWSTR format, ...);
  void AppendFormat(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  // The string resource `id` of the module's resources; FALSE (text unchanged) when absent.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  int Find(WCHAR ch, int start = 0) const;
  int Find(LPCWSTR part, int start = 0) const;
  int ReverseFind(WCHAR ch) const;
  CString& Trim();
  CString& Trim(WCHAR ch);
  CString& Trim(LPCWSTR chars);
  CString& TrimLeft();
  CString& TrimLeft(LPCWSTR chars);
  CString& TrimRight();
  CString& TrimRight(LPCWSTR chars);
  CString& MakeUpper();
  CString& MakeLower();
  int Replace(LPCWSTR oldText, LPCWSTR newText);
  int Replace(WCHAR oldCh, WCHAR newCh);
  int Insert(int index, LPCWSTR text);
  int Delete(int index, int count = 1);
  int Compare(LPCWSTR other) const;
  int CompareNoCase(LPCWSTR other) const;

  CString& operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
  }
  CString& operator+=(LPCWSTR text) {
    if (text) s_ += text;
    return *this;
  }
  CString& operator+=(WCHAR ch) {
    s_ += ch;
    return *this;
  }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  // Converting `b` first gives a null pointer the constructor's handling instead of passing it to
  // the storage's own operator.
  friend CString operator+(const CString& a, LPCWSTR b) { return a + CString(b); }
  friend CString operator+(LPCWSTR a, const CString& b) { return CString(a) + b; }
  friend CString operator+(const CString& a, WCHAR b) { return CString(a.s_ + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  // An exact overload for pointers: with conversions in both directions, the comparison could
  // otherwise be ambiguous.
  friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

 private:
  // Takes its argument by value and moves it, so the temporary sum built by operator+ is not
  // copied again.
  explicit CString(WideString s) : s_(std::move(s)) {}
  WideString s_;
};

typedef CString CStringW;
