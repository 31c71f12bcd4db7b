/*
 * Tests access lists and security descriptors, first through named pipes and then call by call.
 * Descriptor builds a list from well-known ids, the Security fixture creates pipes with it and
 * closes them, and PipeAllowedAccess reads back what a pipe kept. The SecurityCalls tests need no
 * pipe and check sizes, revisions and error codes directly.
 */
#include <windows.h>

#include "winplat_testing/machine.h"
#include "winplat_testing/security.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using winplat::testing::AllowedAccess;

constexpr const WCHAR* kName = u"\\\\.\\pipe\\SecurityTestPipe";

// Builds an id with a single sub-authority, so 18 becomes S-1-5-18. The caller owns it and must
// release it with FreeSid.
PSID NtSid(DWORD rid) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID sid = nullptr;
  EXPECT_TRUE(AllocateAndInitializeSid(&nt, 1, rid, 0, 0, 0, 0, 0, 0, 0, &sid));
  return sid;
}

// The pipe server's way: a descriptor whose list allows local system and authenticated users.
class Descriptor {
 public:
  explicit Descriptor(const std::vector<DWORD>& rids, DWORD mask = GENERIC_READ | GENERIC_WRITE) {
    DWORD size = sizeof(ACL);
    for (DWORD rid : rids) {
      sids_.push_back(NtSid(rid));
      // An entry's declared size already includes the first DWORD of its SID, so that DWORD is
      // taken off before the SID's full length is added. With one sub-authority this is 12 - 4 +
      // 12 = 20 bytes, and a list of two takes 8 + 40 = 48.
      size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sids_.back());
    }
    acl_.resize(size);
    auto* acl = reinterpret_cast<PACL>(acl_.data());
    EXPECT_TRUE(InitializeAcl(acl, size, ACL_REVISION));
    for (PSID sid : sids_) EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, mask, sid));
    descriptor_ = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
    EXPECT_TRUE(InitializeSecurityDescriptor(descriptor_, SECURITY_DESCRIPTOR_REVISION));
    // The descriptor only points at the list, so acl_ has to live as long as the descriptor is in
    // use and must not be resized after this.
    EXPECT_TRUE(SetSecurityDescriptorDacl(descriptor_, TRUE, acl, FALSE));
  }
  ~Descriptor() {
    LocalFree(descriptor_);
    // FreeSid returns null when it succeeds.
    for (PSID sid : sids_) EXPECT_EQ(FreeSid(sid), nullptr);
  }
  PSECURITY_DESCRIPTOR get() const { return descriptor_; }

 private:
  std::vector<PSID> sids_;
  std::vector<DWORD> acl_;  // DWORD-aligned
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The destructor's body runs before the members are destroyed, so the pipes are closed while the
// machine still exists.
class Security : public ::testing::Test {
 protected:
  ~Security() override {
    for (HANDLE handle : handles_) CloseHandle(handle);
  }
  // The fixture keeps valid handles and closes them, so tests must not. A failed creation is
  // handed back for the test to check and is not kept.
  HANDLE Server(PSECURITY_DESCRIPTOR descriptor) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE pipe = CreateNamedPipeW(kName, PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT |
                                       PIPE_REJECT_REMOTE_CLIENTS,
                                   PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, &attributes);
    if (pipe != INVALID_HANDLE_VALUE) handles_.push_back(pipe);
    return pipe;
  }

 private:
  winplat::testing::ScopedMachine machine_;
  std::vector<HANDLE> handles_;
};

TEST_F(Security, PipeKeepsTheAccessListItWasCreatedWithAndStillAdmitsTheUser) {
  HANDLE server;
  {
    Descriptor descriptor({SECURITY_LOCAL_SYSTEM_RID, SECURITY_AUTHENTICATED_USER_RID});
    server = Server(descriptor.get());
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
  }  // the descriptor and its SIDs are gone: the pipe kept its own copy
  const DWORD mask = GENERIC_READ | GENERIC_WRITE;
  // The entries must come back in the order they were added, with the generic bits of the mask
  // unchanged.
  EXPECT_EQ(winplat::testing::PipeAllowedAccess(server),
            (std::vector<AllowedAccess>{{"S-1-5-18", mask}, {"S-1-5-11", mask}}));

  // The list names local system and authenticated users, not this user's own id; opening the pipe
  // for both reading and writing must still work.
  HANDLE client =
      CreateFileW(kName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  CloseHandle(client);
}

// A pipe made without a descriptor and one made with a null list both report no list at all, which
// differs from a list with no entries.
TEST_F(Security, PipeWithoutAListHasNone) {
  EXPECT_EQ(winplat::testing::PipeAllowedAccess(Server(nullptr)), std::nullopt);
  PSECURITY_DESCRIPTOR open = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
  ASSERT_TRUE(InitializeSecurityDescriptor(open, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(open, TRUE, nullptr, FALSE));  // a null list: everyone
  EXPECT_EQ(winplat::testing::PipeAllowedAccess(Server(open)), std::nullopt);
  LocalFree(open);
}

TEST_F(Security, PipeRefusesADescriptorNeverInitialised) {
  // LPTR zeroes the memory, so the revision is 0 and the descriptor is recognisably uninitialised.
  PSECURITY_DESCRIPTOR raw = LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
  EXPECT_EQ(Server(raw), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SECURITY_DESCR));
  LocalFree(raw);
}

// A SID is 8 fixed bytes plus 4 for each sub-authority: none gives 8, two give 16 and the maximum
// of eight gives 40. Values past the count are ignored, and a count of nine is refused.
TEST(SecurityCalls, SidLengthFollowsTheSubAuthorityCount) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  for (BYTE count : {BYTE(0), BYTE(1), BYTE(2), BYTE(8)}) {
    SCOPED_TRACE(count);
    PSID sid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, count, 32, 544, 3, 4, 5, 6, 7, 8, &sid));
    EXPECT_EQ(GetLengthSid(sid), 8u + 4u * count);
    FreeSid(sid);
  }
  PSID sid = nullptr;
  SetLastError(0);
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// An entry for local system takes 20 bytes and the header 8, so two fit in 48. Four bytes less
// leaves room for one, as the remaining 16 bytes can't hold a second.
TEST(SecurityCalls, AccessListRefusesWhatDoesNotFitOrIsMalformed) {
  PSID system = NtSid(SECURITY_LOCAL_SYSTEM_RID);
  const DWORD entry = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(system);
  constexpr DWORD kHeader = sizeof(ACL);
  struct Case {
    const char* what;
    DWORD size;
    DWORD aclRevision;
    int fits;  // entries that go in before the list is full
    DWORD initError;
  } cases[] = {
      {"room for two", kHeader + 2 * entry, ACL_REVISION, 2, 0},
      {"one short of two", kHeader + 2 * entry - 4, ACL_REVISION, 1, 0},
      {"header only", kHeader, ACL_REVISION, 0, 0},
      {"smaller than a header", kHeader - 1, ACL_REVISION, 0, ERROR_INSUFFICIENT_BUFFER},
      {"unknown revision", kHeader + entry, 3, 0, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 64 DWORDs are 256 bytes, more than any size in the table, so the limit being tested is the
    // one given to InitializeAcl and not the end of the storage.
    std::vector<DWORD> storage(64);
    auto* acl = reinterpret_cast<PACL>(storage.data());
    SetLastError(0);
    if (c.initError != 0) {
      EXPECT_FALSE(InitializeAcl(acl, c.size, c.aclRevision));
      EXPECT_EQ(GetLastError(), c.initError);
      continue;
    }
    ASSERT_TRUE(InitializeAcl(acl, c.size, c.aclRevision));
    for (int i = 0; i < c.fits; ++i) EXPECT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, 1, system));
    // One entry more than fits must fail and leave the count as it was.
    EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 1, system));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALLOTTED_SPACE_EXCEEDED));
    EXPECT_EQ(acl->AceCount, c.fits);
  }
  std::vector<DWORD> storage(64);
  auto* acl = reinterpret_cast<PACL>(storage.data());
  ASSERT_TRUE(InitializeAcl(acl, 256, ACL_REVISION));
  // The first byte is the revision, which should be 1, and the second the number of
  // sub-authorities. One sub-authority makes 12 bytes, so the length is right and the revision
  // alone is wrong. The list has room, which rules out the other error.
  BYTE notASid[12] = {7, 1};
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, 1, notASid));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SID));
  FreeSid(system);
}

TEST(SecurityCalls, DescriptorNeedsRevisionOne) {
  SECURITY_DESCRIPTOR descriptor{};
  SetLastError(0);
  EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_REVISION));
  // The refused initialisation left the descriptor zeroed, so setting a list on it fails for the
  // same reason.
  EXPECT_FALSE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_REVISION));
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ACL acl{};
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, TRUE));
  EXPECT_EQ(descriptor.Control, SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  EXPECT_EQ(descriptor.Dacl, &acl);
  // With the present flag FALSE, the list and the defaulted flag passed along are ignored, and
  // what the earlier call stored is cleared.
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, FALSE, &acl, TRUE));
  EXPECT_EQ(descriptor.Control, 0);
  EXPECT_EQ(descriptor.Dacl, nullptr);
}

}  // namespace
