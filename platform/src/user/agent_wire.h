// The bytes of the window agent's requests and replies: values written one after another in a
// fixed little-endian form, read back in the same order. Internal to winplat (the test API
// includes it to call the agent's operations).
#pragma once

#include <winplat/user.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace winplat::user::agent {

class Writer {
 public:
  void Raw(const void* data, size_t size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  void U64(uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    Raw(b, 8);
  }
  const std::string& Bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// Reads what a Writer wrote; a read past the end (a short or foreign request) makes Ok()
// false and yields zeros, never touching memory outside the bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Raw(void* out, size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) {
      ok_ = false;
      std::memset(out, 0, size);
      return false;
    }
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  uint64_t U64() {
    unsigned char b[8];
    Raw(b, 8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
    return v;
  }
  // Lengths are checked against what is left, so a forged length allocates nothing big.
  size_t Length(size_t unit) {
    const uint64_t n = U64();
    if (!ok_ || n > (bytes_.size() - at_) / unit) {
      ok_ = false;
      return 0;
    }
    return static_cast<size_t>(n);
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Put/Get for the value kinds the operations use; a struct adds its own overloads
// (found by argument-dependent lookup or declared before use).
template <class T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>)
void Put(Writer& w, T v) {
  w.U64(static_cast<uint64_t>(static_cast<int64_t>(v)));
}
template <class T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>)
void Get(Reader& r, T& v) {
  v = static_cast<T>(static_cast<int64_t>(r.U64()));
}
inline void Put(Writer& w, bool v) { w.U64(v ? 1 : 0); }
inline void Get(Reader& r, bool& v) { v = r.U64() != 0; }
inline void Put(Writer& w, HWND v) { w.U64(reinterpret_cast<uintptr_t>(v)); }
inline void Get(Reader& r, HWND& v) { v = reinterpret_cast<HWND>(static_cast<uintptr_t>(r.U64())); }
inline void Put(Writer& w, const POINT& p) {
  Put(w, p.x);
  Put(w, p.y);
}
inline void Get(Reader& r, POINT& p) {
  Get(r, p.x);
  Get(r, p.y);
}
inline void Put(Writer& w, const std::u16string& s) {
  w.U64(s.size());
  w.Raw(s.data(), s.size() * sizeof(char16_t));
}
inline void Get(Reader& r, std::u16string& s) {
  s.assign(r.Length(sizeof(char16_t)), u'\0');
  if (!s.empty()) r.Raw(s.data(), s.size() * sizeof(char16_t));
}
inline void Put(Writer& w, const std::string& s) {
  w.U64(s.size());
  w.Raw(s.data(), s.size());
}
inline void Get(Reader& r, std::string& s) {
  s.assign(r.Length(1), '\0');
  if (!s.empty()) r.Raw(s.data(), s.size());
}
template <class T>
void Put(Writer& w, const std::vector<T>& v) {
  w.U64(v.size());
  for (const T& item : v) Put(w, item);
}
template <class T>
void Get(Reader& r, std::vector<T>& v) {
  v.clear();
  const size_t n = r.Length(8);  // every value takes 8 bytes or more
  for (size_t i = 0; i < n && r.Ok(); ++i) {
    T item{};
    Get(r, item);
    v.push_back(std::move(item));
  }
}

template <class... T>
void Put(Writer& w, const std::tuple<T...>& v) {
  std::apply([&](const auto&... item) { (Put(w, item), ...); }, v);
}
template <class... T>
void Get(Reader& r, std::tuple<T...>& v) {
  std::apply([&](auto&... item) { (Get(r, item), ...); }, v);
}

// Values in order, and back into a tuple.
template <class... A>
std::string Encode(const A&... args) {
  Writer w;
  (Put(w, args), ...);
  return w.Take();
}
template <class... A>
bool Decode(std::string_view bytes, std::tuple<A...>& out) {
  Reader r(bytes);
  std::apply([&](auto&... item) { (Get(r, item), ...); }, out);
  return r.Ok() && r.AtEnd();
}

}  // namespace winplat::user::agent
