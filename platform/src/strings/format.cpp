/*
 * Expands a printf-style format into a string, for narrow and wide callers alike. One loop copies
 * plain text, parses each conversion into a Spec, fetches the argument with the type the size
 * prefix calls for, and hands both to an append helper. Integers are laid out by hand,
 * floating-point values go to the host's snprintf, and characters and strings pass through UTF-16
 * before they become the output's type. Parsing and argument fetching must stay in format order,
 * since va_arg can only step forward.
 */
#include "strings/format.h"

#include "core/text.h"

#include <cstdint>
#include <cstdio>

namespace winplat {
namespace {

// One parsed conversion. A width or precision of -1 means none was given, which differs from an
// explicit 0.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1;
  int precision = -1;
  enum Size { kDefault, kShort, kLong32, kLong64, kPointer } size = kDefault;
  bool forceNarrow = false, forceWide = false;
};

template <class Ch>
void Pad(std::basic_string<Ch>& out, int count, Ch c) {
  if (count > 0) out.append(static_cast<size_t>(count), c);
}

template <class Ch>
void AppendField(std::basic_string<Ch>& out, const std::basic_string<Ch>& body, const Spec& spec) {
  // Width counts units of the output type, so in a narrow function it counts UTF-8 bytes. The
  // padding may be negative, which Pad ignores.
  int pad = spec.width - static_cast<int>(body.size());
  if (!spec.left) Pad(out, pad, Ch(' '));
  out += body;
  if (spec.left) Pad(out, pad, Ch(' '));
}

template <class Ch>
std::basic_string<Ch> Widen(const std::string& ascii) {
  return std::basic_string<Ch>(ascii.begin(), ascii.end());
}

template <class Ch>
void AppendInteger(std::basic_string<Ch>& out, const Spec& spec, char conv, uint64_t magnitude,
                   bool negative) {
  const char* digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  unsigned base = (conv == 'x' || conv == 'X' || conv == 'p') ? 16 : conv == 'o' ? 8 : 10;
  // Recorded now because the digit loop reduces magnitude to 0, and the 0x prefix below depends on
  // the original value.
  const bool valueIsZero = magnitude == 0;
  std::string text;
  // Runs at least once, so zero still produces the digit "0".
  do {
    text.insert(text.begin(), digits[magnitude % base]);
    magnitude /= base;
  } while (magnitude);
  if (spec.precision >= 0) {
    // An explicit precision of 0 prints the value 0 as no digits at all.
    if (spec.precision == 0 && text == "0") text.clear();
    if (static_cast<int>(text.size()) < spec.precision)
      text.insert(0, static_cast<size_t>(spec.precision) - text.size(), '0');
  }
  std::string prefix;
  if (negative) prefix = "-";
  else if (spec.plus && (conv == 'd' || conv == 'i')) prefix = "+";
  else if (spec.space && (conv == 'd' || conv == 'i')) prefix = " ";
  if (spec.alt && base == 16 && conv != 'p' && !valueIsZero)
    prefix += conv == 'X' ? "0X" : "0x";
  // Octal's alternate form needs a leading 0 only if the precision has not already supplied one.
  // If the text was emptied above, text[0] reads the string's terminator and the 0 is added.
  if (spec.alt && base == 8 && text[0] != '0') prefix += "0";
  // Zeros go between the prefix and the digits: %06d with -42 has a fill of 6 - 3 = 3 and gives
  // -00042. Left alignment or a precision turns zero filling off.
  if (spec.zero && !spec.left && spec.precision < 0) {
    int fill = spec.width - static_cast<int>(prefix.size() + text.size());
    if (fill > 0) text.insert(0, static_cast<size_t>(fill), '0');
  }
  AppendField(out, Widen<Ch>(prefix + text), spec);
}

// Rebuilds the conversion as a narrow format, so snprintf applies flags, width and precision
// itself; AppendField must not pad again. Output is limited to the 511 characters the buffer
// holds.
template <class Ch>
void AppendFloat(std::basic_string<Ch>& out, const Spec& spec, char conv, double value) {
  std::string fmt = "%";
  if (spec.left) fmt += '-';
  if (spec.plus) fmt += '+';
  if (spec.space) fmt += ' ';
  if (spec.alt) fmt += '#';
  if (spec.zero) fmt += '0';
  if (spec.width >= 0) fmt += std::to_string(spec.width);
  if (spec.precision >= 0) {
    fmt += '.';
    fmt += std::to_string(spec.precision);
  }
  fmt += conv;
  char buffer[512];
  int n = std::snprintf(buffer, sizeof buffer, fmt.c_str(), value);
  if (n < 0) return;
  out += Widen<Ch>(std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1));
}

std::u16string NarrowArgToWide(const char* text, int precision) {
  std::string s = text ? text : "(null)";
  // Precision counts bytes of the narrow argument here, but UTF-16 units in WideArg.
  if (precision >= 0 && s.size() > static_cast<size_t>(precision)) s.resize(precision);
  return ToUtf16(s);
}

std::u16string WideArg(const char16_t* text, int precision) {
  std::u16string s = text ? std::u16string(text) : std::u16string(u"(null)");
  if (precision >= 0 && s.size() > static_cast<size_t>(precision)) s.resize(precision);
  return s;
}

template <class Ch>
std::basic_string<Ch> FromWide(const std::u16string& wide);
template <>
std::u16string FromWide<char16_t>(const std::u16string& wide) { return wide; }
template <>
std::string FromWide<char>(const std::u16string& wide) { return ToUtf8(wide); }

}  // namespace

template <class Ch>
void FormatWindows(std::basic_string<Ch>& out, const Ch* format, va_list args) {
  constexpr bool kWideFunction = sizeof(Ch) == 2;
  out.clear();
  if (!format) return;
  va_list ap;
  // Works on a copy, so the caller's va_list is not advanced; the copy needs its own va_end.
  va_copy(ap, args);
  for (const Ch* p = format; *p; ++p) {
    if (*p != Ch('%')) {
      out += *p;
      continue;
    }
    // Keeps the position of the percent sign so that an unknown conversion can be copied out
    // whole.
    const Ch* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == Ch('-')) spec.left = true;
      else if (*p == Ch('+')) spec.plus = true;
      else if (*p == Ch(' ')) spec.space = true;
      else if (*p == Ch('#')) spec.alt = true;
      else if (*p == Ch('0')) spec.zero = true;
      else break;
    }
    if (*p == Ch('*')) {
      spec.width = va_arg(ap, int);
      // A negative width argument means left alignment: -8 becomes width 8 with left set.
      if (spec.width < 0) spec.left = true, spec.width = -spec.width;
      ++p;
    } else {
      // The first digit replaces the -1 marker: "12" goes from -1 to 1 to 12.
      for (; *p >= Ch('0') && *p <= Ch('9'); ++p) spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (*p - Ch('0'));
    }
    if (*p == Ch('.')) {
      ++p;
      spec.precision = 0;
      if (*p == Ch('*')) {
        spec.precision = va_arg(ap, int);
        ++p;
      } else {
        for (; *p >= Ch('0') && *p <= Ch('9'); ++p) spec.precision = spec.precision * 10 + (*p - Ch('0'));
      }
    }
    // The prefix sets both the integer size and, for c and s, the character type: h forces narrow,
    // a single l or a w forces wide.
    if (*p == Ch('h')) {
      ++p;
      spec.size = Spec::kShort;
      spec.forceNarrow = true;
    } else if (*p == Ch('l')) {
      ++p;
      if (*p == Ch('l')) ++p, spec.size = Spec::kLong64;
      else spec.size = Spec::kLong32, spec.forceWide = true;
    } else if (*p == Ch('w')) {
      ++p;
      spec.forceWide = true;
    } else if (*p == Ch('I')) {
      ++p;
      // I64 and I32 name the size; a bare I, like z, reads a 64-bit value.
      if (p[0] == Ch('6') && p[1] == Ch('4')) p += 2, spec.size = Spec::kLong64;
      else if (p[0] == Ch('3') && p[1] == Ch('2')) p += 2, spec.size = Spec::kLong32;
      else spec.size = Spec::kPointer;
    } else if (*p == Ch('z')) {
      ++p;
      spec.size = Spec::kPointer;
    }
    const char conv = static_cast<char>(*p);
    switch (conv) {
      case 'd':
      case 'i': {
        // Just the chosen branch runs, so exactly one argument is consumed. A short arrives
        // promoted to int and is cut back before it is widened with its sign.
        int64_t v = spec.size == Spec::kLong64 || spec.size == Spec::kPointer ? va_arg(ap, int64_t)
                    : spec.size == Spec::kShort ? static_cast<short>(va_arg(ap, int))
                                                 : va_arg(ap, int32_t);
        // Negating in unsigned arithmetic keeps the lowest int64_t valid; its magnitude, 2^63,
        // does not fit the signed type.
        AppendInteger(out, spec, conv, v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        uint64_t v = spec.size == Spec::kLong64 || spec.size == Spec::kPointer ? va_arg(ap, uint64_t)
                     : spec.size == Spec::kShort ? static_cast<unsigned short>(va_arg(ap, unsigned))
                                                  : va_arg(ap, uint32_t);
        AppendInteger(out, spec, conv, v, false);
        break;
      }
      case 'p': {
        Spec pointer = spec;
        // Pointers print as 16 upper-case hex digits, padded with zeros by the precision; a null
        // pointer gives sixteen zeros.
        pointer.precision = 16;
        AppendInteger(out, pointer, 'X', reinterpret_cast<uintptr_t>(va_arg(ap, void*)), false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
        AppendFloat(out, spec, conv, va_arg(ap, double));
        break;
      case 'c':
      case 'C': {
        // Lower-case c follows the function's own width and upper-case C takes the opposite one,
        // unless a prefix decides. The s and S conversions below use the same rule.
        bool wide = spec.forceWide || (!spec.forceNarrow && ((conv == 'c') == kWideFunction));
        int c = va_arg(ap, int);
        std::u16string text = wide ? std::u16string(1, static_cast<char16_t>(c))
                                   : ToUtf16(std::string(1, static_cast<char>(c)));
        AppendField(out, FromWide<Ch>(text), spec);
        break;
      }
      case 's':
      case 'S': {
        bool wide = spec.forceWide || (!spec.forceNarrow && ((conv == 's') == kWideFunction));
        std::u16string text = wide ? WideArg(va_arg(ap, const char16_t*), spec.precision)
                                   : NarrowArgToWide(va_arg(ap, const char*), spec.precision);
        AppendField(out, FromWide<Ch>(text), spec);
        break;
      }
      case '%':
        out += Ch('%');
        break;
      default:
        // An unknown or unsupported conversion (%n among them) is copied as it stands.
        out.append(start, static_cast<size_t>(p - start) + (*p ? 1 : 0));
        // The format ended inside a conversion, as in "100%". Stepping back lets the loop's ++p
        // land on the terminator instead of passing it.
        if (!*p) --p;
        break;
    }
  }
  va_end(ap);
}

// The template's body is visible only in this file, so the two versions other files link to must
// be instantiated here.
template void FormatWindows<char>(std::string&, const char*, va_list);
template void FormatWindows<char16_t>(std::u16string&, const char16_t*, va_list);

}  // namespace winplat
