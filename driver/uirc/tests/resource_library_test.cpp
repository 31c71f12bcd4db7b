// TLV820RC.dll as the user-interface plug-in uses it: loaded by name, each resource found with
// its size, the page templates created as dialogs with their controls, the manifest made into
// an activation context.
#include "control_rects.h"
#include "ui_resource_ids.h"
#include "utility_page_ids.h"

#include <windows.h>
#include <wide_string.h>
#include <winplat/actctx.h>
#include <winplat_testing/machine.h>

#include "unique_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ResourceLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    library_.Reset(LoadLibraryW(TEXT("TLV820RC.dll")));
    ASSERT_TRUE(library_);
  }

  // The template's DLGTEMPLATEEX header: style and size in dialog units.
  struct TemplateHeader {
    DWORD style = 0;
    int cx = 0, cy = 0;
  };
  TemplateHeader ReadTemplate(int id) {
    TemplateHeader header;
    HRSRC found = FindResourceW(library_.Get(), MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!found) return header;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(library_.Get(), found)));
    WORD word[2];
    std::memcpy(word, bytes, 4);
    if (word[0] != 1 || word[1] != 0xFFFF || SizeofResource(library_.Get(), found) < 26)
      return header;
    std::memcpy(&header.style, bytes + 12, 4);
    short size[2];
    std::memcpy(size, bytes + 22, 4);
    header.cx = size[0];
    header.cy = size[1];
    return header;
  }

  winplat::testing::ScopedMachine machine_;
  UniqueModule library_;
};

INT_PTR CALLBACK PlainPage(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

RECT DialogUnits(HWND dialog, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(dialog, &r);
  return r;
}

TEST_F(ResourceLibrary, PageTemplatesHaveTheirSizesAndFrame) {
  struct Case {
    int id;
    int cx, cy;
  };
  const Case cases[] = {{IDD_CARD_RIBBON_PAGE, 553, 310},
                        {IDD_GRAPHICS_PAGE, 553, 311},
                        {IDD_GRAPHICS_BACK_PAGE, 553, 311},
                        {IDD_MAINTENANCE_PAGE, 553, 310},
                        {IDD_UTILITY_PAGE, 252, 218}};
  const DWORD frame = DS_SETFONT | DS_MODALFRAME | DS_FIXEDSYS | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const TemplateHeader header = ReadTemplate(c.id);
    EXPECT_EQ(header.cx, c.cx);
    EXPECT_EQ(header.cy, c.cy);
    EXPECT_EQ(header.style & frame, frame);
  }
}

TEST_F(ResourceLibrary, DocumentPagesShowTheBannerAtItsOwnSize) {
  for (int id :
       {IDD_CARD_RIBBON_PAGE, IDD_GRAPHICS_PAGE, IDD_GRAPHICS_BACK_PAGE, IDD_MAINTENANCE_PAGE}) {
    SCOPED_TRACE(id);
    HWND page = CreateDialogParamW(library_.Get(), MAKEINTRESOURCEW(id), nullptr, PlainPage, 0);
    ASSERT_NE(page, nullptr);
    const TemplateHeader header = ReadTemplate(id);
    RECT client;
    GetClientRect(page, &client);
    const RECT expected = DialogUnits(page, 0, 0, header.cx, header.cy);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);

    HWND banner = GetDlgItem(page, IDC_PAGE_BANNER);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(GetWindowLongW(banner, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
    const RECT r = RectInDialog(banner);
    const RECT place = DialogUnits(page, 0, 1, 120, 308);
    EXPECT_EQ(r.left, place.left);
    EXPECT_EQ(r.top, place.top);
    // The control takes the bitmap's own size; the page clips what its font's height leaves
    // no room for.
    EXPECT_EQ(r.right - r.left, 180);
    EXPECT_EQ(r.bottom - r.top, 500);
    EXPECT_LE(r.right, client.right);
    DestroyWindow(page);
  }
}

TEST_F(ResourceLibrary, UtilityPageHasOneVisibleIconButtonAndItsTexts) {
  HWND page =
      CreateDialogParamW(library_.Get(), MAKEINTRESOURCEW(IDD_UTILITY_PAGE), nullptr, PlainPage, 0);
  ASSERT_NE(page, nullptr);
  struct Case {
    int id;
    bool visible;
    bool enabled;
    const WCHAR* className;
  };
  const Case cases[] = {
      {IDC_UTILITY_HEADING, true, true, TEXT("Static")},
      {IDC_UTILITY_HINT, true, true, TEXT("Static")},
      {IDC_FIRMWARE_UPDATE, true, false, TEXT("Button")},
      {IDC_UTILITY_HIDDEN_ICON1, false, false, TEXT("Button")},
      {IDC_UTILITY_HIDDEN_ICON2, false, false, TEXT("Button")},
      {IDC_UTILITY_HIDDEN_TEXT1, false, true, TEXT("Static")},
      {IDC_UTILITY_HIDDEN_TEXT2, false, true, TEXT("Static")},
      {IDC_UTILITY_HIDDEN_TEXT3, false, true, TEXT("Static")},
      {IDC_UTILITY_HIDDEN_TEXT4, false, true, TEXT("Static")},
      {IDC_UTILITY_HIDDEN_BUTTON, false, true, TEXT("Button")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND control = GetDlgItem(page, c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0, c.visible);
    EXPECT_EQ(IsWindowEnabled(control) != FALSE, c.enabled);
    WCHAR name[32] = {};
    GetClassNameW(control, name, 32);
    EXPECT_EQ(WideString(name), c.className);
  }
  for (int id : {IDC_FIRMWARE_UPDATE, IDC_UTILITY_HIDDEN_ICON1, IDC_UTILITY_HIDDEN_ICON2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  }
  // Everything the user sees lies inside the page.
  RECT client;
  GetClientRect(page, &client);
  for (int id : {IDC_UTILITY_HEADING, IDC_UTILITY_HINT, IDC_FIRMWARE_UPDATE}) {
    const RECT r = RectInDialog(GetDlgItem(page, id));
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, client.right);
    EXPECT_LE(r.bottom, client.bottom);
  }
  DestroyWindow(page);
}

TEST_F(ResourceLibrary, BannerIsA24BitPictureDarkAtTheTop) {
  HBITMAP banner = static_cast<HBITMAP>(LoadImageW(
      library_.Get(), MAKEINTRESOURCEW(IDB_PAGE_BANNER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(banner, nullptr);
  DIBSECTION dib{};
  ASSERT_EQ(GetObjectW(banner, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBm.bmWidth, 180);
  EXPECT_EQ(dib.dsBm.bmHeight, 500);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  // A blue gradient: blue above red and green everywhere at the edge, darker at the top.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, banner);
  int previous = -1;
  for (int y : {2, 120, 250, 380, 497}) {
    SCOPED_TRACE(y);
    const COLORREF c = GetPixel(dc, 2, y);
    EXPECT_GT(GetBValue(c), GetRValue(c) + 40);
    EXPECT_GT(GetBValue(c), GetGValue(c));
    EXPECT_GT(GetBValue(c), previous);
    previous = GetBValue(c);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(banner);
}

TEST_F(ResourceLibrary, IconsLoadAt256AndSmallerSizes) {
  const int ids[] = {IDI_HIDDEN1_NORMAL,  IDI_FIRMWARE_NORMAL,  IDI_HIDDEN2_NORMAL,
                     IDI_HIDDEN1_PRESSED, IDI_FIRMWARE_NETWORK, IDI_FIRMWARE_PRESSED,
                     IDI_HIDDEN2_PRESSED};
  for (int id : ids) {
    for (int size : {256, 48, 32, 16}) {
      SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(size));
      HICON icon = static_cast<HICON>(LoadImageW(library_.Get(), MAKEINTRESOURCEW(id), IMAGE_ICON,
                                                 size, size, LR_DEFAULTCOLOR));
      ASSERT_NE(icon, nullptr);
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(icon, &info));
      BITMAP bm{};
      ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof(bm), &bm));
      EXPECT_EQ(bm.bmWidth, size);
      EXPECT_EQ(bm.bmHeight, size);
      DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      DestroyIcon(icon);
    }
  }
}

TEST_F(ResourceLibrary, StringsOfThePagesAndFeatureNames) {
  struct Case {
    int id;
    const WCHAR* text;
  };
  const Case cases[] = {
      {IDS_CARD_RIBBON_TITLE, TEXT("Card && Ribbon")},
      {IDS_GRAPHICS_TITLE, TEXT("Graphics")},
      {IDS_GRAPHICS_BACK_TITLE, TEXT("Graphics(Back)")},
      {IDS_MAINTENANCE_TITLE, TEXT("Maintenance")},
      {IDS_UTILITY_TITLE, TEXT("Utility")},
      {IDS_RESOURCE_FEATURE, TEXT("Resource Library")},
      {IDS_RESOURCE_OPTION, TEXT("Driver Resources")},
      {IDS_UNKNOWN_NAME, TEXT("Unknown")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    WCHAR text[64] = {};
    EXPECT_EQ(LoadStringW(library_.Get(), static_cast<UINT>(c.id), text, 64),
              static_cast<int>(std::char_traits<WCHAR>::length(c.text)));
    EXPECT_EQ(WideString(text), c.text);
  }
  WCHAR none[8] = {};
  EXPECT_EQ(LoadStringW(library_.Get(), 103, none, 8), 0);
}

TEST_F(ResourceLibrary, ManifestTwoMakesTheCommonControlsContext) {
  HRSRC found = FindResourceW(library_.Get(), MAKEINTRESOURCEW(IDR_PAGE_MANIFEST), RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  const std::string text(
      static_cast<const char*>(LockResource(LoadResource(library_.Get(), found))),
      SizeofResource(library_.Get(), found));
  EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);

  // As the plug-in makes it: from the module's file, resource 2.
  WCHAR path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(library_.Get(), path, MAX_PATH), 0u);
  ACTCTXW request{};
  request.cbSize = sizeof(request);
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path;
  request.lpResourceName = MAKEINTRESOURCEW(IDR_PAGE_MANIFEST);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  ReleaseActCtx(context);
}

}  // namespace
