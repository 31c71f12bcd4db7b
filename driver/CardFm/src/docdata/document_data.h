// A document's printer data: the key "CE_Data\<document name>" that a companion program fills
// with per-page layer images ("<page>_<suffix>") and the folder "Overlayer_Dir" that holds
// them, read while special panels are built and removed when the document ends.
#pragma once

#include <windows.h>
#include <wide_string.h>

#include <string>

#include "job_records.h"

// The printer opened with PRINTER_ACCESS_ADMINISTER; INVALID_HANDLE_VALUE when it cannot be.
// The caller closes it.
HANDLE OpenPrinterToManage(const WCHAR* printerName);

// The image path of layer suffix ("H_1", "I_1", "S_1", "F_1") on page of the document, read
// through an open printer handle that stays open. False when the value is missing or unread.
bool GetPanelImagePath(HANDLE printer, const WCHAR* documentName, WideString& path, WORD page,
                       const WCHAR* suffix);

// The document's "Overlayer_Dir"; false (folder empty) when it cannot be read.
bool GetOverlayFolder(const WCHAR* printerName, const WCHAR* documentName, WideString& folder);

// Deletes the document's key with all its values and subkeys.
bool DeleteDocumentPrinterData(const WCHAR* printerName, const WCHAR* documentName);

// Deletes one page value. No print path calls it.
bool DeletePanelImageValue(const WCHAR* printerName, const WCHAR* documentName, WORD page,
                           const WCHAR* suffix);

// Empties the folder tree and removes the folder; returns the removal's result. Refuses (FALSE,
// nothing deleted) an empty path, a drive root and the Windows and system folders.
BOOL DeleteOverlayFolder(const WideString& folder);

// Deletes the regular files of the folder and, recursively, of its sub-folders, which stay.
// Links are neither followed nor deleted. The path is narrow, in the thread's code page.
int EmptyFolderTree(const std::string& folder);

// The end of a document: reads its folder, deletes its key, then its folder. A document
// without a name has nothing to remove: its key name would be the parent of every document's.
void RemoveDocumentData(const DocSettings& doc);
