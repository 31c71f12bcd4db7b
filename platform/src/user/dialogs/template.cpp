// Reading DLGTEMPLATE and DLGTEMPLATEEX: WORD-aligned headers, DWORD-aligned items,
// names as ordinals or terminated UTF-16 strings.
#include "user/dialogs/template.h"

#include <cstring>

namespace winplat::user::dialogs {
namespace {

// Decodes a dialog template from raw bytes into a DialogTemplate. Reader keeps one position and a
// failure flag that is never reset: a read past the end yields zero and clears ok(), which lets
// ParseDialogTemplate read field after field and test the flag only in the item loop and at the
// end. Each read sets the position of the next, so fields must be read in their stored order,
// including those that only one of the two formats has.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : base_(data), size_(size ? size : SIZE_MAX) {}

  bool ok() const { return ok_; }
  // Rounds up, counting from the start of the template and not from the memory address: with n =
  // 4, 18 becomes 20 and 20 stays.
  void AlignTo(size_t n) { pos_ = (pos_ + n - 1) / n * n; }

  template <typename T>
  T Read() {
    T value{};
    if (pos_ + sizeof(T) > size_) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, base_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }

  std::u16string String() {
    std::u16string text;
    for (;;) {
      const auto ch = Read<WORD>();
      if (!ok_ || ch == 0) return text;
      text.push_back(static_cast<char16_t>(ch));
    }
  }

  TemplateName Name() {
    TemplateName name;
    const auto first = Read<WORD>();
    if (!ok_ || first == 0) return name;
    if (first == 0xFFFF) {
      name.ordinal = Read<WORD>();
      return name;
    }
    // The word read to tell the three forms apart is already the string's first character.
    name.text.push_back(static_cast<char16_t>(first));
    name.text += String();
    return name;
  }

  std::vector<BYTE> Bytes(size_t n) {
    std::vector<BYTE> bytes;
    if (pos_ + n > size_) {
      ok_ = false;
      return bytes;
    }
    bytes.assign(base_ + pos_, base_ + pos_ + n);
    pos_ += n;
    return bytes;
  }

 private:
  const BYTE* base_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

std::u16string PredefinedClass(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return {};
  }
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, size_t size) {
  if (!data) return std::nullopt;
  Reader in(static_cast<const BYTE*>(data), size);
  DialogTemplate t;
  const auto version = in.Read<WORD>();
  const auto signature = in.Read<WORD>();
  // In the plain format these two words are the halves of the style, low word first: 0x00C0 and
  // 0x80C8 make 0x80C800C0.
  t.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    t.helpId = in.Read<DWORD>();
    t.exStyle = in.Read<DWORD>();
    t.style = in.Read<DWORD>();
  } else {
    t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    t.exStyle = in.Read<DWORD>();
  }
  count = in.Read<WORD>();
  t.x = in.Read<short>();
  t.y = in.Read<short>();
  t.cx = in.Read<short>();
  t.cy = in.Read<short>();
  t.menu = in.Name();
  t.className = in.Name();
  t.caption = in.String();
  // The font fields are stored only with this style bit; reading them without it would shift
  // everything after them.
  if (t.style & DS_SETFONT) {
    t.pointSize = in.Read<WORD>();
    if (t.extended) {
      t.weight = in.Read<WORD>();
      t.italic = in.Read<BYTE>();
      t.charset = in.Read<BYTE>();
    }
    t.face = in.String();
  }
  // Testing ok() here stops at the first item cut short instead of adding empty ones up to count.
  for (WORD i = 0; i < count && in.ok(); ++i) {
    in.AlignTo(4);
    TemplateItem item;
    if (t.extended) {
      item.helpId = in.Read<DWORD>();
      item.exStyle = in.Read<DWORD>();
      item.style = in.Read<DWORD>();
    } else {
      // The plain format stores style before exStyle, the reverse of the extended one.
      item.style = in.Read<DWORD>();
      item.exStyle = in.Read<DWORD>();
    }
    item.x = in.Read<short>();
    item.y = in.Read<short>();
    item.cx = in.Read<short>();
    item.cy = in.Read<short>();
    item.id = t.extended ? in.Read<DWORD>() : in.Read<WORD>();
    const auto cls = in.Name();
    // An ordinal outside the predefined set gives an empty class name, and parsing goes on.
    item.className = cls.ordinal ? PredefinedClass(cls.ordinal) : cls.text;
    item.text = in.Name();
    const auto extra = in.Read<WORD>();
    if (extra) {
      // DLGTEMPLATEEX counts the data alone; DLGTEMPLATE counts its own size word too.
      in.AlignTo(2);
      // A stored 6 means 6 bytes in the extended format and 4 in the plain one; a plain count of 1
      // or 2 means no data.
      const size_t bytes = t.extended ? extra : (extra > sizeof(WORD) ? extra - sizeof(WORD) : 0);
      item.creationData = in.Bytes(bytes);
    }
    t.items.push_back(std::move(item));
  }
  if (!in.ok()) return std::nullopt;
  return t;
}

}  // namespace winplat::user::dialogs
