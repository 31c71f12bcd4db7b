/*
 * Turns preprocessed script text into a flat token list in one left-to-right pass, stamping each
 * token with the file and line in force at that point. Line markers change this position and give
 * no token; newlines count it up. A string literal is first gathered as UTF-8 bytes with its
 * escapes resolved, then decoded to UTF-16 in one go. The list closes with an End token even for
 * empty text, which the parser relies on when it looks ahead. The first fault throws, so no
 * partial list comes back.
 */
#include "lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace rc {

ScriptError::ScriptError(const Where& where, const std::string& text)
    : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": " + text) {}

// Rebuilds each code point from its lead byte and six bits per continuation byte. Every fault is
// reported at the one `where` passed in, since the bytes carry no place of their own. Empty text
// gives an empty result.
std::u16string Utf8ToUtf16(const std::string& text, const Where& where) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    size_t length = 0;
    // The high bits of the lead byte tell the length of the sequence. A continuation byte in this
    // position matches no branch and fails.
    if (c < 0x80) {
      code = c;
      length = 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      length = 2;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      length = 3;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      length = 4;
    } else {
      throw ScriptError(where, "text is not UTF-8");
    }
    // Must come before the inner loop, or a sequence cut off at the end would read past the text.
    if (i + length > text.size()) throw ScriptError(where, "text is not UTF-8");
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) throw ScriptError(where, "text is not UTF-8");
      code = (code << 6) | (next & 0x3F);
    }
    i += length;
    if (code >= 0x10000) {
      // F0 9F 98 80 gives 0x1F600. Less 0x10000 that is 0xF600: its upper bits 0x3D make 0xD83D,
      // its low ten bits 0x200 make 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

namespace {

// A preprocessor line: "# 12 "file" flags", "#line 12 "file"" or a #pragma, which is skipped.
void ReadDirective(const std::string& line, Where& where) {
  size_t p = 1;
  while (p < line.size() && line[p] == ' ') ++p;
  if (line.compare(p, 4, "line") == 0) p += 4;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size() || !std::isdigit(static_cast<unsigned char>(line[p]))) return;
  const int number = std::atoi(line.c_str() + p);
  const size_t open = line.find('"', p);
  // A marker without a file name changes only the line; the earlier file name carries on.
  if (open != std::string::npos) {
    const size_t close = line.find('"', open + 1);
    if (close != std::string::npos) where.file = line.substr(open + 1, close - open - 1);
  }
  where.line = number - 1;  // the next line is `number`
}

// The body of a string literal from just after its opening quote; "" stands for one quote.
std::string ReadString(const std::string& text, size_t& p, const Where& where) {
  std::string raw;
  for (;;) {
    // A bare newline is refused, so a forgotten quote is reported on its own line and doesn't
    // swallow the script after it.
    if (p >= text.size() || text[p] == '\n') throw ScriptError(where, "string not closed");
    const char c = text[p++];
    if (c == '"') {
      if (p < text.size() && text[p] == '"') {
        raw += '"';
        ++p;
        continue;
      }
      return raw;
    }
    if (c != '\\') {
      raw += c;
      continue;
    }
    if (p >= text.size()) throw ScriptError(where, "string not closed");
    const char e = text[p++];
    switch (e) {
      case 'n': raw += '\n'; break;
      case 't': raw += '\t'; break;
      case 'r': raw += '\r'; break;
      case 'a': raw += '\a'; break;
      case '\\': raw += '\\'; break;
      case '"': raw += '"'; break;
      case '\'': raw += '\''; break;
      // Takes up to four hex digits, as many as follow: \x41 is 0x41, but in \x41B the B belongs
      // to the number too.
      case 'x': {
        uint32_t value = 0;
        int digits = 0;
        while (digits < 4 && p < text.size() && std::isxdigit(static_cast<unsigned char>(text[p]))) {
          const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text[p])));
          value = value * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
          ++p;
          ++digits;
        }
        if (!digits) throw ScriptError(where, "\\x without hex digits");
        // Kept as UTF-8 so that the whole literal decodes at once.
        if (value < 0x80) {
          raw += static_cast<char>(value);
        } else if (value < 0x800) {
          // For \xE9, 0xE9 >> 6 is 3 and gives 0xC3, and the low six bits 0x29 give 0xA9;
          // Utf8ToUtf16 joins them to 0xE9 again.
          raw += static_cast<char>(0xC0 | (value >> 6));
          raw += static_cast<char>(0x80 | (value & 0x3F));
        } else {
          raw += static_cast<char>(0xE0 | (value >> 12));
          raw += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
          raw += static_cast<char>(0x80 | (value & 0x3F));
        }
        break;
      }
      default:
        // One to three octal digits: \101 is (1 * 8 + 0) * 8 + 1 = 65, the letter A.
        if (e >= '0' && e <= '7') {
          uint32_t value = static_cast<uint32_t>(e - '0');
          for (int k = 0; k < 2 && p < text.size() && text[p] >= '0' && text[p] <= '7'; ++k)
            value = value * 8 + static_cast<uint32_t>(text[p++] - '0');
          // The value is stored as a single byte, and a byte from 0x80 up is not valid UTF-8 by
          // itself.
          if (value >= 0x80) throw ScriptError(where, "octal escape above 0x7F: use \\x");
          raw += static_cast<char>(value);
        } else {
          // An unknown escape keeps its backslash, so "res\icon.ico" still has its separator when
          // ReadFile gets it.
          raw += '\\';
          raw += e;
        }
    }
  }
}

}  // namespace

std::vector<Token> Tokenize(const std::string& text, const std::string& fallbackFile) {
  std::vector<Token> tokens;
  Where where{fallbackFile, 1};
  bool lineStart = true;
  size_t p = 0;
  while (p < text.size()) {
    const char c = text[p];
    if (c == '\n') {
      ++where.line;
      lineStart = true;
      ++p;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++p;
      continue;
    }
    // Blanks before the '#' leave lineStart set. After any token on the line, '#' is an unexpected
    // character.
    if (c == '#' && lineStart) {
      const size_t end = text.find('\n', p);
      const std::string line = text.substr(p, end == std::string::npos ? end : end - p);
      ReadDirective(line, where);
      p = end == std::string::npos ? text.size() : end;
      continue;
    }
    lineStart = false;
    Token token;
    token.where = where;
    const unsigned char u = static_cast<unsigned char>(c);
    // Tested before names, or L"text" would become a name L and a narrow string.
    if (c == '"' || (c == 'L' && p + 1 < text.size() && text[p + 1] == '"')) {
      token.wideLiteral = c == 'L';
      p += token.wideLiteral ? 2 : 1;
      token.kind = TokenKind::String;
      token.wide = Utf8ToUtf16(ReadString(text, p, where), where);
    } else if (std::isdigit(u)) {
      // The whole run of letters and digits is taken, so 12ab is one bad number and not a number
      // followed by a name.
      size_t end = p;
      while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
      token.kind = TokenKind::Number;
      token.text = text.substr(p, end - p);
      std::string digits = token.text;
      // 10UL is reduced to 10 and sets longNumber; 10U is reduced too but leaves it unset.
      while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' ||
                                 digits.back() == 'U' || digits.back() == 'u')) {
        if (digits.back() == 'L' || digits.back() == 'l') token.longNumber = true;
        digits.pop_back();
      }
      // Only 0x selects base 16. A leading zero does not mean octal: 010 is ten.
      const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
      char* stop = nullptr;
      errno = 0;
      const unsigned long long number =
          std::strtoull(digits.c_str() + (hex ? 2 : 0), &stop, hex ? 16 : 10);
      if (digits.empty() || *stop || (hex && digits.size() == 2))
        throw ScriptError(where, "bad number '" + token.text + "'");
      // A literal is at most 32 bits wide and never negative; the minus sign is a token of its own
      // that the parser applies.
      if (errno == ERANGE || number > 0xFFFFFFFFULL)
        throw ScriptError(where, "number too large: " + token.text);
      token.number = static_cast<int64_t>(number);
      p = end;
    } else if (std::isalpha(u) || c == '_' || u >= 0x80) {
      size_t end = p;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
              static_cast<unsigned char>(text[end]) >= 0x80))
        ++end;
      token.kind = TokenKind::Name;
      token.text = text.substr(p, end - p);
      p = end;
    } else if (std::string(",|()+-*/~&{}").find(c) != std::string::npos) {
      token.kind = TokenKind::Punct;
      token.text = std::string(1, c);
      ++p;
    } else {
      throw ScriptError(where, std::string("unexpected character '") + c + "'");
    }
    tokens.push_back(std::move(token));
  }
  Token end;
  end.where = where;
  tokens.push_back(end);
  return tokens;
}

}  // namespace rc
