// The templates of TLV820RC.dll with their own texts, measured in the dialog font: every label,
// button and box shows its whole text, wrapped only between words and only where the control
// has the height for the lines.
#include "ui_resource_ids.h"

#include <windows.h>
#include <winplat_testing/machine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

// The mark of a check box or radio button and the gap before its label, and the frame and
// padding a push button or a group box takes from its text, in pixels.
constexpr int kMarkWidth = 17;
constexpr int kButtonPadding = 6;
constexpr int kGroupPadding = 16;

std::string Utf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                    out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

struct Fault {
  int id;
  std::u16string text;
  std::string why;
};

class TemplateTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryW(u"TLV820RC.dll");
    ASSERT_NE(library_, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"TemplateTextsOwner";
    RegisterClassW(&wc);
    // The child templates (sheet pages) need a parent.
    owner_ = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 800, 800, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    if (owner_) DestroyWindow(owner_);
    UnregisterClassW(u"TemplateTextsOwner", nullptr);
    if (library_) FreeLibrary(library_);
  }

  std::vector<Fault> FaultsOf(int templateId) {
    std::vector<Fault> faults;
    HWND dialog = CreateDialogParamW(library_, MAKEINTRESOURCEW(templateId), owner_, PlainDialog, 0);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return faults;
    HDC dc = GetDC(dialog);
    for (HWND control = GetWindow(dialog, GW_CHILD); control;
         control = GetWindow(control, GW_HWNDNEXT))
      Measure(dc, control, faults);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    return faults;
  }

 private:
  static std::u16string TextOf(HWND control) {
    char16_t text[256] = {};
    GetWindowTextW(control, text, 256);
    return text;
  }

  static SIZE Extent(HDC dc, const std::u16string& text, UINT format, int width = 0) {
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
  }

  // The text in `width` x `height` pixels: one line, or wrapped between words when `wrap`.
  static std::string Misfit(HDC dc, const std::u16string& text, int width, int height,
                            bool wrap) {
    const SIZE line = Extent(dc, text, DT_SINGLELINE);
    if (!wrap) return line.cx > width ? "wider than its control" : "";
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u' ', start);
      if (end == std::u16string::npos) end = text.size();
      if (Extent(dc, text.substr(start, end - start), DT_SINGLELINE).cx > width)
        return "a word wider than its control";
      start = end + 1;
    }
    if (Extent(dc, text, DT_WORDBREAK, width).cy > height) return "more lines than its height";
    return "";
  }

  void Measure(HDC dc, HWND control, std::vector<Fault>& faults) {
    const std::u16string text = TextOf(control);
    if (text.empty()) return;
    char16_t className[32] = {};
    GetClassNameW(control, className, 32);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
    RECT r;
    GetClientRect(control, &r);
    int width = r.right, height = r.bottom;
    bool wrap = false;
    if (std::u16string(className) == u"Static") {
      const DWORD kind = style & SS_TYPEMASK;
      if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT) return;
      wrap = !(style & SS_CENTERIMAGE);
    } else if (std::u16string(className) == u"Button") {
      switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
          width -= kButtonPadding;
          wrap = (style & BS_MULTILINE) != 0;
          break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          width -= kMarkWidth;
          wrap = (style & BS_MULTILINE) != 0;
          break;
        case BS_GROUPBOX:
          width -= kGroupPadding;
          break;
        default:
          return;
      }
    } else {
      return;
    }
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const std::string why = Misfit(dc, text, width, height, wrap);
    SelectObject(dc, old);
    if (!why.empty()) faults.push_back({GetDlgCtrlID(control), text, why});
  }

  winplat::testing::ScopedMachine machine_;
  HMODULE library_ = nullptr;
  HWND owner_ = nullptr;
};

TEST_F(TemplateTexts, EveryTextFitsItsControl) {
  constexpr int kPrintTest = 1134, kSystemInformation = 1157, kUnit = 1131, kCardEditor = 1182;
  for (int id : {IDD_CARD_RIBBON_PAGE, IDD_GRAPHICS_PAGE, IDD_MAINTENANCE_PAGE, IDD_UTILITY_PAGE,
                 kPrintTest, kSystemInformation, kUnit, kCardEditor, IDD_BLACK_DETAIL,
                 IDD_HALFTONE, IDD_RESOLUTION_DIALOG, IDD_PROTECTED_AREA_DIALOG, IDD_LAYER_PAGE}) {
    SCOPED_TRACE(id);
    for (const Fault& f : FaultsOf(id))
      ADD_FAILURE() << "control " << f.id << " \"" << Utf8(f.text) << "\": " << f.why;
  }
}

}  // namespace
