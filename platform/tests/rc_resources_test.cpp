// The test script (rc/rc_test.rc) compiled into this program, read back through the loaders.
#include "rc/resource.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winplat_testing/machine.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class RcResources : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// Copies a resource out of this program, which the null module stands for. A resource that is not
// found gives an empty vector, which the tests use to check for absence. The memory from
// LockResource belongs to the module and is not freed. The name comes first here, while
// FindResourceExW takes the type first.
std::vector<BYTE> Bytes(LPCWSTR name, LPCWSTR type, WORD language = LANG_NEUTRAL) {
  const HRSRC found = FindResourceExW(nullptr, type, name, language);
  if (!found) return {};
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<BYTE>(data, data + SizeofResource(nullptr, found));
}

// A file that cannot be opened also gives an empty vector, so a comparison with it needs a
// separate check that the data is not empty.
std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads DLGTEMPLATEEX fields in order.
struct Reader {
  // A reference, not a copy: the vector must outlive the reader.
  const std::vector<BYTE>& bytes;
  size_t at = 0;
  DWORD U16() {
    // Low byte first: the bytes 02 01 give 0x0102. `at()` throws beyond the end, so data that is
    // too short fails the test instead of being read out of bounds.
    const DWORD v = bytes.at(at) | (bytes.at(at + 1) << 8);
    at += 2;
    return v;
  }
  DWORD U32() {
    // The low word is read in a statement of its own, because C++ does not fix which operand of
    // `|` is evaluated first.
    const DWORD low = U16();
    return low | (U16() << 16);
  }
  short S16() { return static_cast<short>(U16()); }
  std::u16string Text() {
    std::u16string text;
    // The terminating zero is consumed too, so the next read starts right behind the text; an
    // empty text takes two bytes.
    for (DWORD c = U16(); c; c = U16()) text += static_cast<char16_t>(c);
    return text;
  }
  // A name or ordinal: "#n" for ordinal n.
  std::u16string NameOrOrdinal() {
    // The word 0xFFFF announces an ordinal in the word after it: FF FF 82 00 reads as "#130".
    // Otherwise the field is a zero-terminated text, and an absent menu or class, a single zero
    // word, reads as empty.
    if (bytes.at(at) == 0xFF && bytes.at(at + 1) == 0xFF) {
      U16();
      std::u16string text = u"#";
      for (char c : std::to_string(U16())) text.push_back(static_cast<char16_t>(c));
      return text;
    }
    return Text();
  }
  // Rounds up to a multiple of 4 counted from the start of the vector: 5 becomes 8, and 8 stays 8.
  void Align4() { at = (at + 3) & ~size_t{3}; }
};

struct ExpectedControl {
  std::u16string windowClass;
  std::u16string text;
  DWORD id;
  short x, y, cx, cy;
  DWORD style;
  DWORD exStyle;
};

constexpr DWORD kChild = 0x40000000, kVisible = 0x10000000, kTab = 0x00010000, kGroup = 0x00020000,
                kBorder = 0x00800000, kVScroll = 0x00200000;

// Every read moves the reader on, so the checks must follow the order of the template's fields,
// and none can be dropped without skipping its bytes. The first two words, 1 and 0xFFFF, are what
// mark a DLGTEMPLATEEX as opposed to the older DLGTEMPLATE.
TEST_F(RcResources, DialogTemplateReadsBackFieldByField) {
  const std::vector<BYTE> bytes = Bytes(MAKEINTRESOURCEW(IDD_SAMPLE), RT_DIALOG);
  ASSERT_FALSE(bytes.empty());
  Reader r{bytes};
  EXPECT_EQ(r.U16(), 1u);
  EXPECT_EQ(r.U16(), 0xFFFFu);
  EXPECT_EQ(r.U32(), 0u);                    // help id
  EXPECT_EQ(r.U32(), DWORD{0x00040000});     // WS_EX_APPWINDOW
  // 0x40 is DS_SETFONT: only with this bit does the template hold the font fields read after the
  // title.
  EXPECT_EQ(r.U32(), DWORD{0x80C80000 | 0x40 | 0x80 | 0x08});
  const DWORD count = r.U16();
  EXPECT_EQ(r.S16(), 10);
  EXPECT_EQ(r.S16(), 20);
  EXPECT_EQ(r.S16(), 200);
  EXPECT_EQ(r.S16(), 120);
  EXPECT_EQ(r.NameOrOrdinal(), u"");  // menu
  EXPECT_EQ(r.NameOrOrdinal(), u"");  // class
  EXPECT_EQ(r.Text(), u"Sample \"dialog\"");
  EXPECT_EQ(r.U16(), 8u);
  EXPECT_EQ(r.U16(), 400u);
  // Italic and charset are single bytes, so they are read directly and the position is moved on by
  // hand.
  EXPECT_EQ(bytes.at(r.at), 0);  // italic
  EXPECT_EQ(bytes.at(r.at + 1), 1);  // charset
  r.at += 2;
  EXPECT_EQ(r.Text(), u"MS Shell Dlg");

  // The classes "#128" to "#133" are the predefined ordinals for button, edit, static, list box,
  // scroll bar and combo box. An id of 0xFFFFFFFF is -1, for controls no code needs to address. In
  // the row of IDC_PICTURE the "#128" in the text column is the ordinal of a resource, not a
  // caption.
  const ExpectedControl expected[] = {
      {u"#130", u"&Name:", 0xFFFFFFFF, 7, 9, 30, 8, kChild | kVisible | kGroup, 0},
      {u"#129", u"", IDC_NAME, 40, 7, 100, 12, kChild | kVisible | kTab | 0x80, 0x200},
      {u"#133", u"", IDC_KIND, 40, 22, 100, 60, kChild | kVisible | kTab | kVScroll | 0x3, 0},
      // CBS_DROPDOWN replaces the statement's CBS_SIMPLE instead of adding to it.
      {u"#133", u"", IDC_EDITABLE, 40, 22, 100, 60, kChild | kVisible | kTab | 0x100 | 0x2, 0},
      {u"#131", u"", IDC_ITEMS, 7, 40, 60, 40, kChild | kVisible | kBorder | kVScroll | 0x101, 0},
      {u"#128", u"Show", IDC_SHOW, 80, 40, 50, 10, kChild | kVisible | kTab | 0x3, 0},
      {u"#128", u"Fast", IDC_FAST, 80, 52, 50, 10, kChild | kVisible | kTab | kGroup | 0x9, 0},
      {u"#128", u"Slow", IDC_SLOW, 80, 64, 50, 10, kChild | kVisible | kTab | 0x9, 0},
      {u"#128", u"Speed", 0xFFFFFFFF, 76, 30, 60, 48, kChild | kVisible | 0x7, 0},
      {u"#132", u"", IDC_SCROLL, 7, 84, 100, 10, kChild | kVisible, 0},
      {u"#130", u"#128", IDC_PICTURE, 150, 40, 20, 20, kChild | kVisible | 0x3, 0},
      {u"msctls_trackbar32", u"", IDC_LEVEL, 7, 100, 100, 15, kChild | kVisible | kTab | 0x1, 0},
      {u"msctls_updown32", u"", IDC_SPIN, 110, 100, 10, 14, kChild | kVisible | 0x20, 0},
      {u"#130", u"Right", 0xFFFFFFFF, 140, 100, 20, 8, kChild | kVisible | kGroup | 0x2, 0},
      {u"#130", u"Centre", 0xFFFFFFFF, 140, 110, 20, 8, kChild | kVisible | kGroup | 0x1, 0},
      {u"#128", u"OK", 1, 143, 7, 50, 14, kChild | kVisible | kTab | 0x1, 0},
      {u"#128", u"Cancel", 2, 143, 24, 50, 14, kChild | kVisible | kTab, 0},
      {u"#128", u"Push", 1011, 150, 70, 40, 14, kChild | kVisible | kTab, 0},
  };
  // Stops the test here, since with another number of controls the loop would run off the template
  // or leave part of it unread.
  ASSERT_EQ(count, std::size(expected));
  for (const ExpectedControl& control : expected) {
    // Each control starts on a 4-byte boundary, the first one included. The padding depends on the
    // length of the texts before it.
    r.Align4();
    SCOPED_TRACE(control.id);
    EXPECT_EQ(r.U32(), 0u);  // help id
    EXPECT_EQ(r.U32(), control.exStyle);
    EXPECT_EQ(r.U32(), control.style);
    EXPECT_EQ(r.S16(), control.x);
    EXPECT_EQ(r.S16(), control.y);
    EXPECT_EQ(r.S16(), control.cx);
    EXPECT_EQ(r.S16(), control.cy);
    EXPECT_EQ(r.U32(), control.id);
    EXPECT_EQ(r.NameOrOrdinal(), control.windowClass);
    EXPECT_EQ(r.NameOrOrdinal(), control.text);
    EXPECT_EQ(r.U16(), 0u);  // creation data
  }
  // Nothing may follow the last control, not even padding.
  EXPECT_EQ(r.at, bytes.size());
}

// A string's block is id / 16 + 1: id 14 is in block 1, and id 500 would be in block 32, which
// does not exist. A string that is empty, undefined or without a block is expected to load the
// same way, as length 0.
TEST_F(RcResources, StringsAcrossBlocks) {
  const struct {
    UINT id;
    std::u16string text;
  } cases[] = {
      {IDS_FIRST, u"Fifteen"},  // the neutral block before the German one
      {IDS_SECOND, u"Sixteen: ends block 2's first"},
      {IDS_THIRD, u"Tab\there, quote \"x\" and \"y\""},
      {IDS_SOCKETS, u"Windows 套接字初始化失败。"},
      {IDS_EMPTY, u""},
      {IDS_LAST, u"The last id"},
      {14, u""},  // in a block, never defined
      {500, u""},  // no such block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    WCHAR buffer[64];
    // A marker: LoadStringW has to overwrite it with a terminator even when there is no text, or
    // the comparison below fails.
    buffer[0] = u'?';
    EXPECT_EQ(LoadStringW(nullptr, c.id, buffer, 64), static_cast<int>(c.text.size()));
    EXPECT_EQ(std::u16string(buffer), c.text);
    const WCHAR* pointer = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the text inside the resource
    // instead of copying it. Strings in a block are not zero-terminated, so the text is built from
    // its length.
    EXPECT_EQ(LoadStringW(nullptr, c.id, reinterpret_cast<LPWSTR>(&pointer), 0),
              static_cast<int>(c.text.size()));
    EXPECT_EQ(pointer ? std::u16string(pointer, c.text.size()) : std::u16string(), c.text);
  }
  // Block 1 (ids 0-15) and block 2 (16-31) are separate resources of 16 strings each.
  EXPECT_FALSE(Bytes(MAKEINTRESOURCEW(1), RT_STRING).empty());
  EXPECT_FALSE(Bytes(MAKEINTRESOURCEW(2), RT_STRING).empty());
  // Block 4096 holds the ids from 4095 * 16 = 65520 to 65535, the highest possible ones.
  EXPECT_FALSE(Bytes(MAKEINTRESOURCEW(4096), RT_STRING).empty());
  // Ids 32 to 47 have no strings, and no empty block is stored for them.
  EXPECT_TRUE(Bytes(MAKEINTRESOURCEW(3), RT_STRING).empty());
}

TEST_F(RcResources, StringsTruncateAndTerminate) {
  WCHAR buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  // The size counts the terminator: of "Fifteen", four characters fit into five places. A size of
  // 1 leaves room for the terminator alone, so the result is 0.
  EXPECT_EQ(LoadStringW(nullptr, IDS_FIRST, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"Fift");
  EXPECT_EQ(LoadStringW(nullptr, IDS_FIRST, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(RcResources, StringBlockOfAnotherLanguage) {
  const std::vector<BYTE> german =
      Bytes(MAKEINTRESOURCEW(1), RT_STRING, MAKELANGID(0x07, SUBLANG_DEFAULT));
  // Each string is a length word followed by its characters. Ids 0 to 14 take 15 * 2 = 30 bytes,
  // the length of id 15 takes 2 and its eight characters 16, 48 in all. The text therefore starts
  // at byte 32.
  ASSERT_EQ(german.size(), 15 * 2 + 2 + 8 * 2u);  // 15 empty, then "Fünfzehn"
  std::u16string text(8, u' ');
  std::memcpy(text.data(), german.data() + 32, 16);
  EXPECT_EQ(text, u"Fünfzehn");
  SetLastError(0);
  EXPECT_EQ(FindResourceExW(nullptr, RT_STRING, MAKEINTRESOURCEW(1), MAKELANGID(LANG_CHINESE, 2)),
            nullptr);
  // Block 1 exists in other languages, so the error must name the language as missing and not the
  // resource.
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_LANG_NOT_FOUND});
}

TEST_F(RcResources, ManifestPngAndDataResources) {
  const std::vector<BYTE> manifest = Bytes(MAKEINTRESOURCEW(2), RT_MANIFEST);
  EXPECT_EQ(manifest, FileBytes(V820_RC_SCRIPT_DIR "/rc_test.manifest"));
  // Without this, a missing resource and an unreadable file would compare as equal.
  EXPECT_FALSE(manifest.empty());
  const std::vector<BYTE> png = Bytes(MAKEINTRESOURCEW(IDP_LOGO), u"PNG");
  EXPECT_EQ(png, FileBytes(V820_RC_PICTURES "/logo.png"));
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(IDP_LOGO), u"png"), png);
  const std::vector<BYTE> table = Bytes(MAKEINTRESOURCEW(IDR_TABLE), u"DAT");
  // Numbers are stored low byte first: 02 01 is the word 0x0102, and 06 05 04 03 the double word
  // 0x03040506. The two letters follow without a terminator.
  EXPECT_EQ(table, (std::vector<BYTE>{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 'a', 'b'}));
  // Names and types of strings, found without regard to case.
  EXPECT_EQ(Bytes(u"sample_data", u"custom_type"), (std::vector<BYTE>{'w', 0}));
}

// VS_VERSIONINFO nodes: length, value length, type, key, value, children.
struct VersionNode {
  std::u16string key;
  std::vector<BYTE> value;
  // Counted in characters for text (type 1) and in bytes for binary values (type 0).
  DWORD valueLength = 0;
  DWORD type = 0;
  std::vector<VersionNode> children;
};

// Reads the node at `at` and, by recursion, all nodes inside it. All levels share the one vector,
// so positions and alignment count from the start of the resource.
VersionNode ReadNode(const std::vector<BYTE>& bytes, size_t at) {
  Reader r{bytes, at};
  // The first word is the length of the whole node with its children, counted from its own start.
  const size_t end = at + r.U16();
  VersionNode node;
  node.valueLength = r.U16();
  node.type = r.U16();
  node.key = r.Text();
  r.Align4();
  const size_t valueBytes = node.type == 1 ? node.valueLength * 2 : node.valueLength;
  node.value.assign(bytes.begin() + r.at, bytes.begin() + r.at + valueBytes);
  r.at += valueBytes;
  // A child's length leaves out the padding behind it, so the loop aligns before each child.
  // ReadNode works with its own reader, so this one must skip the child by reading its length
  // again.
  for (r.Align4(); r.at < end; r.Align4()) {
    node.children.push_back(ReadNode(bytes, r.at));
    r.at += bytes.at(r.at) | (bytes.at(r.at + 1) << 8);
  }
  return node;
}

TEST_F(RcResources, VersionInformation) {
  const std::vector<BYTE> bytes = Bytes(MAKEINTRESOURCEW(1), RT_VERSION);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), static_cast<int>(bytes.size()));
  const VersionNode root = ReadNode(bytes, 0);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  // The fixed part is 13 double words of 4 bytes, which the array below takes whole.
  ASSERT_EQ(root.value.size(), 52u);
  DWORD fixed[13];
  std::memcpy(fixed, root.value.data(), sizeof fixed);
  EXPECT_EQ(fixed[0], 0xFEEF04BDu);
  EXPECT_EQ(fixed[2], 0x00010002u);  // 1.2
  EXPECT_EQ(fixed[3], 0x00030004u);  // .3.4
  // The product version, split in two like the file version above: 5.6 here and 0.7 in the next
  // element.
  EXPECT_EQ(fixed[4], 0x00050006u);
  EXPECT_EQ(fixed[5], 0x00000007u);
  EXPECT_EQ(fixed[6], 0x3Fu);
  EXPECT_EQ(fixed[8], 0x40004u);
  EXPECT_EQ(fixed[9], 2u);
  ASSERT_EQ(root.children.size(), 2u);
  const VersionNode& strings = root.children[0];
  EXPECT_EQ(strings.key, u"StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  // Language 0x0409 and code page 0x04B0 written as hex text. The Translation value checked at the
  // end holds the same pair as two words, low byte first.
  EXPECT_EQ(strings.children[0].key, u"040904b0");
  ASSERT_EQ(strings.children[0].children.size(), 2u);
  const VersionNode& version = strings.children[0].children[1];
  EXPECT_EQ(version.key, u"FileVersion");
  EXPECT_EQ(version.type, 1u);
  EXPECT_EQ(version.valueLength, 8u);  // with the terminator
  std::u16string text(7, u' ');
  // Seven characters are 14 bytes; the terminator counted in the value length is left out.
  std::memcpy(text.data(), version.value.data(), 14);
  EXPECT_EQ(text, u"1.2.3.4");
  const VersionNode& translation = root.children[1].children.at(0);
  EXPECT_EQ(translation.key, u"Translation");
  EXPECT_EQ(translation.type, 0u);
  EXPECT_EQ(translation.value, (std::vector<BYTE>{0x09, 0x04, 0xB0, 0x04}));
}

}  // namespace
