// Device contexts, drawing objects and menus of the class library, with the temporary
// objects that FromHandle gives for handles without one.
#include <afxwin.h>

#include <memory>
#include <unordered_map>

#include "state.h"

// Wraps device contexts, drawing objects and menus, and lends temporary objects for handles. The
// create methods put a new handle into an empty object through Attach or store it directly.
// FromHandle and SelectObject return objects held in a per-thread TempObjects until
// DeleteTempGdiObjects clears it, so callers must not keep or delete them. Detach parts an object
// from its handle without destroying the handle.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// Temporary objects of one thread, by handle; they never own their handles.
struct TempObjects {
  std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
  std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> objects;
  std::unordered_map<HMENU, std::unique_ptr<CMenu>> menus;
  ~TempObjects() { Clear(); }
  // Detaches each object before the maps destroy it, so no destructor finds a handle to free; for
  // a CDC this also resets owned_.
  void Clear() {
    for (auto& [h, dc] : dcs) dc->Detach();
    for (auto& [h, object] : objects) object->Detach();
    for (auto& [h, menu] : menus) menu->Detach();
    dcs.clear();
    objects.clear();
    menus.clear();
  }
};

// Each thread has its own maps, so no lock is needed, and they are cleared when the thread ends.
TempObjects& TempGdiObjects() {
  thread_local TempObjects temps;
  return temps;
}

template <typename T>
T* TempObject(HGDIOBJ handle) {
  if (!handle) return nullptr;
  auto& slot = TempGdiObjects().objects[handle];
  // A handle may already have an object of another class, for example a plain CGdiObject from
  // SelectStockObject that is now wanted as a CFont, or a reused handle value. That object is
  // replaced, and earlier pointers to it become invalid. A request for CGdiObject accepts any
  // derived object already there.
  if (!slot || !dynamic_cast<T*>(slot.get())) {
    if (slot) slot->Detach();
    slot = std::make_unique<T>();
    slot->m_hObject = handle;
  }
  return static_cast<T*>(slot.get());
}

}  // namespace

void mfc::DeleteTempGdiObjects() { TempGdiObjects().Clear(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  // Refusing null lets the create methods pass their result straight in: a failed system call
  // becomes FALSE.
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the object is empty afterwards even if the system refuses to delete the
  // handle.
  return ::DeleteObject(Detach());
}

CFont* CFont::FromHandle(HFONT font) { return TempObject<CFont>(font); }

BOOL CFont::CreateFontIndirectW(const LOGFONTW* logFont) {
  return Attach(::CreateFontIndirectW(logFont));
}

BOOL CFont::CreateFontW(int height, int width, int escapement, int orientation, int weight,
                        BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                        BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                        BYTE pitchAndFamily, LPCWSTR faceName) {
  return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline,
                              strikeOut, charSet, outPrecision, clipPrecision, quality,
                              pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR faceName, CDC* dc) {
  LOGFONTW lf{};
  const int dpi = dc && dc->m_hDC ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  // pointSize is in tenths of a point, and 720 is 72 points per inch times 10; adding 360 rounds
  // to the nearest pixel. At 96 dpi, 90 gives (8640 + 360) / 720 = 12. The negative sign asks for
  // character height without internal leading.
  lf.lfHeight = -static_cast<LONG>((pointSize * dpi + 360) / 720);
  lf.lfCharSet = DEFAULT_CHARSET;
  // Cuts a long face name to 31 characters and always ends it with a null.
  if (faceName) ::lstrcpynW(lf.lfFaceName, faceName, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

int CFont::GetLogFont(LOGFONTW* logFont) const {
  return ::GetObjectW(m_hObject, sizeof(LOGFONTW), logFont);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

CBrush* CBrush::FromHandle(HBRUSH brush) { return TempObject<CBrush>(brush); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return Attach(::CreatePen(style, width, color));
}

BOOL CBitmap::LoadBitmapW(UINT id) {
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
  return ::GetObjectW(m_hObject, sizeof(BITMAP), bitmap);
}

CDC::~CDC() {
  // Only a context from CreateCompatibleDC sets owned_ here; those from BeginPaint or GetDC must
  // be given back by other calls.
  if (owned_) DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc) {
  if (!hdc) return nullptr;
  auto& slot = TempGdiObjects().dcs[hdc];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = hdc;
  }
  // The object may have been detached or emptied by DeleteDC since it was lent, so its handle is
  // filled in again.
  if (!slot->m_hDC) slot->m_hDC = hdc;
  return slot.get();
}

BOOL CDC::Attach(HDC hdc) {
  if (!hdc || m_hDC) return FALSE;
  m_hDC = hdc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC hdc = m_hDC;
  m_hDC = nullptr;
  owned_ = false;
  return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  if (m_hDC) return FALSE;
  // Without a source context the system makes a memory context that suits the screen.
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  owned_ = m_hDC != nullptr;
  return owned_;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  const BOOL done = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  owned_ = false;
  return done;
}

CGdiObject* CDC::SelectStockObject(int index) {
  return TempObject<CGdiObject>(::SelectObject(m_hDC, ::GetStockObject(index)));
}

// Returns the font selected before, as a temporary object. The caller needs it to restore the
// context before deleting its own font, since a selected object should not be deleted. The brush,
// pen and bitmap forms work alike.
CFont* CDC::SelectObject(CFont* font) {
  return TempObject<CFont>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  return TempObject<CBrush>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}

CPen* CDC::SelectObject(CPen* pen) {
  return TempObject<CPen>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return TempObject<CBitmap>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  SIZE size{};
  ::GetTextExtentPoint32W(m_hDC, text, count, &size);
  return CSize(size);
}

// Draws no text: ETO_OPAQUE fills the rectangle with the background colour, which spares making a
// brush. The old background colour is put back for later text output.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  const COLORREF old = ::SetBkColor(m_hDC, color);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // The right and bottom edges are exclusive: x = 10 with cx = 20 fills columns 10 to 29.
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPaintDC::CPaintDC(CWnd* wnd) : hwnd_(wnd->m_hWnd) { m_hDC = ::BeginPaint(hwnd_, &m_ps); }

CPaintDC::~CPaintDC() {
  ::EndPaint(hwnd_, &m_ps);
  // EndPaint has already released the context; clearing the handle keeps the base class destructor
  // from finding it.
  m_hDC = nullptr;
}

// A null wnd gives a context for the whole screen; hwnd_ is kept because ReleaseDC needs the same
// window.
CClientDC::CClientDC(CWnd* wnd) : hwnd_(wnd ? wnd->m_hWnd : nullptr) {
  m_hDC = ::GetDC(hwnd_);
}

CClientDC::~CClientDC() {
  ::ReleaseDC(hwnd_, m_hDC);
  m_hDC = nullptr;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  auto& slot = TempGdiObjects().menus[menu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = menu;
  }
  return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Destroying a menu also destroys its submenus, so objects still attached to those hold dead
  // handles afterwards.
  return ::DestroyMenu(Detach());
}
