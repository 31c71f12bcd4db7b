/*
 * Decodes two binary dialog templates into plain structures and lists, in words, where they
 * differ. Parse walks the bytes once from front to back through a Cursor, whose reads throw at the
 * end of the data, and CompareDialogs turns such a throw into an empty result. The decoded fields
 * then go in pairs through Differences, which appends a line for each unequal pair to the result's
 * list. Control classes are first brought to one form by Normal, so that a mere change of spelling
 * sets a flag and adds no line.
 */
#include "dialog_compare.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace rescompare {
namespace {

// A class, menu or text: an ordinal (0xFFFF, id) or a string; the words as stored.
struct Field {
  // As initialised this is the absent field, which is also what a single zero word in the template
  // decodes to.
  bool ordinal = false;
  uint16_t id = 0;
  std::u16string text;
  bool operator==(const Field&) const = default;
};

struct Item {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  Field windowClass, title;
  std::vector<uint8_t> extra;
};

struct Dialog {
  uint32_t helpId = 0, exStyle = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  Field menu, windowClass, title;
  // The font members stay zero or empty when the style has no kSetFont bit, so a font present in
  // only one dialog shows up as differences from 0.
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 0;
  std::u16string face;
  std::vector<Item> items;
};

// Keeps a reference to the bytes, which must outlive it. The position only moves forward, and the
// fields have to be read in the order in which they are stored.
class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint8_t U8() {
    if (at_ >= bytes_.size()) throw std::runtime_error("short");
    return bytes_[at_++];
  }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  std::u16string Text() {
    std::u16string text;
    for (uint16_t c = U16(); c != 0; c = U16()) text += static_cast<char16_t>(c);
    return text;
  }
  Field NameOrOrdinal() {
    Field field;
    const uint16_t first = U16();
    if (first == 0xFFFF) {
      field.ordinal = true;
      field.id = U16();
    } else if (first != 0) {
      // The first word was already the first character, so it is put back in front of the rest.
      field.text = static_cast<char16_t>(first) + Text();
    }
    return field;
  }
  // Rounds up from the start of the template: 5 becomes 8, and 8 stays. The position may pass the
  // end of the data; AtEnd and U8 compare with >= and allow for that.
  void Align4() { at_ = (at_ + 3) & ~size_t{3}; }
  bool AtEnd() const { return at_ >= bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

constexpr uint32_t kSetFont = 0x40;

Dialog Parse(const std::vector<uint8_t>& bytes) {
  Cursor in(bytes);
  if (in.U16() != 1 || in.U16() != 0xFFFF) throw std::runtime_error("no DLGTEMPLATEEX");
  Dialog d;
  d.helpId = in.U32();
  d.exStyle = in.U32();
  d.style = in.U32();
  const uint16_t count = in.U16();
  d.x = in.I16(), d.y = in.I16(), d.cx = in.I16(), d.cy = in.I16();
  d.menu = in.NameOrOrdinal();
  d.windowClass = in.NameOrOrdinal();
  d.title = in.NameOrOrdinal();
  // The font fields are stored only under this style bit; reading them without it would take the
  // first control's bytes for a font.
  if (d.style & kSetFont) {
    d.pointSize = in.U16();
    d.weight = in.U16();
    d.italic = in.U8();
    d.charset = in.U8();
    d.face = in.Text();
  }
  for (uint16_t i = 0; i < count; ++i) {
    // Each control starts on a DWORD boundary, while the strings before it may end on any even
    // offset.
    in.Align4();
    Item item;
    item.helpId = in.U32();
    item.exStyle = in.U32();
    item.style = in.U32();
    item.x = in.I16(), item.y = in.I16(), item.cx = in.I16(), item.cy = in.I16();
    item.id = in.U32();
    item.windowClass = in.NameOrOrdinal();
    item.title = in.NameOrOrdinal();
    // A count of bytes, not of words; the creation data follows it directly.
    const uint16_t extra = in.U16();
    for (uint16_t k = 0; k < extra; ++k) item.extra.push_back(in.U8());
    d.items.push_back(std::move(item));
  }
  in.Align4();
  // Padding after the last control may be there or not, but anything beyond it means that the
  // layout was misread or the data is no plain template, so the whole parse is refused.
  if (!in.AtEnd()) throw std::runtime_error("bytes after the last control");
  return d;
}

// A class as the system looks it up: a predefined class by its atom (their names in the order
// of the atoms, 0x80 up), any other by its name without regard to case.
Field Normal(const Field& windowClass) {
  // The position in this list gives the atom, so the order matters: "Edit" is folded to "EDIT",
  // found at 1, and becomes ordinal 0x81.
  static const char16_t* const kNames[] = {u"BUTTON",  u"EDIT",      u"STATIC",
                                           u"LISTBOX", u"SCROLLBAR", u"COMBOBOX"};
  if (windowClass.ordinal) return windowClass;
  Field upper = windowClass;
  // Only a to z are folded; other characters have to match exactly.
  for (char16_t& c : upper.text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  for (uint16_t i = 0; i < 6; ++i)
    if (upper.text == kNames[i]) return Field{true, static_cast<uint16_t>(0x80 + i), {}};
  return upper;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Ordinals print in decimal, so atom 0x81 reads #129. Characters beyond ASCII become '?', so two
// unequal texts may print alike; equality is decided on the fields, never on this form.
std::string Show(const Field& field) {
  std::string text = field.ordinal ? "#" : "\"";
  if (field.ordinal) return text += std::to_string(field.id);
  for (char16_t c : field.text) text += c < 0x80 ? static_cast<char>(c) : '?';
  return text + "\"";
}

class Differences {
 public:
  explicit Differences(std::vector<std::string>& out) : out_(out) {}
  // Both values share one type, so signed coordinates print with their sign. Hex is meant for the
  // 32-bit style words, as it casts to uint32_t.
  template <typename T>
  void Number(const std::string& where, const char* what, T a, T b, bool hex = false) {
    if (a == b) return;
    const auto show = [&](T v) { return hex ? Hex(static_cast<uint32_t>(v)) : std::to_string(v); };
    out_.push_back(where + what + " " + show(a) + " and " + show(b));
  }
  void Text(const std::string& where, const char* what, const Field& a, const Field& b) {
    if (!(a == b)) out_.push_back(where + what + " " + Show(a) + " and " + Show(b));
  }

 private:
  std::vector<std::string>& out_;
};

}  // namespace

std::optional<DialogComparison> CompareDialogs(const std::vector<uint8_t>& a,
                                               const std::vector<uint8_t>& b) {
  Dialog x, y;
  try {
    x = Parse(a);
    y = Parse(b);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  DialogComparison result;
  Differences diff(result.differences);
  diff.Number("", "style", x.style, y.style, true);
  diff.Number("", "extended style", x.exStyle, y.exStyle, true);
  diff.Number("", "help id", x.helpId, y.helpId);
  diff.Number("", "x", x.x, y.x);
  diff.Number("", "y", x.y, y.y);
  diff.Number("", "width", x.cx, y.cx);
  diff.Number("", "height", x.cy, y.cy);
  diff.Text("", "menu", x.menu, y.menu);
  // The dialog's own class is compared as stored; only the controls' classes go through Normal.
  diff.Text("", "class", x.windowClass, y.windowClass);
  diff.Text("", "caption", x.title, y.title);
  diff.Number("", "point size", x.pointSize, y.pointSize);
  diff.Number("", "weight", x.weight, y.weight);
  diff.Number("", "italic", x.italic, y.italic);
  diff.Number("", "character set", x.charset, y.charset);
  diff.Text("", "typeface", Field{false, 0, x.face}, Field{false, 0, y.face});
  diff.Number("", "controls", x.items.size(), y.items.size());
  // Controls are paired by position, so one inserted in the middle makes the later pairs differ
  // too. Those beyond the shorter list are reported only through the count above.
  for (size_t i = 0; i < std::min(x.items.size(), y.items.size()); ++i) {
    const Item& p = x.items[i];
    const Item& q = y.items[i];
    // The id in the label is the first dialog's, even where the second's differs.
    const std::string where =
        "control " + std::to_string(i) + " (id " + std::to_string(p.id) + "): ";
    diff.Number(where, "style", p.style, q.style, true);
    diff.Number(where, "extended style", p.exStyle, q.exStyle, true);
    diff.Number(where, "help id", p.helpId, q.helpId);
    diff.Number(where, "id", p.id, q.id);
    diff.Number(where, "x", p.x, q.x);
    diff.Number(where, "y", p.y, q.y);
    diff.Number(where, "width", p.cx, q.cx);
    diff.Number(where, "height", p.cy, q.cy);
    const Field pc = Normal(p.windowClass), qc = Normal(q.windowClass);
    diff.Text(where, "class", pc, qc);
    // Equal once normalised but not as stored: the same class, spelt in two ways.
    if (pc == qc && !(p.windowClass == q.windowClass)) result.classSpelling = true;
    diff.Text(where, "text", p.title, q.title);
    if (p.extra != q.extra) result.differences.push_back(where + "creation data");
  }
  return result;
}

}  // namespace rescompare
