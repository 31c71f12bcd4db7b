#include "kernel/event.h"

#include "core/text.h"
#include "kernel/names.h"

#include <winplat/errors.h>
#include <winplat/kernel.h>

namespace winplat {

void Event::Set() {
  {
    std::lock_guard lock(WaitLock());
    signalled_ = true;
    ++sets_;
  }
  WakeWaiters();
}

void Event::Reset() {
  std::lock_guard lock(WaitLock());
  signalled_ = false;
}

bool Event::TryReserve(DWORD threadId) {
  if (signalled_) return true;
  if (reset_ != EventReset::Manual) return false;
  auto waiting = waiting_.find(threadId);
  return waiting != waiting_.end() && waiting->second != sets_;
}

bool Event::Claim(DWORD) {
  if (reset_ == EventReset::Auto) signalled_ = false;
  return false;
}

void Event::BeginWaitForAny(DWORD threadId) {
  if (reset_ == EventReset::Manual) waiting_[threadId] = sets_;
}

void Event::EndWaitForAny(DWORD threadId) {
  if (reset_ == EventReset::Manual) waiting_.erase(threadId);
}

}  // namespace winplat

namespace {

std::shared_ptr<winplat::Event> EventOf(HANDLE handle) {
  auto event = winplat::LookupHandleAs<winplat::Event>(handle);
  if (!event) SetLastError(ERROR_INVALID_HANDLE);
  return event;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  auto make = [&] {
    return winplat::NamedCreate{
        std::make_shared<winplat::Event>(
            manualReset ? winplat::EventReset::Manual : winplat::EventReset::Auto,
            initialState != FALSE),
        ERROR_SUCCESS};
  };
  winplat::NamedCreate created;
  if (!name || !*name) {
    created = make();
  } else {
    std::optional<std::u16string> normalized = winplat::ObjectName(name);
    if (!normalized) return nullptr;
    created = winplat::FindOrMakeNamed<winplat::Event>(*normalized, make);
  }
  SetLastError(created.error);
  return created.object ? winplat::InsertHandle(std::move(created.object)) : nullptr;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name) {
  std::u16string wide = winplat::ToUtf16(name);
  return CreateEventW(attributes, manualReset, initialState, name ? wide.c_str() : nullptr);
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  std::optional<std::u16string> normalized = winplat::ObjectName(name);
  if (!normalized) return nullptr;
  winplat::NamedCreate found = winplat::FindOrMakeNamed<winplat::Event>(
      *normalized, [] { return winplat::NamedCreate{nullptr, ERROR_FILE_NOT_FOUND}; });
  if (!found.object) {
    SetLastError(found.error);
    return nullptr;
  }
  return winplat::InsertHandle(std::move(found.object));
}

BOOL SetEvent(HANDLE handle) {
  auto event = EventOf(handle);
  if (!event) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = EventOf(handle);
  if (!event) return FALSE;
  event->Reset();
  return TRUE;
}
