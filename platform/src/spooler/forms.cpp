// Forms: the machine's list in one key=value file, a line per form in list order
// ("Form00000001=flags width length left top right bottom name").
#include <winspool.h>

#include "core/last_error.h"
#include "core/machine.h"
#include "core/text.h"
#include "spooler/forms_store.h"
#include "spooler/printer_handle.h"
#include "spooler/store.h"
#include "strings/case_fold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace winplat::spooler {
namespace {

std::filesystem::path FormsFile() {
  return MachineDir("spooler/forms") / "forms.ini";
}

// Positions count from 0 and keys from 1, so position 0 gives Form00000001. The zero padding makes
// the sorted keys of the entry file follow the list order.
std::string FormKey(size_t position) {
  char key[32];
  std::snprintf(key, sizeof key, "Form%08zu", position + 1);
  return key;
}

// The name goes last because it may contain spaces, which would otherwise be taken for separators.
// The buffer is ample: ten digits of flags, six numbers of up to eleven characters and seven
// spaces make 83.
std::string FormValue(const FormEntry& f) {
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, "%u %d %d %d %d %d %d ", f.flags, f.width, f.length,
                f.left, f.top, f.right, f.bottom);
  return numbers + ToUtf8(f.name);
}

// Reads what FormValue wrote. On false, f may already hold some of the numbers, so the caller has
// to drop it.
bool ParseForm(const std::string& value, FormEntry& f) {
  int numbersEnd = 0;
  if (std::sscanf(value.c_str(), "%u %d %d %d %d %d %d%n", &f.flags, &f.width, &f.length, &f.left,
                  &f.top, &f.right, &f.bottom, &numbersEnd) != 7)
    return false;
  // One space, then the name as it was given (it may begin with spaces itself).
  const auto nameAt = static_cast<size_t>(numbersEnd) + 1;
  // For "0 100 200 0 0 100 200 A5" the numbers end at 21, the space is at 21 and the name starts
  // at 22. A line without a name fails the length test, which also keeps the index inside the
  // string.
  if (nameAt >= value.size() || value[nameAt - 1] != ' ') return false;
  f.name = ToUtf16(std::string_view(value).substr(nameAt));
  return true;
}

// Passing both ends makes names of different length unequal. Case is folded one UTF-16 unit at a
// time.
bool SameFormName(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return FoldLower(x) == FoldLower(y); });
}

// Holds the machine's form lock (an flock, so that it also orders threads of one process).
class FormLock {
 public:
  // Each lock opens the file anew, and flock belongs to that open, which is why two threads
  // exclude each other. It waits until the current holder lets go; if the file cannot be opened,
  // Held() is false.
  FormLock() {
    auto path = MachineDir("spooler/forms") / "lock";
    fd_ = OpenNoLinks(path, O_RDWR | O_CREAT, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FormLock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  // A copy would unlock and close the same descriptor a second time.
  FormLock(const FormLock&) = delete;
  FormLock& operator=(const FormLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

// Takes no lock, because ChangeForms calls it while holding one and a second FormLock in that
// thread would wait forever. Lines that do not parse are left out, so the next successful
// ChangeForms also drops them from the file.
std::vector<FormEntry> LoadForms() {
  std::vector<FormEntry> forms;
  // The keys sort in list order.
  for (const auto& [key, value] : ReadEntryFile(FormsFile())) {
    FormEntry form;
    if (ParseForm(value, form)) forms.push_back(std::move(form));
  }
  return forms;
}

// The lock spans reading, changing and writing, so two processes adding forms at once cannot
// overwrite each other's entry. For the same reason `change` must not call ChangeForms itself: it
// would wait on its own lock.
DWORD ChangeForms(const std::function<DWORD(std::vector<FormEntry>&)>& change) {
  FormLock lock;
  if (!lock.Held()) return ERROR_ACCESS_DENIED;
  std::vector<FormEntry> forms = LoadForms();
  // An error from `change` leaves the file untouched, even if the list in memory was already
  // altered.
  if (DWORD error = change(forms); error != ERROR_SUCCESS) return error;
  std::map<std::string, std::string> entries;
  // Keys are made afresh from the positions, so after the second of three forms is deleted the
  // third is stored as Form00000002.
  for (size_t i = 0; i < forms.size(); ++i) entries[FormKey(i)] = FormValue(forms[i]);
  return WriteEntryFile(FormsFile(), entries) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// The iterator points into the caller's vector and is no longer valid once a form is added or
// erased.
std::vector<FormEntry>::iterator FindForm(std::vector<FormEntry>& forms, std::u16string_view name) {
  return std::find_if(forms.begin(), forms.end(),
                      [&](const FormEntry& f) { return SameFormName(f.name, name); });
}

namespace {

// The name and the geometry of a FORM_INFO_1W, checked as the spooler checks a new form.
DWORD ReadFormInfo(DWORD level, LPBYTE info, FormEntry& form) {
  if (level != 1) return ERROR_INVALID_LEVEL;
  if (!info) return ERROR_INVALID_PARAMETER;
  const auto* f = reinterpret_cast<const FORM_INFO_1W*>(info);
  // A null name becomes an empty one, and the check below refuses both.
  form.name = f->pName ? std::u16string(f->pName) : std::u16string();
  // A line break would end the form's line in the store.
  if (form.name.empty() ||
      std::any_of(form.name.begin(), form.name.end(), [](char16_t c) { return c < 0x20; }))
    return ERROR_INVALID_FORM_NAME;
  // The imageable area must have a positive size and lie on the sheet: with a width of 210000, a
  // right edge of 210000 passes and 210001 does not.
  const RECTL& area = f->ImageableArea;
  if (f->Size.cx <= 0 || f->Size.cy <= 0 || area.left < 0 || area.top < 0 ||
      area.right <= area.left || area.bottom <= area.top || area.right > f->Size.cx ||
      area.bottom > f->Size.cy)
    return ERROR_INVALID_FORM_SIZE;
  // Keeps no flag but FORM_PRINTER, so a caller that passes FORM_BUILTIN gets a user form and
  // cannot create one that SetFormW and DeleteFormW would refuse.
  form.flags = f->Flags & FORM_PRINTER;
  form.width = f->Size.cx;
  form.length = f->Size.cy;
  form.left = area.left;
  form.top = area.top;
  form.right = area.right;
  form.bottom = area.bottom;
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;
using winplat::ResultOf;

BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed,
                LPDWORD returned) {
  if (!LookupPrinter(printer)) return FALSE;
  if (level != 1) return ResultOf(ERROR_INVALID_LEVEL);
  if (!needed || !returned) return ResultOf(ERROR_INVALID_PARAMETER);
  const std::vector<FormEntry> list = LoadForms();
  // The buffer holds the array of records first, then the names with their terminators, so both
  // parts count toward the size.
  size_t total = list.size() * sizeof(FORM_INFO_1W);
  for (const FormEntry& f : list) total += (f.name.size() + 1) * sizeof(WCHAR);
  *needed = static_cast<DWORD>(total);
  *returned = 0;
  // An empty list needs 0 bytes and succeeds even with a null buffer.
  if (total > size || (total && !forms)) return ResultOf(ERROR_INSUFFICIENT_BUFFER);

  auto* infos = reinterpret_cast<FORM_INFO_1W*>(forms);
  // The names start right behind the last record, and each pName points into the caller's own
  // buffer.
  auto* text = reinterpret_cast<WCHAR*>(forms + list.size() * sizeof(FORM_INFO_1W));
  for (size_t i = 0; i < list.size(); ++i) {
    const FormEntry& f = list[i];
    std::memcpy(text, f.name.c_str(), (f.name.size() + 1) * sizeof(WCHAR));
    infos[i] = {
        .Flags = f.flags,
        .pName = text,
        .Size = {.cx = f.width, .cy = f.length},
        .ImageableArea = {.left = f.left, .top = f.top, .right = f.right, .bottom = f.bottom}};
    text += f.name.size() + 1;
  }
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}

BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form) {
  if (!LookupPrinter(printer)) return FALSE;
  FormEntry entry;
  if (DWORD error = ReadFormInfo(level, form, entry)) return ResultOf(error);
  // The search for a duplicate runs under the same lock as the insertion, so of two callers adding
  // one name the second gets ERROR_FILE_EXISTS.
  return ResultOf(ChangeForms([&](std::vector<FormEntry>& forms) -> DWORD {
    if (FindForm(forms, entry.name) != forms.end()) return ERROR_FILE_EXISTS;
    forms.push_back(entry);
    return ERROR_SUCCESS;
  }));
}

BOOL SetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form) {
  if (!LookupPrinter(printer)) return FALSE;
  if (!formName) return ResultOf(ERROR_INVALID_FORM_NAME);
  FormEntry entry;
  // The record is checked in full before the list is touched, so its pName must be valid although
  // the stored name is kept.
  if (DWORD error = ReadFormInfo(level, form, entry)) return ResultOf(error);
  return ResultOf(ChangeForms([&](std::vector<FormEntry>& forms) -> DWORD {
    auto it = FindForm(forms, formName);
    if (it == forms.end()) return ERROR_INVALID_FORM_NAME;
    if (it->flags == FORM_BUILTIN) return ERROR_INVALID_PARAMETER;
    // Carries the stored name and flags over, so the assignment changes the geometry alone and
    // cannot rename a form or change its kind.
    entry.name = it->name;
    entry.flags = it->flags;
    *it = entry;
    return ERROR_SUCCESS;
  }));
}

BOOL DeleteFormW(HANDLE printer, LPWSTR formName) {
  if (!LookupPrinter(printer)) return FALSE;
  if (!formName) return ResultOf(ERROR_INVALID_FORM_NAME);
  // Later forms move up one place, and ChangeForms renumbers their keys when it stores the list.
  return ResultOf(ChangeForms([&](std::vector<FormEntry>& forms) -> DWORD {
    auto it = FindForm(forms, formName);
    if (it == forms.end()) return ERROR_INVALID_FORM_NAME;
    if (it->flags == FORM_BUILTIN) return ERROR_INVALID_PARAMETER;
    forms.erase(it);
    return ERROR_SUCCESS;
  }));
}
