/*
 * Builds SIDs, access lists and absolute security descriptors in the Windows memory layout, and
 * reads such a descriptor back into a plain record. A caller makes a SID, initialises an access
 * list before adding entries to it, and attaches the list to an initialised descriptor. Adding and
 * reading share the same checks of SID length and entry bounds, so both accept the same list
 * structure. The descriptor keeps a pointer to the list, not a copy, so the list must outlive it.
 * Failing setters report through the last error, while ReadDescriptor returns nullopt.
 */
#include "security/descriptor.h"

#include <winplat/errors.h>
#include <winplat/security.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kSidHeader = 8;  // revision, count, authority
constexpr BYTE kSidRevision = 1;
// Set in a descriptor that stores offsets in place of pointers; its Dacl field must not be
// followed as a pointer.
constexpr WORD kSelfRelative = 0x8000;
// The SID follows the 4-byte entry header and the 4-byte mask, so this is 8.
constexpr DWORD kAceSidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);

struct SidView {
  BYTE revision;
  BYTE count;
  BYTE authority[6];
};

// The SID's length, or 0 when it is not one; `room` bounds what may be read.
DWORD SidLength(const void* sid, DWORD room = kSidHeader + 4 * SID_MAX_SUB_AUTHORITIES) {
  // The header must fit before it is copied, since the count that gives the full length is inside
  // it.
  if (sid == nullptr || room < kSidHeader) return 0;
  SidView head;
  std::memcpy(&head, sid, sizeof head);
  // Two sub-authorities give 8 + 4 * 2 = 16 bytes.
  DWORD length = kSidHeader + 4u * head.count;
  if (head.revision != kSidRevision || head.count > SID_MAX_SUB_AUTHORITIES || length > room)
    return 0;
  return length;
}

// The caller must have checked the SID with SidLength, as the count byte is used here without a
// bound.
std::string SidText(const BYTE* sid) {
  uint64_t authority = 0;
  // The authority is stored with its highest byte first, unlike the sub-authorities, which are in
  // the machine's order. Bytes 0 0 0 0 0 5 give 5, and a single sub-authority of 18 then completes
  // "S-1-5-18".
  for (int i = 2; i < 8; ++i) authority = authority << 8 | sid[i];
  std::string text = "S-1-";
  text += std::to_string(authority);
  for (BYTE i = 0; i < sid[1]; ++i) {
    DWORD sub;
    std::memcpy(&sub, sid + kSidHeader + 4 * i, 4);
    text += '-';
    text += std::to_string(sub);
  }
  return text;
}

bool KnownAclRevision(DWORD revision) { return revision == ACL_REVISION || revision == 4; }

// The offset where the next entry goes, or 0 when the list is malformed.
DWORD EndOfEntries(const ACL* acl) {
  const auto* bytes = reinterpret_cast<const BYTE*>(acl);
  // An empty list returns sizeof(ACL), so 0 is free to mean malformed.
  DWORD offset = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    if (offset + sizeof(ACE_HEADER) > acl->AclSize) return 0;
    ACE_HEADER header;
    std::memcpy(&header, bytes + offset, sizeof header);
    // The minimum size keeps the walk moving forward, and the upper bound keeps the next header
    // and the entry's body inside the list.
    if (header.AceSize < sizeof(ACE_HEADER) || offset + header.AceSize > acl->AclSize) return 0;
    offset += header.AceSize;
  }
  return offset;
}

PISECURITY_DESCRIPTOR AbsoluteDescriptor(PSECURITY_DESCRIPTOR descriptor) {
  auto* sd = static_cast<PISECURITY_DESCRIPTOR>(descriptor);
  if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return nullptr;
  }
  if (sd->Control & kSelfRelative) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return nullptr;
  }
  return sd;
}

}  // namespace

// The SID is one malloc block that FreeSid releases. Arguments beyond subAuthorityCount are
// ignored, and *sid is written only on success.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount,
                              DWORD subAuthority0, DWORD subAuthority1, DWORD subAuthority2,
                              DWORD subAuthority3, DWORD subAuthority4, DWORD subAuthority5,
                              DWORD subAuthority6, DWORD subAuthority7, PSID* sid) {
  if (authority == nullptr || sid == nullptr || subAuthorityCount > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD subs[8] = {subAuthority0, subAuthority1, subAuthority2, subAuthority3,
                         subAuthority4, subAuthority5, subAuthority6, subAuthority7};
  auto* bytes = static_cast<BYTE*>(std::malloc(kSidHeader + 4u * subAuthorityCount));
  if (bytes == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  bytes[0] = kSidRevision;
  bytes[1] = subAuthorityCount;
  std::memcpy(bytes + 2, authority->Value, 6);
  std::memcpy(bytes + kSidHeader, subs, 4u * subAuthorityCount);
  *sid = bytes;
  return TRUE;
}

PVOID FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

// Returns 0 for a null or malformed SID and does not set the last error.
DWORD GetLengthSid(PSID sid) { return SidLength(sid); }

BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision) {
  // AclSize is a WORD, so a longer list could not record its own length.
  if (acl == nullptr || !KnownAclRevision(aclRevision) || aclLength > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (aclLength < sizeof(ACL)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *acl = ACL{static_cast<BYTE>(aclRevision), 0, static_cast<WORD>(aclLength), 0, 0};
  return TRUE;
}

// All checks come before the first write, so a failed call leaves the list as it was.
BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid) {
  if (acl == nullptr || !KnownAclRevision(acl->AclRevision)) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  if (!KnownAclRevision(aceRevision)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD sidLength = SidLength(sid);
  if (sidLength == 0) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  DWORD offset = EndOfEntries(acl);
  if (offset == 0) {
    SetLastError(ERROR_INVALID_ACL);
    return FALSE;
  }
  DWORD size = kAceSidOffset + sidLength;
  // A SID with one sub-authority takes 12 bytes and its entry 8 + 12 = 20. After the 8-byte list
  // header, a list of 28 bytes therefore holds exactly one.
  if (offset + size > acl->AclSize) {
    SetLastError(ERROR_ALLOTTED_SPACE_EXCEEDED);
    return FALSE;
  }
  auto* at = reinterpret_cast<BYTE*>(acl) + offset;
  ACE_HEADER header{ACCESS_ALLOWED_ACE_TYPE, 0, static_cast<WORD>(size)};
  std::memcpy(at, &header, sizeof header);
  std::memcpy(at + sizeof header, &accessMask, sizeof accessMask);
  std::memcpy(at + kAceSidOffset, sid, sidLength);
  // Counted only once the entry is fully written, because EndOfEntries and ReadDescriptor go by
  // this number.
  ++acl->AceCount;
  return TRUE;
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  *static_cast<PISECURITY_DESCRIPTOR>(descriptor) = SECURITY_DESCRIPTOR{};
  // The rest stays zeroed, so the new descriptor is absolute and has no access list until
  // SetSecurityDescriptorDacl adds one.
  static_cast<PISECURITY_DESCRIPTOR>(descriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl,
                               BOOL daclDefaulted) {
  PISECURITY_DESCRIPTOR sd = AbsoluteDescriptor(descriptor);
  if (sd == nullptr) return FALSE;
  // Both flags are cleared first so that nothing of an earlier call survives, such as the
  // defaulted flag.
  sd->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (daclPresent) {
    sd->Control |= SE_DACL_PRESENT;
    if (daclDefaulted) sd->Control |= SE_DACL_DEFAULTED;
    // A null list is accepted and differs from an empty one: null admits everyone, while a list
    // without entries admits nobody.
    sd->Dacl = dacl;
  } else {
    sd->Dacl = nullptr;
  }
  return TRUE;
}

namespace winplat::security {

// Three results must be kept apart: nullopt for an unreadable descriptor, hasDacl false for
// unrestricted access, and hasDacl true with an empty allowed list when nothing is granted.
std::optional<DescriptorRecord> ReadDescriptor(const void* descriptor) {
  const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
  if (sd == nullptr || sd->Revision != SECURITY_DESCRIPTOR_REVISION || (sd->Control & kSelfRelative))
    return std::nullopt;
  DescriptorRecord record;
  if (!(sd->Control & SE_DACL_PRESENT) || sd->Dacl == nullptr) return record;
  const ACL* acl = sd->Dacl;
  // Checks the bounds of the whole list in advance, which is why the loop below can read headers
  // and advance without testing them again.
  if (!KnownAclRevision(acl->AclRevision) || EndOfEntries(acl) == 0) return std::nullopt;
  record.hasDacl = true;
  const auto* bytes = reinterpret_cast<const BYTE*>(acl);
  DWORD offset = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER header;
    std::memcpy(&header, bytes + offset, sizeof header);
    if (header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
      // The size is tested first because the subtraction would wrap for a shorter entry. The SID
      // must then fit in what remains of its own entry, not merely in the list.
      if (header.AceSize < kAceSidOffset ||
          SidLength(bytes + offset + kAceSidOffset, header.AceSize - kAceSidOffset) == 0)
        return std::nullopt;
      AllowedEntry entry;
      std::memcpy(&entry.mask, bytes + offset + sizeof header, sizeof entry.mask);
      entry.sid = SidText(bytes + offset + kAceSidOffset);
      record.allowed.push_back(std::move(entry));
    }
    // Entries of other types are stepped over by their size as well.
    offset += header.AceSize;
  }
  return record;
}

}  // namespace winplat::security
