// The standard control classes and the dialog class of the window system.
#pragma once

namespace winplat::user {

// Registers "Button", "Static", "Edit", "ComboBox", "ListBox", "ScrollBar" and the dialog
// class "#32770" as system classes. Called once per process before the first window is made;
// later calls do nothing.
void RegisterStandardControls();

}  // namespace winplat::user

namespace winplat::controls {

// A control file that registers its class on its own holds one of these at namespace scope;
// RegisterStandardControls calls every such function with the standard classes.
struct ClassRegistrar {
  explicit ClassRegistrar(void (*registerClass)());
};

}  // namespace winplat::controls
