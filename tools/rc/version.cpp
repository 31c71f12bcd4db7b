// VERSIONINFO into VS_VERSIONINFO: a tree of nodes (length, value length, type, key, value,
// children), each on a DWORD boundary, the root's value a VS_FIXEDFILEINFO.
#include "parser.h"

namespace rc {
namespace {

struct Node {
  std::u16string key;
  bool text = false;
  uint16_t valueLength = 0;  // characters with the terminator for text, else bytes
  std::vector<uint8_t> value;
  std::vector<Node> children;
};

// Padding is counted from the start of `out`, so the root has to be written at offset 0. A node
// aligns before it takes its start, which leaves the gap ahead of it in the parent's length and
// out of its own: a child of 30 bytes at offset 40 ends at 70, and the next one starts at 72.
void Write(Bytes& out, const Node& node) {
  out.Align4();
  const size_t start = out.data.size();
  // Holds the place of the length, which is known only when the value and all the children have
  // been written.
  out.U16(0);
  out.U16(node.valueLength);
  out.U16(node.text ? 1 : 0);
  out.Text(node.key);
  out.Align4();
  out.data.insert(out.data.end(), node.value.begin(), node.value.end());
  for (const Node& child : node.children) Write(out, child);
  const size_t length = out.data.size() - start;
  // The length field has 16 bits, and Put16 would silently keep only the low ones.
  if (length > 0xFFFF) throw std::length_error("version information too large");
  out.Put16(start, static_cast<uint32_t>(length));
}

// BLOCK "key" BEGIN ... END and VALUE "key", values, after the keyword.
Node ReadValue(Parser& parser) {
  const Where where = parser.Peek().where;
  Node node;
  node.key = parser.String("the value's name");
  if (!parser.Accept(",")) return node;  // a value without data
  Bytes value;
  bool numbers = false;
  bool strings = false;
  std::u16string text;
  do {
    if (parser.Peek().kind == TokenKind::String) {
      strings = true;
      text += parser.String("the value");
    } else {
      numbers = true;
      // Each element's first token decides its width, so it has to be looked at before Expression
      // consumes it.
      const bool isLong = parser.Peek().kind == TokenKind::Number && parser.Peek().longNumber;
      const int64_t v = parser.Expression();
      if (isLong)
        value.U32(static_cast<uint32_t>(v));
      else
        value.U16(static_cast<uint32_t>(v & 0xFFFF));
    }
  } while (parser.Accept(","));
  if (numbers && strings) parser.Fail(where, "a VALUE holds either text or numbers");
  if (strings) {
    node.text = true;
    Bytes chars;
    chars.Text(text);
    node.value = std::move(chars.data);
    // Strings parted by commas have run together under one terminator: "a", "b" is stored as "ab",
    // with a value length of 3 over six bytes.
    node.valueLength = static_cast<uint16_t>(text.size() + 1);
  } else {
    node.value = std::move(value.data);
    // Numbers count in bytes instead: two 16-bit values give 4.
    node.valueLength = static_cast<uint16_t>(node.value.size());
  }
  return node;
}

void ReadChildren(Parser& parser, Node& parent) {
  parser.ExpectBegin("of the block");
  while (!parser.AcceptEnd()) {
    if (parser.Peek().kind == TokenKind::End) parser.Fail("BLOCK without END");
    if (parser.IsWord("BLOCK")) {
      parser.Next();
      Node block;
      block.key = parser.String("the block's name");
      // A block has no value of its own, so its value length stays 0 while its type word says
      // text.
      block.text = true;
      ReadChildren(parser, block);
      parent.children.push_back(std::move(block));
    } else if (parser.IsWord("VALUE")) {
      parser.Next();
      parent.children.push_back(ReadValue(parser));
    } else {
      parser.Fail("expected BLOCK, VALUE or END");
    }
  }
}

}  // namespace

void ReadVersionInfo(Parser& parser, Resource& resource) {
  // The statements below fill indexes 2 to 10; what they leave out stays 0.
  uint32_t fixed[13] = {0xFEEF04BD, 0x00010000};
  struct Field {
    const char* word;
    int index;
    bool pair;
  };
  static const Field kFields[] = {{"FILEVERSION", 2, true},  {"PRODUCTVERSION", 4, true},
                                  {"FILEFLAGSMASK", 6, false}, {"FILEFLAGS", 7, false},
                                  {"FILEOS", 8, false},      {"FILETYPE", 9, false},
                                  {"FILESUBTYPE", 10, false}};
  // The statements may come in any order, and a repeated one overwrites the earlier. The first
  // token that is none of them stays unread for ReadChildren, which expects the block to begin
  // there.
  for (;;) {
    const Field* field = nullptr;
    for (const Field& f : kFields)
      if (parser.IsWord(f.word)) field = &f;
    if (!field) break;
    parser.Next();
    if (!field->pair) {
      fixed[field->index] = static_cast<uint32_t>(parser.Expression());
      continue;
    }
    uint32_t parts[4] = {};
    parts[0] = parser.Word("version part");
    for (int i = 1; i < 4 && parser.Accept(","); ++i) parts[i] = parser.Word("version part");
    // 1,2,3,4 is stored as 0x00010002 and 0x00030004; with just 1,2 the second DWORD is 0.
    fixed[field->index] = (parts[0] << 16) | parts[1];
    fixed[field->index + 1] = (parts[2] << 16) | parts[3];
  }
  Node root;
  root.key = u"VS_VERSION_INFO";
  Bytes value;
  for (uint32_t v : fixed) value.U32(v);
  root.value = std::move(value.data);
  root.valueLength = static_cast<uint16_t>(root.value.size());
  ReadChildren(parser, root);
  Bytes out;
  Write(out, root);
  resource.data = std::move(out.data);
}

}  // namespace rc
