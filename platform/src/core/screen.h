// The machine's one screen: the desktop window, the system metrics and a screen DC's
// capabilities all have its size. Internal to winplat.
#pragma once

namespace winplat {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;

}  // namespace winplat
