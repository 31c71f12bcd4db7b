// Tokens of a resource script after the C preprocessor, each with the file and line it came
// from (read from the preprocessor's line markers).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct Where {
  std::string file;
  int line = 0;
};

// A fault in the script: the message is "file:line: text".
class ScriptError : public std::runtime_error {
 public:
  ScriptError(const Where& where, const std::string& text);
};

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;        // Name: as written; Punct: the character; Number: as written
  std::u16string wide;     // String: the decoded text
  bool wideLiteral = false;  // String: written L"..."
  int64_t number = 0;      // Number
  bool longNumber = false;  // Number: written with an L suffix
  Where where;
};

// Splits the preprocessed text into tokens. `fallbackFile` names the script when the text has
// no line markers.
std::vector<Token> Tokenize(const std::string& text, const std::string& fallbackFile);

// UTF-8 to UTF-16; a malformed sequence is an error at `where`.
std::u16string Utf8ToUtf16(const std::string& text, const Where& where);

}  // namespace rc
