/*
 * Builds the access rules for the status pipe and creates the pipe with the security attributes
 * its caller passes. Build allocates a descriptor and an access list that names two accounts, then
 * points attributes_ at the descriptor; a failure writes a message to the caller's buffer and
 * frees what was allocated. The attributes can be used until Free or the next Build.
 */
#include "status_pipe_security.h"

#include "status_message.h"

#include <strsafe.h>

namespace {

constexpr DWORD kPipeAccess = GENERIC_READ | GENERIC_WRITE;

}  // namespace

bool StatusPipeSecurity::Build(WCHAR* debugText, size_t debugChars) {
  Free();
  descriptor_ = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
  if (!descriptor_) {
    StringCchPrintfW(debugText, debugChars,
                     TEXT("create security descriptor error, LocalAlloc Error %d\n"),
                     GetLastError());
    return false;
  }
  if (!InitializeSecurityDescriptor(descriptor_, SECURITY_DESCRIPTOR_REVISION)) {
    StringCchPrintfW(debugText, debugChars, TEXT("InitializeSecurityDescriptor Error %u\n"),
                     GetLastError());
    Free();
    return false;
  }
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  PSID users = nullptr;
  bool built =
      AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) &&
      AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0,
                               &users);
  if (built) {
    // ACCESS_ALLOWED_ACE already counts the first DWORD of its SID, so that DWORD is taken off
    // once per entry. With one subauthority a SID has 12 bytes: 8 + 2 * (12 - 4) + 12 + 12 = 48.
    DWORD aclBytes = sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) +
                     GetLengthSid(system) + GetLengthSid(users);
    acl_ = static_cast<PACL>(LocalAlloc(LPTR, aclBytes));
    built = acl_ && InitializeAcl(acl_, aclBytes, ACL_REVISION) &&
            AddAccessAllowedAce(acl_, ACL_REVISION, kPipeAccess, system) &&
            AddAccessAllowedAce(acl_, ACL_REVISION, kPipeAccess, users) &&
            SetSecurityDescriptorDacl(descriptor_, TRUE, acl_, FALSE);
  }
  // Saved before the FreeSid calls, which could change the last error.
  DWORD error = GetLastError();
  if (system) FreeSid(system);
  if (users) FreeSid(users);
  if (!built) {
    StringCchPrintfW(debugText, debugChars, TEXT("SetSecurityDescriptorDacl Error %u\n"), error);
    Free();
    return false;
  }
  attributes_ = {sizeof(attributes_), descriptor_, FALSE};
  return true;
}

void StatusPipeSecurity::Free() {
  if (descriptor_) LocalFree(descriptor_);
  if (acl_) LocalFree(acl_);
  descriptor_ = nullptr;
  acl_ = nullptr;
}

HANDLE CreateStatusPipe(const WCHAR* name, SECURITY_ATTRIBUTES* attributes) {
  return CreateNamedPipeW(
      name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kStatusMessageBytes, kStatusMessageBytes, 0, attributes);
}
