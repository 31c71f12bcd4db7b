// A dialog template (DLGTEMPLATE or DLGTEMPLATEEX) read into plain values.
#pragma once

#include <winplat/dialogs.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace winplat::user::dialogs {

// A name in a template: an ordinal (0xFFFF, id) or a string.
struct TemplateName {
  WORD ordinal = 0;  // non-zero for an ordinal
  std::u16string text;
  bool Empty() const { return ordinal == 0 && text.empty(); }
};

struct TemplateItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string className;  // predefined ordinals resolved to their class names
  TemplateName text;
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  DWORD helpId = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName className;
  std::u16string caption;
  WORD pointSize = 0;  // with DS_SETFONT
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 1;
  std::u16string face;
  std::vector<TemplateItem> items;
};

// Reads a template of `size` bytes (0: unknown, trusted to be well formed). Empty on a
// malformed template.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, size_t size);

}  // namespace winplat::user::dialogs
