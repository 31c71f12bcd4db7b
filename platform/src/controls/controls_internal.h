// Registration of each standard control class. Internal to winplat.
#pragma once

namespace winplat::controls {

void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterScrollBar();

}  // namespace winplat::controls
