// The machine's form list, kept in MachineDir("spooler/forms") so that every process sees
// the same forms in the same order. Internal to winplat.
#pragma once

#include <winplat/types.h>

#include <functional>
#include <string>
#include <vector>

namespace winplat::spooler {

struct FormEntry {
  std::u16string name;
  DWORD flags = 0;  // FORM_USER, FORM_BUILTIN or FORM_PRINTER
  LONG width = 0;   // micrometres
  LONG length = 0;
  LONG left = 0;  // imageable area
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

std::vector<FormEntry> LoadForms();

// Runs change on the list under the machine's form lock and stores the list when change
// gives ERROR_SUCCESS; returns what change gave (or a write failure).
DWORD ChangeForms(const std::function<DWORD(std::vector<FormEntry>&)>& change);

// The form of that name, matched without regard to case, or end().
std::vector<FormEntry>::iterator FindForm(std::vector<FormEntry>& forms, std::u16string_view name);

}  // namespace winplat::spooler
