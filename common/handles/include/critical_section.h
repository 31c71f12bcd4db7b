// A critical section that lives as long as its object, and the scope that holds one.
//   CriticalSection  initialised at construction, deleted at destruction; never copied
//   ScopedLock       enters at construction, leaves at the end of the scope; Leave() and
//                    Enter() let a scope give the lock up for a wait and take it again
#pragma once

#include <windows.h>

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { EnterCriticalSection(&section_); }
  void Leave() { LeaveCriticalSection(&section_); }
  // For a call that takes the section itself (a wait that releases it).
  CRITICAL_SECTION& Native() { return section_; }

 private:
  CRITICAL_SECTION section_;
};

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : ScopedLock(section.Native()) {}
  explicit ScopedLock(CRITICAL_SECTION& section) : section_(section) { Enter(); }
  ~ScopedLock() {
    if (held_) Leave();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

  void Enter() {
    EnterCriticalSection(&section_);
    held_ = true;
  }
  void Leave() {
    held_ = false;
    LeaveCriticalSection(&section_);
  }
  bool Held() const { return held_; }

 private:
  CRITICAL_SECTION& section_;
  bool held_ = false;
};
