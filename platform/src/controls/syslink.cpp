// The SysLink control ("SysLink"): text with <a>, <a href="..."> and <a id="..."> links, the
// links shown underlined in the link colour. A click on a link sends NM_CLICK with NMLINK to
// the parent; Enter or Space on the focused link sends NM_RETURN.
#include "controls/common.h"
#include "controls/register.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace winplat::controls {
namespace {

// Turns markup into runs of plain and link text, lays them out word by word and reports clicks and
// keys on the links to the parent. Text flows from Parse, which fills runs and links, through
// LayoutLink, which makes the pieces to draw and stores boxes in the links, to PaintLink. Hit
// testing in LinkAt relies on those stored boxes, so a change of text, size or font must run a
// layout before the next click. LinkProc keeps this order and owns the press and focus indices
// that tie mouse and keyboard to a link.
struct Link {
  std::u16string id;
  std::u16string url;
  std::vector<RECT> boxes;  // where its words lie, from the last layout
};

// Empty link text still gives a run, so links and link runs match one to one; such a link gets no
// boxes and cannot be hit.
struct Run {
  std::u16string text;
  int link = -1;  // index into links, or -1 for plain text
};

// focusLink stays 0 even when there are no links, so it is checked against links before use.
// pressedLink is -1 while no link is held down.
struct LinkState {
  std::vector<Run> runs;
  std::vector<Link> links;
  int focusLink = 0;
  int pressedLink = -1;
  bool focused = false;
  HFONT font = nullptr;
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The value of an attribute in a tag's text (between "<a" and ">"), quoted or not.
std::u16string Attribute(const std::u16string& tag, const std::u16string& name) {
  // A match needs at least one character after the name, since a value has to follow.
  for (size_t at = 0; at + name.size() < tag.size(); ++at) {
    // The name must begin a word, so looking for "id" passes over the end of "data-id".
    bool same = at == 0 || tag[at - 1] == u' ' || tag[at - 1] == u'\t';
    // The tag's letters are lowered and the name's are not, so callers pass the name in lower
    // case.
    for (size_t k = 0; same && k < name.size(); ++k) same = Lower(tag[at + k]) == name[k];
    if (!same) continue;
    size_t v = at + name.size();
    while (v < tag.size() && tag[v] == u' ') ++v;
    // A word that matches but has no "=" after it is not an attribute with a value; the search
    // goes on.
    if (v >= tag.size() || tag[v] != u'=') continue;
    ++v;
    while (v < tag.size() && tag[v] == u' ') ++v;
    if (v < tag.size() && (tag[v] == u'"' || tag[v] == u'\'')) {
      // The value ends at the same kind of quote that opened it, so the other kind may stand
      // inside. With no closing quote it runs to the end of the tag.
      const size_t end = tag.find(tag[v], v + 1);
      return tag.substr(v + 1, end == std::u16string::npos ? std::u16string::npos : end - v - 1);
    }
    size_t end = v;
    while (end < tag.size() && tag[end] != u' ') ++end;
    return tag.substr(v, end - v);
  }
  return {};
}

// The tag argument must be in lower case, as the text alone is lowered; text that ends too early
// does not match.
bool StartsTag(const std::u16string& text, size_t at, const char16_t* tag) {
  for (size_t k = 0; tag[k]; ++k)
    if (at + k >= text.size() || Lower(text[at + k]) != tag[k]) return false;
  return true;
}

// Splits the markup into plain runs and link runs; a tag that does not close is plain text.
void Parse(LinkState* s, const std::u16string& markup) {
  s->runs.clear();
  s->links.clear();
  std::u16string plain;
  size_t at = 0;
  while (at < markup.size()) {
    // The character after "<a" is part of the test, so that "<abbr>" is not taken for a link.
    const bool open = StartsTag(markup, at, u"<a>") || StartsTag(markup, at, u"<a ");
    const size_t tagEnd = open ? markup.find(u'>', at) : std::u16string::npos;
    // npos is carried through when there is no tag, and the check below then treats the character
    // as plain text.
    size_t close = tagEnd == std::u16string::npos ? tagEnd : tagEnd + 1;
    while (close != std::u16string::npos && close < markup.size() && !StartsTag(markup, close, u"</a>"))
      ++close;
    if (!open || tagEnd == std::u16string::npos || close >= markup.size()) {
      // One character is taken at a time, so a link that begins right after a stray "<" is still
      // found.
      plain.push_back(markup[at++]);
      continue;
    }
    if (!plain.empty()) s->runs.push_back({std::exchange(plain, {}), -1});
    // For 'Go <a href="x">on</a>.' the tag is ' href="x"', the runs are "Go ", "on" with link 0,
    // and ".". A bare "<a>" gives an empty tag and so an empty id and url.
    const std::u16string tag = markup.substr(at + 2, tagEnd - at - 2);
    s->links.push_back({Attribute(tag, u"id"), Attribute(tag, u"href"), {}});
    s->runs.push_back({markup.substr(tagEnd + 1, close - tagEnd - 1), static_cast<int>(s->links.size()) - 1});
    // Skips the four characters of "</a>".
    at = close + 4;
  }
  if (!plain.empty()) s->runs.push_back({plain, -1});
  s->focusLink = 0;
}

// A word together with the blanks before it; link is the index from its run, or -1.
struct Piece {
  std::u16string text;
  int link;
  RECT box;
};

// Lays the runs out in words across the client width, breaking lines where a word does not
// fit and at "\n".
std::vector<Piece> LayoutLink(HWND hwnd, HDC dc, LinkState* s) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Measuring needs the font that drawing will use; the DC's own font is put back before
  // returning, since the DC belongs to the caller.
  HGDIOBJ old = SelectObject(dc, FontOr(s->font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  std::vector<Piece> pieces;
  int x = 0, y = 0;
  // Boxes are added anew by each layout; keeping the old ones would leave links clickable where
  // they no longer are.
  for (auto& link : s->links) link.boxes.clear();
  for (const Run& run : s->runs) {
    size_t at = 0;
    while (at < run.text.size()) {
      // A carriage return takes no space and breaks nothing, so "\r\n" gives one line break.
      if (run.text[at] == u'\n' || run.text[at] == u'\r') {
        if (run.text[at] == u'\n') {
          x = 0;
          y += tm.tmHeight;
        }
        ++at;
        continue;
      }
      // Leading blanks and the word after them are taken together. The character here is no line
      // break, so end moves past at and the loop advances.
      size_t end = at;
      while (end < run.text.size() && run.text[end] == u' ') ++end;
      while (end < run.text.size() && run.text[end] != u' ' && run.text[end] != u'\n' && run.text[end] != u'\r') ++end;
      std::u16string word = run.text.substr(at, end - at);
      SIZE size{};
      GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
      // With a width of 100 and x at 60, " world" of 45 would end at 105, so it moves to the next
      // line without its blank and is measured again. The x > 0 test keeps a word wider than the
      // client on its line instead of moving it down in vain.
      if (x > 0 && x + size.cx > client.right) {
        x = 0;
        y += tm.tmHeight;
        const size_t blanks = word.find_first_not_of(u' ');
        word.erase(0, blanks == std::u16string::npos ? word.size() : blanks);
        GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
      }
      const RECT box{x, y, x + size.cx, y + tm.tmHeight};
      if (run.link >= 0) s->links[static_cast<size_t>(run.link)].boxes.push_back(box);
      pieces.push_back({std::move(word), run.link, box});
      x += size.cx;
      // Continues from the end in the run's text, since the word itself may have lost its blanks.
      at = end;
    }
  }
  SelectObject(dc, old);
  return pieces;
}

// Runs the layout for the boxes it stores in the links and drops the pieces, so hit tests are
// right before the next paint.
void Relayout(HWND hwnd, LinkState* s) {
  HDC dc = GetDC(hwnd);
  LayoutLink(hwnd, dc, s);
  ReleaseDC(hwnd, dc);
}

void PaintLink(HWND hwnd, HDC dc, LinkState* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & LWS_TRANSPARENT))
    FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const COLORREF linkColour = enabled ? GetSysColor(COLOR_HOTLIGHT) : GetSysColor(COLOR_GRAYTEXT);
  const std::vector<Piece> pieces = LayoutLink(hwnd, dc, s);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.link < 0) {
      Text(dc, s->font, p.text, p.box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, enabled);
      continue;
    }
    // The enabled flag is passed as true because linkColour already holds the grey of a disabled
    // control.
    Text(dc, s->font, p.text, p.box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, true, linkColour);
    // The underline runs on under the blanks between the words of one link on one line.
    const bool continues = i > 0 && pieces[i - 1].link == p.link && pieces[i - 1].box.top == p.box.top;
    HGDIOBJ old = SelectObject(dc, FontOr(s->font));
    SIZE lead{};
    const size_t blanks = p.text.find_first_not_of(u' ');
    // Blanks before the first word of a link, or before its first word on a line, are left without
    // an underline. In "read more" the second piece, " more", continues the first, so its blank is
    // underlined too.
    if (!continues && blanks != std::u16string::npos && blanks > 0)
      GetTextExtentPoint32W(dc, p.text.c_str(), static_cast<int>(blanks), &lead);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    const int baseline = p.box.top + tm.tmAscent + 1;
    Fill(dc, {p.box.left + lead.cx, baseline, p.box.right, baseline + 1}, linkColour);
  }
  if (s->focused && s->focusLink >= 0 && s->focusLink < static_cast<int>(s->links.size())) {
    for (const RECT& box : s->links[static_cast<size_t>(s->focusLink)].boxes) FocusFrame(dc, box);
  }
}

// PtInRect leaves out the right and bottom edges, so neighbouring boxes do not both claim a pixel.
// The result is -1 between links.
int LinkAt(const LinkState* s, int x, int y) {
  for (size_t i = 0; i < s->links.size(); ++i)
    for (const RECT& box : s->links[i].boxes)
      if (PtInRect(&box, {x, y})) return static_cast<int>(i);
  return -1;
}

// The index must be valid; the callers check it or have it from LinkAt.
void DescribeLink(const LinkState* s, int index, LITEM& item) {
  const Link& link = s->links[static_cast<size_t>(index)];
  item.mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
  item.iLink = index;
  item.state = LIS_ENABLED | (s->focused && s->focusLink == index ? LIS_FOCUSED : 0);
  item.stateMask = LIS_ENABLED | LIS_FOCUSED;
  // Both texts are cut to their fields, always terminated.
  const size_t id = std::min<size_t>(link.id.size(), MAX_LINKID_TEXT - 1);
  std::copy_n(link.id.begin(), id, item.szID);
  item.szID[id] = 0;
  const size_t url = std::min<size_t>(link.url.size(), L_MAX_URL_LENGTH - 1);
  std::copy_n(link.url.begin(), url, item.szUrl);
  item.szUrl[url] = 0;
}

// The structure is on the stack and lasts as long as the SendMessageW call; a parent that needs
// the id or url later has to copy it. The parent's answer is ignored.
void Tell(HWND hwnd, const LinkState* s, UINT code, int index) {
  NMLINK nm{};
  nm.hdr.hwndFrom = hwnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(hwnd, GWLP_ID));
  nm.hdr.code = code;
  DescribeLink(s, index, nm.item);
  SendMessageW(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LinkState* s = StateOf<LinkState>(hwnd);
  if (!s && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE: {
      s = Attach(hwnd, new LinkState());
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // An ordinal in the name's place is not readable text and is skipped.
      if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) Parse(s, cs->lpszName);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
      Detach<LinkState>(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      // The new links must exist before Relayout can give them boxes; a null text counts as empty.
      Parse(s, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
      Relayout(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_SIZE:
      Relayout(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      Relayout(hwnd, s);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintControl(hwnd, [&](HDC dc) { PaintLink(hwnd, dc, s); });
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: {
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      UINT code = DLGC_WANTCHARS;
      // In a dialog Enter would go to the default button. The control claims it if there is a link
      // to activate and LWS_IGNORERETURN is not set.
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && !s->links.empty() &&
          !(GetWindowLongW(hwnd, GWL_STYLE) & LWS_IGNORERETURN))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_LBUTTONDOWN: {
      const int at = LinkAt(s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      s->pressedLink = at;
      if (at >= 0) {
        s->focusLink = at;
        SetFocus(hwnd);
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // The index is taken and cleared before ReleaseCapture, whose WM_CAPTURECHANGED resets it as
      // well.
      const int pressed = std::exchange(s->pressedLink, -1);
      if (pressed < 0) return 0;
      ReleaseCapture();
      // Press and release must be on the same link: pressing one and letting go over another, or
      // beside it, sends nothing.
      if (LinkAt(s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) == pressed) Tell(hwnd, s, NM_CLICK, pressed);
      return 0;
    }
    case WM_CAPTURECHANGED:
      s->pressedLink = -1;
      return 0;
    case WM_KEYDOWN:
      // The range test also covers text without links, where focusLink is 0 and links is empty.
      if ((wParam == VK_RETURN || wParam == VK_SPACE) && s->focusLink >= 0 &&
          s->focusLink < static_cast<int>(s->links.size())) {
        Tell(hwnd, s, NM_RETURN, s->focusLink);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case LM_HITTEST: {
      auto* info = reinterpret_cast<LHITTESTINFO*>(lParam);
      if (!info) return FALSE;
      const int at = LinkAt(s, info->pt.x, info->pt.y);
      if (at < 0) return FALSE;
      DescribeLink(s, at, info->item);
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterSysLink() {
  RegisterControlClass(WC_LINK, LinkProc, CS_PARENTDC, LoadCursorW(nullptr, IDC_HAND), -1);
}

// RegisterSysLink has no name outside this unnamed namespace, so its address is handed on through
// this object.
const ClassRegistrar kSysLinkRegistrar(&RegisterSysLink);

}  // namespace
}  // namespace winplat::controls
