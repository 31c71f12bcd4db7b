// The fixed screen: system metrics, colours, the work area, cursors and the key state.
#include "core/screen.h"
#include "user/user_state.h"

#include <winplat/errors.h>
#include <winplat/gdi.h>
#include <winplat/gdi_icons.h>
#include <winplat/gdi_text.h>

#include <array>
#include <atomic>
#include <mutex>

namespace winplat::user {
namespace {

// Taken off the screen height in three places: the work area, SM_CYFULLSCREEN and SM_CYMAXIMIZED.
// Change it here and they stay in step.
constexpr int kTaskbarHeight = 40;

struct Metric {
  int index;
  int value;
};

// The order of the rows has no meaning, since GetSystemMetrics searches them from the start and
// takes the first match. SM_CYFULLSCREEN also takes off 23, the same height as SM_CYCAPTION, so
// those two rows have to change together.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, kScreenWidth},  {SM_CYSCREEN, kScreenHeight},
    {SM_CXVSCROLL, 17},           {SM_CYHSCROLL, 17},
    {SM_CYCAPTION, 23},           {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},             {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},           {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17},            {SM_CXICON, 32},
    {SM_CYICON, 32},              {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},            {SM_CYMENU, 20},
    {SM_CXFULLSCREEN, kScreenWidth}, {SM_CYFULLSCREEN, kScreenHeight - kTaskbarHeight - 23},
    {SM_CYVSCROLL, 17},           {SM_CXHSCROLL, 17},
    {SM_CXMIN, 136},              {SM_CYMIN, 39},
    {SM_CXSIZE, 36},              {SM_CYSIZE, 22},
    {SM_CXFRAME, 4},              {SM_CYFRAME, 4},
    {SM_CXMINTRACK, 136},         {SM_CYMINTRACK, 39},
    {SM_CXDOUBLECLK, 4},          {SM_CYDOUBLECLK, 4},
    {SM_CXICONSPACING, 75},       {SM_CYICONSPACING, 75},
    {SM_CXEDGE, 2},               {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},            {SM_CYSMICON, 16},
    {SM_CXMINIMIZED, 160},        {SM_CYMINIMIZED, 28},
    {SM_CXMAXIMIZED, kScreenWidth + 16}, {SM_CYMAXIMIZED, kScreenHeight - kTaskbarHeight + 16},
    {SM_CXDRAG, 4},               {SM_CYDRAG, 4},
    {SM_CXMENUCHECK, 15},         {SM_CYMENUCHECK, 15},
    {SM_CXVIRTUALSCREEN, kScreenWidth}, {SM_CYVIRTUALSCREEN, kScreenHeight},
    {SM_CMONITORS, 1},
};

// The classic scheme.
constexpr std::array<COLORREF, COLOR_MENUBAR + 1> kColors = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 99, 177),     // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25: unused
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),    // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

// System cursors are fixed objects; a cursor handle names one of them.
struct SystemCursor {
  // Zero until LoadCursorW first hands this cursor out. The handle is the address of the object,
  // not this number.
  WORD id;
};
// Runs parallel to gCursors: the id at position i belongs to gCursors[i]. An id that is not
// listed, such as 32647, makes LoadCursorW fail.
constexpr WORD kCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                               32644, 32645, 32646, 32648, 32649, 32650, 32651};
// Static storage keeps the addresses fixed, so a cursor handle stays valid for the life of the
// process and loading the same id twice gives equal handles.
SystemCursor gCursors[std::size(kCursorIds)];

}  // namespace
}  // namespace winplat::user

using namespace winplat::user;

int GetSystemMetrics(int index) {
  for (const Metric& m : kMetrics)
    if (m.index == index) return m.value;
  // An index without a row gives 0 and leaves the last error alone.
  return 0;
}

// Index 15 gives RGB(240, 240, 240), the button face. An index out of range gives 0, which is also
// the value of black, so the result alone does not tell the two apart.
DWORD GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kColors.size())) return 0;
  return kColors[static_cast<size_t>(index)];
}

// Each index has one brush, made on first request and then shared by every caller, so a caller
// must not delete it.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= static_cast<int>(kColors.size())) return nullptr;
  static std::mutex mutex;
  static std::array<HBRUSH, kColors.size()> brushes{};
  // Held over both the test and the creation, so that two threads asking for the same colour
  // cannot each make a brush.
  std::lock_guard lock(mutex);
  HBRUSH& brush = brushes[static_cast<size_t>(index)];
  // A failed creation leaves the slot null, and the next call tries again.
  if (!brush) brush = CreateSolidBrush(kColors[static_cast<size_t>(index)]);
  return brush;
}

// Answers the work area query only. Another action, or a null `value`, fails with
// ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID value, UINT) {
  if (action == SPI_GETWORKAREA && value) {
    *static_cast<RECT*>(value) = RECT{0, 0, kScreenWidth, kScreenHeight - kTaskbarHeight};
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL MessageBeep(UINT) { return TRUE; }

// Only the predefined cursors can be loaded: the instance must be null and the name an integer id.
// A string name or a module's own cursor ends in ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!instance && IS_INTRESOURCE(name)) {
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (size_t i = 0; i < std::size(kCursorIds); ++i) {
      if (kCursorIds[i] != id) continue;
      gCursors[i].id = id;
      return reinterpret_cast<HCURSOR>(&gCursors[i]);
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// The current cursor is one for the whole process, not one for each thread. The result is null
// when none was set before.
HCURSOR SetCursor(HCURSOR cursor) {
  Locked locked;
  HCURSOR old = State(locked).currentCursor;
  State(locked).currentCursor = cursor;
  return old;
}

HCURSOR GetCursor() {
  Locked locked;
  return State(locked).currentCursor;
}

// Returns the count after the change: from the initial 0, a first hide gives -1 and a show after
// it gives 0. The atomic makes the user lock unnecessary.
int ShowCursor(BOOL show) {
  static std::atomic<int> count{0};
  return show ? ++count : --count;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  Locked locked;
  *point = State(locked).cursor;
  return TRUE;
}

// Only stores the position; no mouse input is queued for it.
BOOL SetCursorPos(int x, int y) {
  Locked locked;
  State(locked).cursor = POINT{x, y};
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

// The mask keeps the index inside the 256 entries, so 0x141 reads the entry of 0x41. A pressed key
// sets the top bit, which makes the SHORT negative, so a caller's test for less than zero works.
// The low toggle bit is never set.
SHORT GetKeyState(int virtualKey) {
  Locked locked;
  return State(locked).keys[virtualKey & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }
