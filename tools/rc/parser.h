// The resource script's grammar over the tokens, and the resources it yields in Windows'
// binary formats.
#pragma once

#include "lexer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rc {

// A resource type or name: an integer id, or an upper-case string.
struct ResName {
  bool isId = true;
  uint16_t id = 0;
  std::string text;
};

struct Resource {
  ResName type;
  ResName name;
  uint16_t language = 0;
  std::vector<uint8_t> data;
};

// Little-endian bytes with the helpers the formats need.
struct Bytes {
  std::vector<uint8_t> data;
  void U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Text(const std::u16string& s) {  // terminated
    for (char16_t c : s) U16(c);
    U16(0);
  }
  void Align4() {
    while (data.size() % 4) U8(0);
  }
  void Put16(size_t at, uint32_t v) {
    data[at] = static_cast<uint8_t>(v & 0xFF);
    data[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  }
};

struct Options {
  std::vector<std::string> includeDirs;  // searched for files after the script's own folder
  // Where the files the script names are read from, in place of the file system (the fuzz
  // target): the bytes of a path, or nullopt when there is no such file.
  std::function<std::optional<std::vector<uint8_t>>(const std::string& path)> readFile;
};

class Parser {
 public:
  Parser(std::vector<Token> tokens, Options options);
  // Reads the whole script; throws ScriptError on the first fault.
  void Run();
  const std::vector<Resource>& resources() const { return resources_; }
  // The files the script read (bitmaps, icons, data files).
  const std::vector<std::string>& files() const { return files_; }

  // Grammar helpers, shared by the statements' readers.
  const Token& Peek(size_t ahead = 0) const;
  Token Next();
  bool IsPunct(const char* p) const;
  bool IsWord(const char* word) const;  // a name token, upper case as written
  bool Accept(const char* punct);
  void Expect(const char* punct, const char* what);
  bool AcceptBegin();
  void ExpectBegin(const char* what);
  bool AcceptEnd();
  [[noreturn]] void Fail(const std::string& text) const;
  [[noreturn]] void Fail(const Where& where, const std::string& text) const;
  // Signed 64-bit arithmetic: a result beyond it, and a division by zero, are errors.
  int64_t Expression();
  // A style expression applied to `base`: "A | B" sets, "NOT C" clears. Bits of `typeMask`
  // (a control's type field) that the expression sets replace the base's.
  uint32_t Style(uint32_t base, uint32_t typeMask = 0);
  uint16_t Word(const char* what);
  int16_t Coordinate(const char* what);
  std::u16string String(const char* what);  // one or more adjacent string literals
  ResName NameOrId(const char* what);
  // A file named by the script, searched beside the file that names it, then the include
  // folders; its bytes. A folder is no file; a file that cannot be read is an error.
  std::vector<uint8_t> ReadFile(const Token& name);
  uint16_t language() const { return language_; }
  uint16_t NextIconId() { return nextIconId_++; }
  void Add(Resource resource);

 private:
  int64_t Or();
  int64_t And();
  int64_t Sum();
  int64_t Product();
  int64_t Unary();
  // `value`, or an error at `where` when the operation that gave it overflowed.
  int64_t Checked(bool overflowed, int64_t value, const Where& where) const;
  void TopLevel();
  void StringTable();
  uint16_t Language();
  void SkipMemoryFlags();
  void RawData(Resource& resource);

  std::vector<Token> tokens_;
  size_t at_ = 0;
  Options options_;
  uint16_t language_ = 0;
  uint16_t nextIconId_ = 1;
  Where statement_;
  std::vector<Resource> resources_;
  std::vector<std::string> files_;
  // (language, block) -> 16 strings; a string is present when its flag is set.
  struct Block {
    std::u16string text[16];
    bool present[16] = {};
    Where first[16];
  };
  std::map<std::pair<uint16_t, uint16_t>, Block> strings_;
};

// Statement readers of their own files.
void ReadDialogEx(Parser& parser, Resource& resource);
void ReadVersionInfo(Parser& parser, Resource& resource);
void ReadBitmap(Parser& parser, Resource& resource);
// Adds the RT_ICON entries and fills the RT_GROUP_ICON resource.
void ReadIcon(Parser& parser, Resource& group);

}  // namespace rc
