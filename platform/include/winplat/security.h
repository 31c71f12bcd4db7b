// Security identifiers, access lists and security descriptors, as bookkeeping: they are built
// and read back in the documented layouts, and nothing enforces them.
#pragma once

#include <winplat/types.h>

// Gives the data layouts and calls for building an access list and hanging it on a descriptor. A
// SID from AllocateAndInitializeSid goes into a list through AddAccessAllowedAce, and the list
// goes into a descriptor through SetSecurityDescriptorDacl. The list and the descriptor live in
// the caller's memory and must be initialized before anything is added to them. An absolute
// descriptor holds pointers, so its list has to outlive it.
typedef DWORD ACCESS_MASK;
typedef PVOID PSID;
typedef PVOID PSECURITY_DESCRIPTOR;
typedef WORD SECURITY_DESCRIPTOR_CONTROL;

typedef struct _SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;

// The six bytes run from most to least significant, so authority 5 sits in the last one. The
// double braces initialize the struct and then its array.
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000BL
#define SECURITY_LOCAL_SYSTEM_RID 0x00000012L
#define SID_MAX_SUB_AUTHORITIES 15

typedef struct _ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  // Covers the whole buffer, header and entries together, so it limits how many entries fit.
  WORD AclSize;
  WORD AceCount;
  WORD Sbz2;
} ACL, *PACL;

typedef struct _ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;
} ACE_HEADER, *PACE_HEADER;

typedef struct _ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  // First four bytes of a SID that runs on past the struct. An entry therefore takes
  // sizeof(ACCESS_ALLOWED_ACE) - 4 + GetLengthSid(sid) bytes: 12 - 4 + 12 = 20 for a SID with one
  // subauthority.
  DWORD SidStart;
} ACCESS_ALLOWED_ACE, *PACCESS_ALLOWED_ACE;

#define ACL_REVISION 2
#define ACCESS_ALLOWED_ACE_TYPE 0x0

// The absolute form: pointers to the owner, group and the two lists.
typedef struct _SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
} SECURITY_DESCRIPTOR, *PISECURITY_DESCRIPTOR;

#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH sizeof(SECURITY_DESCRIPTOR)
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008

static_assert(sizeof(ACL) == 8 && sizeof(ACCESS_ALLOWED_ACE) == 12);
static_assert(sizeof(void*) != 8 || sizeof(SECURITY_DESCRIPTOR) == 40);

WINPLAT_API BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount,
                                          DWORD subAuthority0, DWORD subAuthority1,
                                          DWORD subAuthority2, DWORD subAuthority3,
                                          DWORD subAuthority4, DWORD subAuthority5,
                                          DWORD subAuthority6, DWORD subAuthority7, PSID* sid);
WINPLAT_API PVOID FreeSid(PSID sid);
WINPLAT_API DWORD GetLengthSid(PSID sid);

WINPLAT_API BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision);
WINPLAT_API BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid);

WINPLAT_API BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
WINPLAT_API BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent,
                                           PACL dacl, BOOL daclDefaulted);
