/*
 * Reads the token list by recursive descent and gathers finished resources with their bytes. Run
 * takes one statement after another; TopLevel chooses the reader by the type word, and Add checks
 * for duplicates before it stores the result. Strings go another way: StringTable sorts them into
 * blocks by language and block number, and Run turns these into resources once the tokens are used
 * up, because several tables may fill one block. The methods share one position in the list and
 * the current language. Numbers are computed in int64_t by a chain of expression methods and
 * narrowed by the caller.
 */
#include "parser.h"

#include "symbols.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace rc {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::End: return "end of file";
    case TokenKind::String: return "a string";
    default: return "'" + token.text + "'";
  }
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// An empty result also stands for text outside ASCII; NameOrId refuses both in the same check.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c > 0x7F) return {};
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

Parser::Parser(std::vector<Token> tokens, Options options)
    : tokens_(std::move(tokens)), options_(std::move(options)) {}

// Looking past the end gives the last token, which is End, so callers need no bounds check. The
// list must hold at least one token, or size() - 1 wraps round.
const Token& Parser::Peek(size_t ahead) const {
  return tokens_[std::min(at_ + ahead, tokens_.size() - 1)];
}

// Stays on the last token once it is reached, so repeated calls keep returning End. The token is
// returned as a copy.
Token Parser::Next() {
  Token token = Peek();
  if (at_ < tokens_.size() - 1) ++at_;
  return token;
}

bool Parser::IsPunct(const char* p) const {
  return Peek().kind == TokenKind::Punct && Peek().text == p;
}

// `word` must be given in upper case, since only the script's side is converted. A quoted string
// never matches.
bool Parser::IsWord(const char* word) const {
  return Peek().kind == TokenKind::Name && Upper(Peek().text) == word;
}

bool Parser::Accept(const char* punct) {
  if (!IsPunct(punct)) return false;
  Next();
  return true;
}

void Parser::Expect(const char* punct, const char* what) {
  if (Accept(punct)) return;
  // What is missing belongs to the line of the token before.
  const Where where = at_ > 0 && tokens_[at_ - 1].where.line != Peek().where.line ? tokens_[at_ - 1].where : Peek().where;
  Fail(where, std::string("expected '") + punct + "' " + what + ", found " + Describe(Peek()));
}

// BEGIN and { mean the same, and AcceptEnd does not check which of the two opened the block.
bool Parser::AcceptBegin() {
  if (IsWord("BEGIN") || IsPunct("{")) {
    Next();
    return true;
  }
  return false;
}

void Parser::ExpectBegin(const char* what) {
  if (!AcceptBegin()) Fail(std::string("expected BEGIN ") + what + ", found " + Describe(Peek()));
}

bool Parser::AcceptEnd() {
  if (IsWord("END") || IsPunct("}")) {
    Next();
    return true;
  }
  return false;
}

void Parser::Fail(const std::string& text) const { Fail(Peek().where, text); }

void Parser::Fail(const Where& where, const std::string& text) const { throw ScriptError(where, text); }

// Precedence from loosest to tightest is |, &, + and -, * and /, then the prefix operators. In 1 |
// 2 + 3 * 4 & 12 the product is 12, the sum 14, the & gives 12 and the | gives 13.
int64_t Parser::Expression() { return Or(); }

// On overflow `value` holds a wrapped result, which must not be used. One product can get there:
// 0xFFFFFFFF * 0xFFFFFFFF is above the int64_t range.
int64_t Parser::Checked(bool overflowed, int64_t value, const Where& where) const {
  if (overflowed) Fail(where, "arithmetic overflow");
  return value;
}

int64_t Parser::Or() {
  int64_t value = And();
  while (Accept("|")) value |= And();
  return value;
}

int64_t Parser::And() {
  int64_t value = Sum();
  while (Accept("&")) value &= Sum();
  return value;
}

// The loop makes the operators group from the left: 10 - 3 - 2 is 5. The operator token is kept so
// that an overflow is reported at its place and not at the term behind it.
int64_t Parser::Sum() {
  int64_t value = Product();
  for (;;) {
    if (!IsPunct("+") && !IsPunct("-")) return value;
    const Token op = Next();
    const int64_t term = Product();
    int64_t result = 0;
    const bool overflowed = op.text == "+" ? __builtin_add_overflow(value, term, &result)
                                           : __builtin_sub_overflow(value, term, &result);
    value = Checked(overflowed, result, op.where);
  }
}

int64_t Parser::Product() {
  int64_t value = Unary();
  for (;;) {
    if (IsPunct("*")) {
      const Where where = Next().where;
      const int64_t factor = Unary();
      int64_t result = 0;
      const bool overflowed = __builtin_mul_overflow(value, factor, &result);
      value = Checked(overflowed, result, where);
    } else if (IsPunct("/")) {
      const Where where = Next().where;
      const int64_t divisor = Unary();
      if (!divisor) Fail(where, "division by zero");
      // The one quotient that does not fit in int64_t; dividing it would be undefined behaviour.
      if (value == INT64_MIN && divisor == -1) Fail(where, "arithmetic overflow");
      value /= divisor;
    } else {
      return value;
    }
  }
}

// Calls itself for the operand, so prefixes can be stacked, as in -~1, which is 2. Parentheses
// start again at Or.
int64_t Parser::Unary() {
  if (IsPunct("-")) {
    const Where where = Next().where;
    const int64_t value = Unary();
    if (value == INT64_MIN) Fail(where, "arithmetic overflow");
    return -value;
  }
  if (Accept("~")) return ~Unary();
  if (IsWord("NOT")) {
    Next();
    return ~Unary();
  }
  if (Accept("(")) {
    const int64_t value = Or();
    Expect(")", "after the expression");
    return value;
  }
  const Token token = Next();
  if (token.kind == TokenKind::Number) return token.number;
  int64_t value = 0;
  // Names stand for numbers only when LookupSymbol knows them; the preprocessor has already
  // replaced the script's own macros.
  if (token.kind == TokenKind::Name && LookupSymbol(token.text, value)) return value;
  if (token.kind == TokenKind::Name) Fail(token.where, "unknown name '" + token.text + "'");
  Fail(token.where, "expected a number, found " + Describe(token));
}

// Combines a control's default bits with those of the script. NOT takes bits away from the value
// so far, defaults included. `typeMask` marks bits that form one field, where a choice in the
// script replaces the default; a mask of zero turns this off.
uint32_t Parser::Style(uint32_t base, uint32_t typeMask) {
  uint32_t value = base;
  uint32_t set = 0;
  do {
    if (IsWord("NOT")) {
      Next();
      value &= ~static_cast<uint32_t>(Unary());
    } else {
      // And is used instead of Expression so that each | comes back to this loop, where a NOT
      // after it can clear bits.
      const uint32_t term = static_cast<uint32_t>(And());
      set |= term;
      value |= term;
    }
  } while (Accept("|"));
  // With base 3, mask 0x0F and a script value of 8, plain OR gives 0x0B; this step drops the
  // default 3 and leaves 8. A script value of 0x10 does not touch the field, so the result is
  // 0x13.
  if (set & typeMask) value = (value & ~typeMask) | (set & typeMask);
  return value;
}

// Takes signed and unsigned 16-bit values alike: -1 is stored as 0xFFFF. The place is noted first,
// since Expression moves past the number.
uint16_t Parser::Word(const char* what) {
  const Where where = Peek().where;
  const int64_t value = Expression();
  if (value < -32768 || value > 0xFFFF) Fail(where, std::string(what) + " out of range");
  return static_cast<uint16_t>(value);
}

// Signed range only, so 40000 is refused here although Word accepts it.
int16_t Parser::Coordinate(const char* what) {
  const Where where = Peek().where;
  const int64_t value = Expression();
  if (value < -32768 || value > 32767) Fail(where, std::string(what) + " out of range");
  return static_cast<int16_t>(value);
}

// Adjacent literals are joined as in C, so a long text can be split over several lines.
std::u16string Parser::String(const char* what) {
  if (Peek().kind != TokenKind::String)
    Fail(std::string("expected ") + what + " as a string, found " + Describe(Peek()));
  std::u16string text;
  while (Peek().kind == TokenKind::String) text += Next().wide;
  return text;
}

// A number, or a known symbol worth 1 to 65535, gives an id; other names and quoted strings give a
// text name in upper case, so case does not tell resources apart. A name is taken as one token:
// only input that starts with a number or an operator is read as an expression.
ResName Parser::NameOrId(const char* what) {
  ResName name;
  const Token& token = Peek();
  if (token.kind == TokenKind::String || token.kind == TokenKind::Name) {
    int64_t value = 0;
    if (token.kind == TokenKind::Name && LookupSymbol(token.text, value) && value > 0 && value <= 0xFFFF) {
      Next();
      name.id = static_cast<uint16_t>(value);
      return name;
    }
    const Token t = Next();
    const std::string text = t.kind == TokenKind::Name ? t.text : Narrow(t.wide);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        }))
      Fail(t.where, std::string(what) + " must be an id or a name of letters, digits and '_'");
    name.isId = false;
    name.text = Upper(text);
    return name;
  }
  const Where where = token.where;
  const int64_t value = Expression();
  if (value < 1 || value > 0xFFFF) Fail(where, std::string(what) + " " + std::to_string(value) + " out of range 1-65535");
  name.id = static_cast<uint16_t>(value);
  return name;
}

std::vector<uint8_t> Parser::ReadFile(const Token& name) {
  if (name.kind != TokenKind::String) Fail(name.where, "expected a file name as a string, found " + Describe(name));
  std::string path;
  for (char16_t c : name.wide) {
    if (c > 0x7F) Fail(name.where, "file names must be ASCII");
    // Scripts may write Windows separators: res\\app.bmp is looked up as res/app.bmp.
    path += c == '\\' ? '/' : static_cast<char>(c);
  }
  std::vector<std::string> candidates;
  if (!path.empty() && path[0] == '/') {
    candidates.push_back(path);
  } else {
    // The first folder tried is that of the file which names the resource, known from the line
    // markers. An included script therefore finds the files beside it before the include folders
    // are searched.
    candidates.push_back(FolderOf(name.where.file) + "/" + path);
    for (const std::string& dir : options_.includeDirs) candidates.push_back(dir + "/" + path);
  }
  bool folder = false;
  for (const std::string& candidate : candidates) {
    // When readFile is set it replaces the disk entirely, and an empty optional means "try the
    // next candidate".
    if (options_.readFile) {
      std::optional<std::vector<uint8_t>> bytes = options_.readFile(candidate);
      if (!bytes) continue;
      files_.push_back(candidate);
      return std::move(*bytes);
    }
    std::error_code error;
    // Opening a folder as a stream can succeed and fail only on reading, so folders are passed
    // over first. `folder` serves only the final message.
    if (std::filesystem::is_directory(candidate, error)) {
      folder = true;
      continue;
    }
    std::ifstream in(candidate, std::ios::binary);
    if (!in) continue;
    std::vector<uint8_t> bytes;
    try {
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      // A read error may surface as an exception from the stream buffer; it is turned into a
      // stream state so that the check below reports it with the script's place.
      in.setstate(std::ios::badbit);
    }
    if (in.bad()) Fail(name.where, "cannot read file '" + path + "'");
    // Only the candidate that was really read is recorded; main adds these paths to the dependency
    // file.
    files_.push_back(candidate);
    return bytes;
  }
  Fail(name.where, "cannot open file '" + path + "'" + (folder ? ": it is a folder" : ""));
}

// Type, name and language together must be unique, so the same icon name may appear once per
// language. The error points at the start of the current statement, as the tokens have already
// moved on.
void Parser::Add(Resource resource) {
  for (const Resource& other : resources_) {
    if (other.type.isId == resource.type.isId && other.type.id == resource.type.id &&
        other.type.text == resource.type.text && other.name.isId == resource.name.isId &&
        other.name.id == resource.name.id && other.name.text == resource.name.text &&
        other.language == resource.language)
      Fail(statement_, "resource defined twice: " +
                           (resource.name.isId ? std::to_string(resource.name.id) : resource.name.text));
  }
  resources_.push_back(std::move(resource));
}

uint16_t Parser::Language() {
  const uint16_t primary = Word("language");
  Expect(",", "between language and sublanguage");
  const uint16_t sub = Word("sublanguage");
  if (primary > 0x3FF || sub > 0x3F) Fail("language out of range");
  // The sublanguage takes the upper six bits and the language the lower ten: 9, 1 gives (1 << 10)
  // | 9 = 1033.
  return static_cast<uint16_t>((sub << 10) | primary);
}

// Accepts the flags in any number and order and drops them. It has to run before the data is read,
// or a flag would be taken for the start of the data.
void Parser::SkipMemoryFlags() {
  static const char* const kFlags[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                      "PURE", "IMPURE", "SHARED", "NONSHARED"};
  for (;;) {
    bool flag = false;
    for (const char* f : kFlags) flag = flag || IsWord(f);
    if (!flag) return;
    Next();
  }
}

void Parser::Run() {
  while (Peek().kind != TokenKind::End) TopLevel();
  // The string table's blocks, each of 16 counted strings.
  for (const auto& [key, block] : strings_) {
    Resource resource;
    resource.type.id = 6;
    resource.name.id = key.second;
    resource.language = key.first;
    Bytes out;
    // All 16 slots are written, since a string is found by counting from the start; an unused slot
    // is a length of 0. A block with only "Hi" gives 16 lengths and 2 characters, 18 values in
    // all.
    for (int i = 0; i < 16; ++i) {
      out.U16(static_cast<uint32_t>(block.text[i].size()));
      for (char16_t c : block.text[i]) out.U16(c);
    }
    resource.data = std::move(out.data);
    resources_.push_back(std::move(resource));
  }
}

void Parser::TopLevel() {
  if (IsWord("LANGUAGE")) {
    Next();
    // Holds for the resources that follow, until the next LANGUAGE statement.
    language_ = Language();
    return;
  }
  if (IsWord("STRINGTABLE")) {
    Next();
    StringTable();
    return;
  }
  if (IsWord("VERSION") || IsWord("CHARACTERISTICS")) {
    Next();
    // The value is not kept, but it must be read to reach the next statement.
    Expression();
    return;
  }
  statement_ = Peek().where;
  Resource resource;
  resource.language = language_;
  resource.name = NameOrId("resource name");
  // Only looked at here, because a word missing from the table below must still be there for
  // NameOrId to read as a custom type.
  const Token type = Peek();
  if (type.kind == TokenKind::End) Fail(type.where, "resource without a type");
  // Empty for a string or number, so a quoted "BITMAP" is a custom type and not the keyword.
  const std::string word = type.kind == TokenKind::Name ? Upper(type.text) : "";
  struct Kind {
    const char* word;
    uint16_t id;
  };
  // Kinds without a reader are listed too, so that MENU, for example, gets a clear error instead
  // of passing as a custom type.
  static const Kind kKinds[] = {{"CURSOR", 1}, {"BITMAP", 2}, {"ICON", 3}, {"MENU", 4}, {"MENUEX", 4},
                                {"DIALOG", 5}, {"DIALOGEX", 5}, {"ACCELERATORS", 9}, {"RCDATA", 10},
                                {"MESSAGETABLE", 11}, {"VERSIONINFO", 16}, {"HTML", 23},
                                {"DLGINIT", 240}, {"TOOLBAR", 241}};
  for (const Kind& kind : kKinds) {
    if (word != kind.word) continue;
    Next();
    resource.type.id = kind.id;
    if (word == "DIALOGEX") {
      ReadDialogEx(*this, resource);
    } else if (word == "VERSIONINFO") {
      ReadVersionInfo(*this, resource);
    } else if (word == "BITMAP") {
      SkipMemoryFlags();
      ReadBitmap(*this, resource);
    } else if (word == "ICON") {
      SkipMemoryFlags();
      // An ICON statement is filed under type 14, not under the 3 of its table row.
      resource.type.id = 14;
      ReadIcon(*this, resource);
    } else if (kind.id == 10 || kind.id >= 23) {
      // Takes RCDATA, HTML, DLGINIT and TOOLBAR, whose contents are stored as they are.
      SkipMemoryFlags();
      RawData(resource);
    } else {
      Fail(type.where, word + " resources are not supported" + (word == "DIALOG" ? ": use DIALOGEX" : ""));
    }
    Add(std::move(resource));
    return;
  }
  // A custom type: a number, a known type name such as RT_MANIFEST, or a name of its own.
  resource.type = NameOrId("resource type");
  SkipMemoryFlags();
  RawData(resource);
  Add(std::move(resource));
}

// A string in first place names a file that supplies all the data; strings inside BEGIN and END
// are data themselves.
void Parser::RawData(Resource& resource) {
  if (Peek().kind == TokenKind::String) {
    resource.data = ReadFile(Next());
    return;
  }
  if (!AcceptBegin()) Fail("expected a file name or BEGIN, found " + Describe(Peek()));
  Bytes out;
  while (!AcceptEnd()) {
    if (Peek().kind == TokenKind::End) Fail("data block without END");
    if (Peek().kind == TokenKind::String) {
      const Token text = Next();
      if (text.wideLiteral) {
        // Strings go out without a terminator; a script that needs one has to write it.
        for (char16_t c : text.wide) out.U16(c);
      } else {
        for (char16_t c : text.wide) {
          if (c > 0xFF) Fail(text.where, "a narrow string holds only 8-bit characters: use L\"...\"");
          out.U8(c);
        }
      }
    } else {
      // Must be looked up before Expression moves past the number: 1L takes 32 bits, a plain 1
      // takes 16.
      const bool isLong = Peek().kind == TokenKind::Number && Peek().longNumber;
      const int64_t value = Expression();
      if (isLong)
        out.U32(static_cast<uint32_t>(value));
      else
        out.U16(static_cast<uint32_t>(value & 0xFFFF));
    }
    // Commas are optional, but they matter before a sign: 5, -2 is two values, while 5 -2 is read
    // as the single value 3.
    Accept(",");
  }
  resource.data = std::move(out.data);
}

void Parser::StringTable() {
  // A copy, so that a LANGUAGE line inside this table does not change the language of later
  // statements.
  uint16_t language = language_;
  for (;;) {
    if (IsWord("LANGUAGE")) {
      Next();
      language = Language();
    } else if (IsWord("CHARACTERISTICS") || IsWord("VERSION")) {
      Next();
      Expression();
    } else {
      break;
    }
    SkipMemoryFlags();
  }
  SkipMemoryFlags();
  ExpectBegin("after STRINGTABLE");
  while (!AcceptEnd()) {
    if (Peek().kind == TokenKind::End) Fail("STRINGTABLE without END");
    const Where where = Peek().where;
    const int64_t id = Expression();
    if (id < 0 || id > 0xFFFF) Fail(where, "string id " + std::to_string(id) + " out of range 0-65535");
    Accept(",");
    std::u16string text = String("the string's text");
    // Each string is stored behind a 16-bit length, which cannot count further.
    if (text.size() > 0xFFFF) Fail(where, "string too long");
    // Sixteen ids in a row share a block, and blocks count from 1. Id 100 goes to block 100 / 16 +
    // 1 = 7, slot 4; id 65535 goes to block 4096, slot 15.
    Block& block = strings_[{language, static_cast<uint16_t>((id >> 4) + 1)}];
    const int index = static_cast<int>(id & 15);
    // A flag is needed because empty text is a valid string and could not show that the slot is
    // taken. The same id in another language lies in another block and is allowed.
    if (block.present[index])
      Fail(where, "string id " + std::to_string(id) + " defined twice (first at line " +
                      std::to_string(block.first[index].line) + ")");
    block.present[index] = true;
    block.first[index] = where;
    block.text[index] = std::move(text);
  }
}

}  // namespace rc
