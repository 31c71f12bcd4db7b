// CString: formatting, resources, searching and trimming.
#include <afxwin.h>

#include <cstdarg>
#include <vector>
#include <wide_string.h>

// Keeps the text in s_ and builds formatting, resource loading, searching and editing on top of
// it. Positions and lengths cross the interface as int with -1 for not found, so methods check or
// clamp them before converting to size_t. The constructor for narrow text measures first, converts
// with the terminating null included, then drops that null from the length. Editing methods change
// s_ in place, which ends the use of pointers handed out by GetBuffer.
CString::CString(LPCSTR text) {
  if (!text || !*text) return;
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return;
  s_.resize(static_cast<size_t>(n));
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, s_.data(), n);
  s_.resize(static_cast<size_t>(n - 1));
}

// Grows the string but does not shrink it. After writing through the pointer the caller calls
// ReleaseBuffer, or the string keeps the enlarged length: GetBuffer(260) on a short string leaves
// 260 characters.
LPWSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(length > 0 ? length : 0));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means the text ends at its first null: "abc" written into a 260-character
  // buffer gives n = 3. A length beyond the buffer changes nothing.
  if (newLength < 0) {
    size_t n = 0;
    while (n < s_.size() && s_[n]) ++n;
    s_.resize(n);
  } else if (static_cast<size_t>(newLength) <= s_.size()) {
    s_.resize(static_cast<size_t>(newLength));
  }
}

void CString::FormatV(LPCWSTR format, va_list args) {
  std::vector<WCHAR> buffer(256);
  for (;;) {
    va_list copy;
    // Printing uses up a va_list, and a larger buffer needs another pass, so each try gets its own
    // copy.
    va_copy(copy, args);
    const int n = ::vswprintf_s(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (n >= 0) {
      // s_ changes only after printing is done, so an argument may point into this string's own
      // text.
      s_.assign(buffer.data(), static_cast<size_t>(n));
      return;
    }
    // Growing fourfold from 256 gives 1024, 4096 and so on, and reaches exactly 1 << 24 after
    // eight steps. A failure at that size ends the loop with an empty string.
    if (buffer.size() >= (1u << 24)) {  // a format that cannot be printed
      s_.clear();
      return;
    }
    buffer.resize(buffer.size() * 4);
  }
}

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
  CString tail;
  va_list args;
  va_start(args, format);
  tail.FormatV(format, args);
  va_end(args);
  s_ += tail.s_;
}

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

BOOL CString::LoadString(HINSTANCE instance, UINT id) {
  const WCHAR* text = nullptr;
  // With a zero buffer length LoadStringW gives the resource's own text and its length.
  const int n = ::LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) return FALSE;
  // The resource text carries no terminating null, so n is what bounds the copy.
  s_.assign(text, static_cast<size_t>(n));
  return TRUE;
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  return CString(s_.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative first moves to 0 without shortening count: Mid(-2, 3) of "abcde" is "abc".
  if (first < 0) first = 0;
  if (first >= GetLength() || count <= 0) return CString();
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Handled before the subtraction below, which would wrap around in size_t if count exceeded the
  // length.
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - static_cast<size_t>(count)));
}

int CString::Find(WCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const size_t at = s_.find(ch, static_cast<size_t>(start));
  return at == WideString::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCWSTR part, int start) const {
  // A start equal to the length passes here but not in the character search, which would have no
  // character left to look at.
  if (!part || start < 0 || start > GetLength()) return -1;
  const size_t at = s_.find(part, static_cast<size_t>(start));
  return at == WideString::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(WCHAR ch) const {
  const size_t at = s_.rfind(ch);
  return at == WideString::npos ? -1 : static_cast<int>(at);
}

namespace {

bool IsBlank(WCHAR c) {
  return c == TEXT(' ') || c == TEXT('\t') || c == TEXT('\r') || c == TEXT('\n') || c == 0x0B ||
         c == 0x0C;
}

}  // namespace

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsBlank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && IsBlank(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

CString& CString::TrimLeft(LPCWSTR chars) {
  const size_t at = s_.find_first_not_of(chars ? chars : TEXT(""));
  // npos means that no character outside the set was found, so the whole string goes.
  s_.erase(0, at == WideString::npos ? s_.size() : at);
  return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
  const size_t at = s_.find_last_not_of(chars ? chars : TEXT(""));
  s_.resize(at == WideString::npos ? 0 : at + 1);
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::Trim(WCHAR ch) {
  const WCHAR chars[2] = {ch, 0};
  return Trim(chars);
}

CString& CString::MakeUpper() {
  if (!s_.empty()) CharUpperW(s_.data());
  return *this;
}

CString& CString::MakeLower() {
  if (!s_.empty()) CharLowerW(s_.data());
  return *this;
}

int CString::Replace(LPCWSTR oldText, LPCWSTR newText) {
  if (!oldText || !*oldText) return 0;
  // The copies keep both texts intact if an argument points into this string, which the loop
  // rewrites.
  const WideString from(oldText);
  const WideString to(newText ? newText : TEXT(""));
  int count = 0;
  // The search resumes behind the inserted text, so a replacement that contains the old text is
  // not replaced again: "a" to "aa" in "aba" gives "aabaa" and a count of 2.
  for (size_t at = s_.find(from); at != WideString::npos; at = s_.find(from, at + to.size())) {
    s_.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

int CString::Replace(WCHAR oldCh, WCHAR newCh) {
  int count = 0;
  for (auto& c : s_)
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  return count;
}

int CString::Insert(int index, LPCWSTR text) {
  // Positions outside the string are clamped, so an index of 99 appends. Delete instead ignores
  // such an index.
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  if (text) s_.insert(static_cast<size_t>(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0)
    s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

int CString::Compare(LPCWSTR other) const {
  const int r = s_.compare(other ? other : TEXT(""));
  // Reduced to -1, 0 or 1, while CompareNoCase passes on whatever value the runtime returns.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCWSTR other) const {
  return ::_wcsicmp(s_.c_str(), other ? other : TEXT(""));
}
