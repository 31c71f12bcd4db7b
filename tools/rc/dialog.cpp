// DIALOGEX into DLGTEMPLATEEX: the header, the font fields of DS_SETFONT, then each control's
// DLGITEMTEMPLATEEX on a DWORD boundary.
#include "parser.h"

#include <cctype>

namespace rc {
namespace {

constexpr uint32_t kChild = 0x40000000;
constexpr uint32_t kVisible = 0x10000000;
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kCaption = 0x00C00000;
constexpr uint32_t kSetFont = 0x40;

// A class or title: none, an ordinal, or a string.
struct NameOrOrdinal {
  enum { None, Ordinal, Text } kind = None;
  uint16_t ordinal = 0;
  std::u16string text;
};

void Put(Bytes& out, const NameOrOrdinal& value) {
  if (value.kind == NameOrOrdinal::Ordinal) {
    out.U16(0xFFFF);
    out.U16(value.ordinal);
  } else if (value.kind == NameOrOrdinal::Text) {
    out.Text(value.text);
  } else {
    out.U16(0);
  }
}

// The predefined classes by their ordinals.
NameOrOrdinal ClassOf(const std::u16string& name) {
  static const char* const kPredefined[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
  std::string upper;
  for (char16_t c : name) upper += c < 0x80 ? static_cast<char>(std::toupper(c)) : '?';
  NameOrOrdinal result;
  for (uint16_t i = 0; i < 6; ++i) {
    if (upper == kPredefined[i]) {
      result.kind = NameOrOrdinal::Ordinal;
      result.ordinal = static_cast<uint16_t>(0x80 + i);
      return result;
    }
  }
  result.kind = NameOrOrdinal::Text;
  result.text = name;
  return result;
}

struct Control {
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
};

// The control's text: a string, or an id (a picture's resource id) written as an ordinal.
NameOrOrdinal Title(Parser& parser) {
  NameOrOrdinal title;
  if (parser.Peek().kind == TokenKind::String) {
    title.kind = NameOrOrdinal::Text;
    title.text = parser.String("the control's text");
    return title;
  }
  const ResName name = parser.NameOrId("the control's text");
  if (name.isId) {
    title.kind = NameOrOrdinal::Ordinal;
    title.ordinal = name.id;
  } else {
    title.kind = NameOrOrdinal::Text;
    for (char c : name.text) title.text += static_cast<char16_t>(c);
  }
  return title;
}

uint32_t Id(Parser& parser) {
  const Where where = parser.Peek().where;
  const int64_t id = parser.Expression();
  if (id < -1 || id > 0xFFFF) parser.Fail(where, "control id " + std::to_string(id) + " out of range");
  return static_cast<uint32_t>(id);
}

void Rect(Parser& parser, Control& control) {
  control.x = parser.Coordinate("x");
  parser.Expect(",", "after x");
  control.y = parser.Coordinate("y");
  parser.Expect(",", "after y");
  control.cx = parser.Coordinate("width");
  parser.Expect(",", "after width");
  control.cy = parser.Coordinate("height");
}

// ", style [, exstyle [, help id]]" after the rectangle.
void Tail(Parser& parser, Control& control, bool withStyle, uint32_t typeMask = 0) {
  if (withStyle && parser.Accept(",")) control.style = parser.Style(control.style, typeMask);
  if (parser.Accept(",")) control.exStyle = parser.Style(0);
  if (parser.Accept(",")) control.helpId = static_cast<uint32_t>(parser.Expression());
}

struct Statement {
  const char* word;
  const char* windowClass;
  uint32_t style;
  enum { WithText, NoText, Icon, Generic } form;
  uint32_t typeMask = 0;  // a type the script gives replaces the statement's own
};

const Statement kStatements[] = {
    {"LTEXT", "STATIC", 0x0 | kGroup, Statement::WithText, 0x1F},
    {"RTEXT", "STATIC", 0x2 | kGroup, Statement::WithText, 0x1F},
    {"CTEXT", "STATIC", 0x1 | kGroup, Statement::WithText, 0x1F},
    {"PUSHBUTTON", "BUTTON", 0x0 | kTabStop, Statement::WithText},
    {"DEFPUSHBUTTON", "BUTTON", 0x1 | kTabStop, Statement::WithText},
    {"PUSHBOX", "BUTTON", 0xA | kTabStop, Statement::WithText},
    {"CHECKBOX", "BUTTON", 0x2 | kTabStop, Statement::WithText},
    {"AUTOCHECKBOX", "BUTTON", 0x3 | kTabStop, Statement::WithText},
    {"RADIOBUTTON", "BUTTON", 0x4 | kTabStop, Statement::WithText},
    {"STATE3", "BUTTON", 0x5 | kTabStop, Statement::WithText},
    {"AUTO3STATE", "BUTTON", 0x6 | kTabStop, Statement::WithText},
    {"GROUPBOX", "BUTTON", 0x7, Statement::WithText},
    {"AUTORADIOBUTTON", "BUTTON", 0x9 | kTabStop, Statement::WithText},
    {"EDITTEXT", "EDIT", 0x0 | kBorder | kTabStop, Statement::NoText},
    {"COMBOBOX", "COMBOBOX", 0x1 | kTabStop, Statement::NoText, 0x3},
    {"LISTBOX", "LISTBOX", 0x1 | kBorder, Statement::NoText},
    {"SCROLLBAR", "SCROLLBAR", 0x0, Statement::NoText},
    {"ICON", "STATIC", 0x3, Statement::Icon},
    {"CONTROL", nullptr, 0, Statement::Generic},
};

std::u16string Wide(const char* text) {
  std::u16string out;
  while (*text) out += static_cast<char16_t>(*text++);
  return out;
}

Control ReadControl(Parser& parser, const Statement& statement) {
  Control control;
  control.style = kChild | kVisible | statement.style;
  if (statement.windowClass) control.windowClass = ClassOf(Wide(statement.windowClass));
  switch (statement.form) {
    case Statement::WithText:
      control.title = Title(parser);
      parser.Expect(",", "after the control's text");
      control.id = Id(parser);
      parser.Expect(",", "after the control's id");
      Rect(parser, control);
      Tail(parser, control, true, statement.typeMask);
      break;
    case Statement::NoText:
      control.id = Id(parser);
      parser.Expect(",", "after the control's id");
      Rect(parser, control);
      Tail(parser, control, true, statement.typeMask);
      break;
    case Statement::Icon:
      control.title = Title(parser);
      parser.Expect(",", "after the icon's name");
      control.id = Id(parser);
      parser.Expect(",", "after the control's id");
      control.x = parser.Coordinate("x");
      parser.Expect(",", "after x");
      control.y = parser.Coordinate("y");
      if (parser.Accept(",")) {
        control.cx = parser.Coordinate("width");
        parser.Expect(",", "after width");
        control.cy = parser.Coordinate("height");
        Tail(parser, control, true);
      }
      break;
    case Statement::Generic: {
      control.title = Title(parser);
      parser.Expect(",", "after the control's text");
      control.id = Id(parser);
      parser.Expect(",", "after the control's id");
      if (parser.Peek().kind == TokenKind::String) {
        control.windowClass = ClassOf(parser.String("the class"));
      } else if (parser.Peek().kind == TokenKind::Name) {
        control.windowClass = ClassOf(Wide(parser.Next().text.c_str()));
      } else {
        parser.Fail("expected the control's class");
      }
      parser.Expect(",", "after the class");
      control.style = parser.Style(kChild | kVisible);
      parser.Expect(",", "after the style");
      Rect(parser, control);
      Tail(parser, control, false);
      break;
    }
  }
  if (parser.IsWord("BEGIN") || parser.IsPunct("{")) parser.Fail("control data blocks are not supported");
  return control;
}

}  // namespace

void ReadDialogEx(Parser& parser, Resource& resource) {
  const Where start = parser.Peek().where;
  // Memory flags, then x, y, width, height [, help id].
  while (parser.IsWord("DISCARDABLE") || parser.IsWord("MOVEABLE") || parser.IsWord("PURE") ||
         parser.IsWord("PRELOAD") || parser.IsWord("LOADONCALL") || parser.IsWord("FIXED") ||
         parser.IsWord("IMPURE"))
    parser.Next();
  Control frame;
  Rect(parser, frame);
  uint32_t helpId = 0;
  if (parser.Accept(",")) helpId = static_cast<uint32_t>(parser.Expression());
  uint32_t style = 0x80000000 | kBorder | 0x00080000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
  uint32_t exStyle = 0;
  bool caption = false;
  bool font = false;
  NameOrOrdinal menu, windowClass, title;
  uint16_t pointSize = 0, weight = 0;
  uint8_t italic = 0, charset = 0;
  std::u16string face;
  while (!parser.AcceptBegin()) {
    const Token word = parser.Peek();
    if (word.kind != TokenKind::Name) parser.Fail("expected a dialog statement or BEGIN");
    std::string upper;
    for (char c : word.text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    parser.Next();
    if (upper == "STYLE") {
      style = parser.Style(0);
    } else if (upper == "EXSTYLE") {
      exStyle = parser.Style(0);
    } else if (upper == "CAPTION") {
      caption = true;
      title.kind = NameOrOrdinal::Text;
      title.text = parser.String("the caption");
    } else if (upper == "FONT") {
      font = true;
      pointSize = parser.Word("point size");
      parser.Expect(",", "after the point size");
      face = parser.String("the typeface");
      if (parser.Accept(",")) weight = parser.Word("weight");
      if (parser.Accept(",")) italic = static_cast<uint8_t>(parser.Expression() ? 1 : 0);
      if (parser.Accept(",")) charset = static_cast<uint8_t>(parser.Expression());
    } else if (upper == "MENU") {
      const ResName name = parser.NameOrId("menu");
      if (name.isId) {
        menu.kind = NameOrOrdinal::Ordinal;
        menu.ordinal = name.id;
      } else {
        menu.kind = NameOrOrdinal::Text;
        for (char c : name.text) menu.text += static_cast<char16_t>(c);
      }
    } else if (upper == "CLASS") {
      if (parser.Peek().kind == TokenKind::String) {
        windowClass.kind = NameOrOrdinal::Text;
        windowClass.text = parser.String("class");
      } else {
        windowClass.kind = NameOrOrdinal::Ordinal;
        windowClass.ordinal = parser.Word("class");
      }
    } else if (upper == "LANGUAGE") {
      const uint16_t primary = parser.Word("language");
      parser.Expect(",", "between language and sublanguage");
      const uint16_t sub = parser.Word("sublanguage");
      resource.language = static_cast<uint16_t>((sub << 10) | primary);
    } else if (upper == "CHARACTERISTICS" || upper == "VERSION") {
      parser.Expression();
    } else {
      parser.Fail(word.where, "unknown dialog statement '" + word.text + "'");
    }
  }
  if (caption) style |= kCaption;
  if (font) style |= kSetFont;
  if ((style & kSetFont) && !font) parser.Fail(start, "DS_SETFONT without a FONT statement");

  std::vector<Control> controls;
  while (!parser.AcceptEnd()) {
    const Token word = parser.Peek();
    if (word.kind == TokenKind::End) parser.Fail("DIALOGEX without END");
    std::string upper;
    for (char c : word.text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Statement* statement = nullptr;
    for (const Statement& s : kStatements)
      if (word.kind == TokenKind::Name && upper == s.word) statement = &s;
    if (!statement) parser.Fail(word.where, "unknown control statement " +
                                                (word.kind == TokenKind::Name ? "'" + word.text + "'" : std::string("here")));
    parser.Next();
    controls.push_back(ReadControl(parser, *statement));
  }
  if (controls.size() > 0xFFFF) parser.Fail("too many controls");

  Bytes out;
  out.U16(1);       // dlgVer
  out.U16(0xFFFF);  // signature
  out.U32(helpId);
  out.U32(exStyle);
  out.U32(style);
  out.U16(static_cast<uint32_t>(controls.size()));
  out.U16(static_cast<uint16_t>(frame.x));
  out.U16(static_cast<uint16_t>(frame.y));
  out.U16(static_cast<uint16_t>(frame.cx));
  out.U16(static_cast<uint16_t>(frame.cy));
  Put(out, menu);
  Put(out, windowClass);
  if (title.kind == NameOrOrdinal::None) title.kind = NameOrOrdinal::Text;  // empty title
  Put(out, title);
  if (style & kSetFont) {
    out.U16(pointSize);
    out.U16(weight);
    out.U8(italic);
    out.U8(charset);
    out.Text(face);
  }
  for (const Control& control : controls) {
    out.Align4();
    out.U32(control.helpId);
    out.U32(control.exStyle);
    out.U32(control.style);
    out.U16(static_cast<uint16_t>(control.x));
    out.U16(static_cast<uint16_t>(control.y));
    out.U16(static_cast<uint16_t>(control.cx));
    out.U16(static_cast<uint16_t>(control.cy));
    out.U32(control.id);
    Put(out, control.windowClass);
    NameOrOrdinal text = control.title;
    if (text.kind == NameOrOrdinal::None) text.kind = NameOrOrdinal::Text;
    Put(out, text);
    out.U16(0);  // no creation data
  }
  resource.data = std::move(out.data);
}

}  // namespace rc
