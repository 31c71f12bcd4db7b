/*
 * Exercises the calls that read and write a document's settings: named settings in the private
 * record, DM_ fields in the public DEVMODEW, and the lookup of a paper index in a printer's paper
 * list. SheetFixture ties one SheetContext to both records and builds its name table. A test can
 * therefore change a record directly and read it through a call, or call and then inspect the
 * record. The paper tests also add a simulated printer with forms and put its open handle into the
 * same context.
 */
#include "settings_access.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include "critical_section.h"
#include "unique_printer.h"
#include "winplat_testing/machine.h"
#include "winplat_testing/spooler.h"
#include "winplat_testing/waits.h"
#include <wide_string.h>

namespace {

namespace wt = winplat::testing;

// A document sheet's context over a default private part and a public record.
class SheetFixture : public ::testing::Test {
 protected:
  // The context gets plain pointers, while the records stay with the fixture. It is declared after
  // them and so is destroyed first, before anything it points to.
  SheetFixture()
      : dm_(std::make_unique<PrivateDevmode>()), context_(std::make_unique<SheetContext>()) {
    SetPrivateDevmodeDefaults(nullptr, dm_.get());
    context_->PrivateDm = dm_.get();
    context_->PublicDm = &public_;
    BuildNamedSettingTable(context_.get());
  }

  SheetContext* Context() { return context_.get(); }

  DEVMODEW public_ = {};
  std::unique_ptr<PrivateDevmode> dm_;
  std::unique_ptr<SheetContext> context_;
};

using NamedSettings = SheetFixture;

// Entries are compared by index, so their order counts as well as their content. Names are matched
// as spelt here, "AdjumentmentEdge" and "IsRbTypeSycn" included. The offsets include padding:
// "Unit" ends at 22 but "Graphic" starts at 24, and its 13056 bytes end at 13080, where "Ribbon"
// begins.
TEST_F(NamedSettings, TableNamesTheStoredFields) {
  struct Row {
    const char* name;
    int size;
    int offset;
  };
  // Offsets in the stored record.
  const Row rows[kNamedSettingCount] = {
      {"PaperSize", 2, 12},
      {"Duplex", 2, 14},
      {"ColorMode", 2, 16},
      {"Rotate", 2, 18},
      {"Unit", 2, 20},
      {"Graphic", 13056, 24},
      {"Ribbon", 2, 13080},
      {"ColorPrint", 2, 13082},
      {"BlackPrint", 2, 13084},
      {"TransferPrint", 2, 13086},
      {"UVPrint", 2, 13088},
      {"AdjumentmentEdge", 2, 13090},
      {"ColorQuality", 2, 13092},
      {"BlackQuality", 2, 13094},
      {"CardType", 2, 13096},
      {"Balance", 8, 13098},
      {"UseBack", 2, 13106},
      {"Password", 40, 13108},
      {"Changed", 2, 13148},
      {"RibbonMode", 1, 13150},
      {"RibbonHVal", 1, 13151},
      {"AutoRbCheck", 4, 13152},
      {"IsRbTypeSycn", 4, 13156},
      {"IsSmEnable", 4, 13160},
      {"SpcPrnSide", 2, 13164},
      {"IsMnlEjectCrd", 4, 13168},
  };
  // If kNamedSettingCount grows, the missing rows are zeroed and their null name matches no named
  // entry, so a new setting needs a row. If it shrinks, the initialiser no longer compiles.
  for (int i = 0; i < kNamedSettingCount; ++i) {
    const NamedSetting& entry = Context()->Settings.Entries[i];
    EXPECT_STREQ(entry.Name, rows[i].name) << i;
    EXPECT_EQ(entry.Size, rows[i].size) << rows[i].name;
    EXPECT_EQ(entry.Offset, rows[i].offset) << rows[i].name;
  }
}

// A size mismatch is an error in both directions tried here: a buffer too small for a read and a
// value too large for a write.
TEST_F(NamedSettings, CopiesExactlyTheSettingsSize) {
  // "Graphic" is both faces.
  auto faces = std::make_unique<BYTE[]>(2 * sizeof(SideSettings));
  EXPECT_EQ(GetPrivateSetting(Context(), "Graphic", faces.get(), sizeof(SideSettings)),
            STRSAFE_E_INSUFFICIENT_BUFFER);
  // A value in the back face shows that the copy runs past the front one. The memcmp that follows
  // also relies on BackSide lying directly behind FrontSide.
  dm_->BackSide.Brightness = 42;
  ASSERT_EQ(GetPrivateSetting(Context(), "Graphic", faces.get(), 2 * sizeof(SideSettings)), S_OK);
  EXPECT_EQ(std::memcmp(faces.get(), &dm_->FrontSide, 2 * sizeof(SideSettings)), 0);

  // Writing one setting leaves its neighbours.
  const SHORT duplex = 1;
  ASSERT_EQ(SetPrivateSetting(Context(), "Duplex", &duplex, sizeof(duplex)), S_OK);
  EXPECT_EQ(dm_->Duplex, 1);
  EXPECT_EQ(dm_->PaperSize, 0);
  EXPECT_EQ(dm_->ColorMode, 2);
  // Four bytes for a one-byte setting at offset 13150 would also overwrite RibbonHVal at 13151 and
  // the first two bytes of AutoRbCheck at 13152.
  const DWORD wide = 1;
  EXPECT_EQ(SetPrivateSetting(Context(), "RibbonMode", &wide, sizeof(wide)),
            STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(dm_->RibbonMode, 0);
  BYTE mode = 0;
  dm_->RibbonMode = 1;
  ASSERT_EQ(GetPrivateSetting(Context(), "RibbonMode", &mode, 1), S_OK);
  EXPECT_EQ(mode, 1);
}

TEST_F(NamedSettings, RefusesWhatIsNotInTheTable) {
  // The snapshot of the whole record and the 5 in out reveal a refused call that still wrote
  // something.
  auto before = std::make_unique<PrivateDevmode>(*dm_);
  const SHORT value = 1;
  SHORT out = 5;
  EXPECT_EQ(SetPrivateSetting(Context(), "DuplexChanged", &value, sizeof(value)), E_INVALIDARG);
  // Names are case-sensitive, so "duplex" is as unknown as a null or an empty name.
  EXPECT_EQ(SetPrivateSetting(Context(), "duplex", &value, sizeof(value)), E_INVALIDARG);
  EXPECT_EQ(SetPrivateSetting(Context(), nullptr, &value, sizeof(value)), E_INVALIDARG);
  EXPECT_EQ(GetPrivateSetting(Context(), "", &out, sizeof(out)), E_INVALIDARG);
  // A null context has an error code of its own, distinct from the one for an unknown name. The
  // cast is needed because the literal is unsigned and HRESULT is signed.
  EXPECT_EQ(GetPrivateSetting(nullptr, "Duplex", &out, sizeof(out)),
            static_cast<HRESULT>(0x8000000A));
  EXPECT_EQ(SetPrivateSetting(Context(), "Duplex", nullptr, sizeof(value)), E_POINTER);
  EXPECT_EQ(std::memcmp(dm_.get(), before.get(), sizeof(PrivateDevmode)), 0);
  EXPECT_EQ(out, 5);

  // With a valid name and size, a context that lacks its private record gives E_FAIL.
  context_->PrivateDm = nullptr;
  EXPECT_EQ(GetPrivateSetting(Context(), "Duplex", &out, sizeof(out)), E_FAIL);
  EXPECT_EQ(SetPrivateSetting(Context(), "Duplex", &value, sizeof(value)), E_FAIL);
}

using PublicFields = SheetFixture;

// A read is not free of side effects: an out-of-range value is replaced in the record too, so
// later readers see the corrected one.
TEST_F(PublicFields, ReadingPutsOutOfRangeValuesRight) {
  struct Case {
    DWORD field;
    SHORT* member;
    SHORT stored;
    SHORT read;  // also what the record holds afterwards
  };
  // The pairs sit at the limits. Copies of 999 stay while 1000 becomes 1, duplex 3 stays while 4
  // becomes 1, and scale 24 becomes 100. Paper sizes, source and colour come back as stored, even
  // a colour of 9.
  const Case cases[] = {
      {DM_ORIENTATION, &public_.dmOrientation, 0, 2},
      {DM_ORIENTATION, &public_.dmOrientation, 1, 1},
      {DM_SCALE, &public_.dmScale, 24, 100},
      {DM_SCALE, &public_.dmScale, 400, 400},
      {DM_COPIES, &public_.dmCopies, 0, 1},
      {DM_COPIES, &public_.dmCopies, 1000, 1},
      {DM_COPIES, &public_.dmCopies, 999, 999},
      {DM_DUPLEX, &public_.dmDuplex, 4, 1},
      {DM_DUPLEX, &public_.dmDuplex, 3, 3},
      {DM_PAPERSIZE, &public_.dmPaperSize, -4, -4},
      {DM_PAPERLENGTH, &public_.dmPaperLength, 856, 856},
      {DM_PAPERWIDTH, &public_.dmPaperWidth, 540, 540},
      {DM_DEFAULTSOURCE, &public_.dmDefaultSource, 7, 7},
      {DM_COLOR, &public_.dmColor, 9, 9},
  };
  for (const Case& c : cases) {
    *c.member = c.stored;
    // No case expects -99, so a read that leaves value alone cannot pass.
    SHORT value = -99;
    EXPECT_EQ(GetPublicDevmodeField(Context(), c.field, &value), S_OK);
    EXPECT_EQ(value, c.read) << std::hex << c.field << " " << std::dec << c.stored;
    EXPECT_EQ(*c.member, c.read) << std::hex << c.field;
  }

  // This field is read as a full DWORD, so the caller's variable must be four bytes wide, not a
  // SHORT as above.
  DWORD method = 0;
  public_.dmICMMethod = 0xFFFFFFFF;
  ASSERT_EQ(GetPublicDevmodeField(Context(), DM_ICMMETHOD, &method), S_OK);
  EXPECT_EQ(method, 3u);
  EXPECT_EQ(public_.dmICMMethod, 3u);
  public_.dmICMMethod = 1;
  GetPublicDevmodeField(Context(), DM_ICMMETHOD, &method);
  EXPECT_EQ(method, 1u);
}

// S_OK does not mean that a value was delivered: for these fields the caller's variable keeps what
// it held, so callers must initialise it.
TEST_F(PublicFields, FieldsThatCannotBeReadLeaveTheValue) {
  public_.dmPrintQuality = 600;
  public_.dmMediaType = 258;
  for (DWORD field :
       std::initializer_list<DWORD>{DM_PRINTQUALITY, DM_YRESOLUTION, DM_TTOPTION, DM_COLLATE,
                                    DM_FORMNAME, DM_MEDIATYPE, 0x00400000u, kMarkFormFields}) {
    DWORD value = 0xDDDDDDDD;
    EXPECT_EQ(GetPublicDevmodeField(Context(), field, &value), S_OK) << std::hex << field;
    EXPECT_EQ(value, 0xDDDDDDDDu) << std::hex << field;
  }
}

// The writable fields differ from the readable ones: print quality, media type and form name can
// be set though a read yields nothing, while colour can be read but not set.
TEST_F(PublicFields, SettingWritesTheMemberAsGiven) {
  const SHORT copies = 5;
  ASSERT_EQ(SetPublicDevmodeField(Context(), DM_COPIES, &copies), S_OK);
  EXPECT_EQ(public_.dmCopies, 5);
  const SHORT quality = 1200;
  ASSERT_EQ(SetPublicDevmodeField(Context(), DM_PRINTQUALITY, &quality), S_OK);
  EXPECT_EQ(public_.dmPrintQuality, 1200);
  const DWORD method = DMICMMETHOD_NONE;
  ASSERT_EQ(SetPublicDevmodeField(Context(), DM_ICMMETHOD, &method), S_OK);
  EXPECT_EQ(public_.dmICMMethod, 1u);
  // Media types are the exception to writing as given: 2 is stored as 258, which is DMMEDIA_USER
  // (256) plus 2.
  const SHORT media = 2;
  ASSERT_EQ(SetPublicDevmodeField(Context(), DM_MEDIATYPE, &media), S_OK);
  EXPECT_EQ(public_.dmMediaType, 258u);

  // dmFormName holds 32 characters, so 40 are cut to 31 plus the terminator.
  const WideString longName(40, TEXT('c'));
  ASSERT_EQ(SetPublicDevmodeField(Context(), DM_FORMNAME, longName.c_str()), S_OK);
  EXPECT_EQ(WideString(public_.dmFormName), longName.substr(0, 31));
  // None of these touch dmFields.
  EXPECT_EQ(public_.dmFields, 0u);

  // This selector carries no value, so null is accepted here, whereas DM_COPIES with null gives
  // E_POINTER.
  ASSERT_EQ(SetPublicDevmodeField(Context(), kMarkFormFields, nullptr), S_OK);
  EXPECT_EQ(public_.dmFields, static_cast<DWORD>(DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH));

  const SHORT color = 2;
  EXPECT_EQ(SetPublicDevmodeField(Context(), DM_COLOR, &color), E_FAIL);
  EXPECT_EQ(SetPublicDevmodeField(Context(), 0x00400000, &color), E_FAIL);
  EXPECT_EQ(SetPublicDevmodeField(Context(), DM_COPIES, nullptr), E_POINTER);
  EXPECT_EQ(public_.dmColor, 0);
}

// The writer needs a thread of its own, because a critical section lets its owning thread enter
// again without waiting.
TEST_F(PublicFields, SettingWaitsForTheSheetsLock) {
  ScopedLock held(context_->Lock);
  std::atomic<DWORD> writerThread = 0;
  std::atomic<bool> done = false;
  std::thread writer([&] {
    writerThread = GetCurrentThreadId();
    const SHORT copies = 7;
    SetPublicDevmodeField(Context(), DM_COPIES, &copies);
    done = true;
  });
  // These checks are not fatal on purpose: returning early would destroy a joinable std::thread,
  // which terminates the process.
  EXPECT_TRUE(wt::WaitUntil([&] { return writerThread != 0; }) &&
              wt::WaitBlockedOn(writerThread, &context_->Lock.Native()));
  EXPECT_FALSE(done);
  EXPECT_EQ(public_.dmCopies, 0);
  // The lock must be given up before the join, or both threads would wait for each other.
  held.Leave();
  writer.join();
  EXPECT_EQ(public_.dmCopies, 7);

  // Refused writes release the lock as well.
  std::thread refused([&] { SetPublicDevmodeField(Context(), DM_COLOR, &public_.dmColor); });
  refused.join();
  // Trying instead of entering turns a lock that was never released into a failure rather than a
  // hang.
  std::thread other([&] {
    const bool taken = TryEnterCriticalSection(&context_->Lock.Native()) != FALSE;
    EXPECT_TRUE(taken);
    if (taken) context_->Lock.Leave();
  });
  other.join();
}

// Paper index 1 Letter, 2 CR80, 3 the fallback card, 4 "CR80-Extra"; the driver offers CR80
// and the fallback card.
class FindPaperIndexTest : public SheetFixture {
 protected:
  // The order of the AddForm calls gives the forms their indexes, from 1. Sizes are in thousandths
  // of a millimetre, so 54000 by 85600 is 54.0 x 85.6 mm.
  void SetUp() override {
    wt::AddPrinter({.name = TEXT("V820")});
    for (const auto& [name, width, length] :
         {std::tuple{TEXT("Letter"), 215900, 279400}, std::tuple{TEXT("CR80"), 54000, 85600},
          std::tuple{TEXT("CR80-Extra(56.0 x 89.4 mm)"), 56000, 89400},
          std::tuple{TEXT("CR80-Extra"), 56000, 89400}})
      wt::AddForm(
          {.name = name, .width = width, .length = length, .right = width, .bottom = length});
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("V820")), printer_.Put(), nullptr));
    context_->Printer = printer_.Get();
  }

  // Declared before printer_, so the handle is closed while the simulated machine still exists.
  wt::ScopedMachine machine_;
  UniquePrinterHandle printer_;
};

TEST_F(FindPaperIndexTest, GivesThePlaceOfTheFormsNameInTheDriversList) {
  wt::SetPrinterPaperNames(TEXT("V820"), {TEXT("CR80"), TEXT("CR80-Extra(56.0 x 89.4 mm)")});
  struct Case {
    SHORT paperIndex;
    SHORT place;
  };
  // Index 2 is the form "CR80", first in the driver's list, hence place 0. Index 4 gives -1
  // because "CR80-Extra" is only the beginning of a listed name, and names must match whole.
  // Indexes 0, 5 and -2 have no form.
  const Case cases[] = {{2, 0}, {3, 1}, {1, -1}, {4, -1}, {256, -1}, {0, -1}, {5, -1}, {-2, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(FindPaperIndex(Context(), c.paperIndex), c.place) << c.paperIndex;

  // 256 lies beyond the four forms and is found through the list entry "User Defined" instead.
  wt::SetPrinterPaperNames(TEXT("V820"), {TEXT("CR80"), TEXT("User Defined")});
  EXPECT_EQ(FindPaperIndex(Context(), 256), 1);
}

TEST_F(FindPaperIndexTest, NeedsAPrinterWithAPaperList) {
  EXPECT_EQ(FindPaperIndex(Context(), 2), -1);
  wt::SetPrinterPaperNames(TEXT("V820"), {TEXT("CR80")});
  // This success shows that the failures below come from the handle and not from the list.
  EXPECT_EQ(FindPaperIndex(Context(), 2), 0);
  const HANDLE printer = context_->Printer;
  context_->Printer = INVALID_HANDLE_VALUE;
  EXPECT_EQ(FindPaperIndex(Context(), 2), -1);
  context_->Printer = nullptr;
  EXPECT_EQ(FindPaperIndex(Context(), 2), -1);
  context_->Printer = printer;
}

}  // namespace
