// One record waiting in a status window's queue: the fields the window acts on.
#pragma once

#include "status_record.h"

#include <windows.h>

struct StatusQueueEntry {
  DWORD jobId;
  LONG recordKind;  // a StatusRecordKind
  StatusCode errorCode;
  StatusCode mainCode;
  StatusCode warningCode;
  DWORD extraValue;
  LONG showFlag;
  DWORD moduleCode;
  WCHAR moduleText[kModuleTextChars];
  // The record's page count text read as a number with automatic base.
  LONG pages;
};

StatusQueueEntry MakeStatusQueueEntry(const _PRINT_STAUTS& record);
