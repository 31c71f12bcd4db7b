// Runtime classes and command targets: the class chain and the message-map search.
#include <afxwin.h>

// Links classes and message maps into chains of static tables and searches them. IsKindOf follows
// m_pBaseClass from the object's own class towards CObject, and the command search follows
// pfnGetBaseMap from the object's own map towards CCmdTarget's. Both start at the most derived
// link, so a derived class's entry wins over its base's, and both end at a null link.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)),
                                             nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return TRUE;
  return FALSE;
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The terminator alone forms a valid empty table. Both searches stop only on AfxSig_end, so a
  // table without it would be read past its end.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, {.cmd = nullptr}}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
        return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void* /*handlerInfo*/) {
  // The high word selects the message: MAKELONG(5, WM_NOTIFY) searches WM_NOTIFY entries for code
  // 5, while a plain 5 searches WM_COMMAND entries.
  UINT message = HIWORD(static_cast<UINT>(code));
  const UINT notification = LOWORD(static_cast<UINT>(code));
  if (message == 0) message = WM_COMMAND;
  // Notification codes are negative numbers whose low word is what travels in `code`.
  const AFX_MSGMAP_ENTRY* entry = nullptr;
  for (const AFX_MSGMAP* map = GetMessageMap(); map && !entry;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      // An entry code of -2 is stored as 0xFFFFFFFE but arrives as 0xFFFE, so only the low words
      // can match.
      if (e->nMessage == message && LOWORD(e->nCode) == notification && id >= e->nID &&
          id <= e->nLastID) {
        entry = e;
        break;
      }
    }
  }
  if (!entry) return FALSE;
  if (entry->nSig == AfxSig_cmd) {
    (this->*entry->pfn.cmd)();
    return TRUE;
  }
  // Without extra there is no NMHDR to hand over, and the message counts as unhandled.
  if (entry->nSig == AfxSig_vNMHDRpl && extra) {
    auto* notify = static_cast<AFX_NOTIFY*>(extra);
    (this->*entry->pfn.vNMHDRpl)(notify->pNMHDR, notify->pResult);
    return TRUE;
  }
  return FALSE;
}
