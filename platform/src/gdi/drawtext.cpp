// DrawTextW: lines, word breaks, alignment, prefixes, ellipses and DT_CALCRECT.
#include "gdi/text_draw.h"

#include <winplat/kernel.h>

#include <string>

using namespace winplat::gdi;

namespace {

struct TextLine {
  std::u16string text;
  int underline = -1;  // the prefixed character
  int width = 0;
};

// Takes out '&' prefixes: "&&" is one '&', "&x" underlines x.
TextLine Unprefix(std::u16string_view in, UINT format) {
  TextLine line;
  if (format & DT_NOPREFIX) {
    line.text = std::u16string(in);
    return line;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == u'&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != u'&' && !(format & DT_HIDEPREFIX)) line.underline = static_cast<int>(line.text.size());
    } else if (in[i] == u'&') {
      continue;
    }
    line.text += in[i];
  }
  return line;
}

// Tabs to the next stop of eight characters.
std::u16string ExpandTabs(std::u16string_view in) {
  std::u16string out;
  const int tab = 8;
  int column = 0;
  for (char16_t c : in) {
    if (c == u'\t') {
      do {
        out += u' ';
        ++column;
      } while (column % tab != 0);
    } else {
      out += c;
      ++column;
    }
  }
  return out;
}

// Splits a paragraph at spaces to fit `width` (a word wider than it is broken by characters).
std::vector<std::u16string> Wrap(const std::u16string& text, FontFace& face, int width) {
  std::vector<std::u16string> out;
  std::vector<int> adv;
  Measure(face, text, &adv);
  size_t start = 0;
  while (start < text.size()) {
    int sum = 0;
    size_t i = start, lastBreak = std::u16string::npos;
    for (; i < text.size(); ++i) {
      if (text[i] == u' ') lastBreak = i;
      if (sum + adv[i] > width && i > start && text[i] != u' ') break;
      sum += adv[i];
    }
    if (i >= text.size()) {
      out.push_back(text.substr(start));
      break;
    }
    size_t end = lastBreak != std::u16string::npos && lastBreak > start ? lastBreak : i;
    std::u16string piece = text.substr(start, end - start);
    while (!piece.empty() && piece.back() == u' ') piece.pop_back();
    out.push_back(piece);
    start = end;
    while (start < text.size() && text[start] == u' ') ++start;
  }
  if (out.empty()) out.push_back(u"");
  return out;
}

void Ellipsize(TextLine& line, FontFace& face, int width) {
  if (line.width <= width) return;
  const std::u16string dots = u"...";
  const int dotsWidth = Measure(face, dots);
  std::u16string text = line.text;
  while (!text.empty() && Measure(face, text) + dotsWidth > width) text.pop_back();
  line.text = text + dots;
  if (line.underline >= static_cast<int>(text.size())) line.underline = -1;
  line.width = Measure(face, line.text);
}

}  // namespace

int DrawTextW(HDC handle, LPCWSTR text, int count, LPRECT rect, UINT format) {
  auto dc = LookupDc(handle);
  if (!dc) return 0;
  if (rect == nullptr || (text == nullptr && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(dc->mutex);
  DcState& s = dc->state;
  FontFace& face = FaceOf(s);
  const FaceMetrics& m = MetricsOf(face);
  const int lineHeight = CellHeight(m) + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
  std::u16string_view all = TextView(text, count);
  const int boxWidth = rect->right - rect->left;

  // Paragraphs, then lines.
  std::vector<TextLine> lines;
  auto addParagraph = [&](std::u16string_view paragraph) {
    TextLine base = Unprefix(paragraph, format);
    if (format & DT_EXPANDTABS) base.text = ExpandTabs(base.text);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      size_t offset = 0;
      for (auto& piece : Wrap(base.text, face, boxWidth)) {
        TextLine l;
        const size_t at = base.text.find(piece, offset);
        l.text = piece;
        if (base.underline >= 0 && at != std::u16string::npos &&
            static_cast<size_t>(base.underline) >= at && static_cast<size_t>(base.underline) < at + piece.size())
          l.underline = base.underline - static_cast<int>(at);
        if (at != std::u16string::npos) offset = at + piece.size();
        lines.push_back(l);
      }
    } else {
      lines.push_back(base);
    }
  };
  if (format & DT_SINGLELINE) {
    std::u16string flat;
    for (char16_t c : all) flat += (c == u'\r' || c == u'\n') ? u' ' : c;
    addParagraph(flat);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i) {
      if (i == all.size() || all[i] == u'\n' || all[i] == u'\r') {
        addParagraph(all.substr(start, i - start));
        if (i < all.size() && all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
  }
  int widest = 0;
  for (TextLine& l : lines) {
    l.width = Measure(face, l.text);
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) Ellipsize(l, face, boxWidth);
    widest = std::max(widest, l.width);
  }
  const int textHeight = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  Canvas canvas(*dc);
  const RECT bound{canvas.X(rect->left), canvas.Y(rect->top), canvas.X(rect->right), canvas.Y(rect->bottom)};
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &bound;
  for (const TextLine& l : lines) {
    int left = rect->left;
    if (format & DT_CENTER) left = rect->left + (boxWidth - l.width) / 2;
    else if (format & DT_RIGHT) left = rect->right - l.width;
    if (s.bkMode == OPAQUE) {
      RECT cell{canvas.X(left), canvas.Y(top), canvas.X(left + l.width), canvas.Y(top + lineHeight)};
      if (clip) cell = Intersect(cell, *clip);
      FillBackground(canvas, s, cell);
    }
    DrawRun(canvas, s, face, l.text, canvas.X(left), canvas.Y(top), clip, nullptr, l.underline);
    top += lineHeight;
  }
  if (format & DT_VCENTER && format & DT_SINGLELINE) return top - rect->top;
  return textHeight;
}
