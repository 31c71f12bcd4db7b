// A program for the process tests: two threads sit in message boxes, then the entry returns
// 7 (3 when the boxes did not come up). The process must end at once, without a hang or a
// crash in the teardown of what those threads hold.
#include <windows.h>

#include <winplat_testing/dialogs.h>

namespace {

DWORD WINAPI ShowBox(LPVOID text) {
  MessageBoxW(nullptr, static_cast<LPCWSTR>(text), u"Status", MB_OK);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  CreateThread(nullptr, 0, ShowBox, const_cast<char16_t*>(u"First"), 0, nullptr);
  CreateThread(nullptr, 0, ShowBox, const_cast<char16_t*>(u"Second"), 0, nullptr);
  for (int tries = 0; tries < 500; ++tries) {
    if (winplat::testing::OpenMessageBoxes().size() == 2) return 7;
    Sleep(10);
  }
  return 3;
}
