// The plug-ins' form of the HID transport: it lists opened devices by their attributes.
#include "printercomm/hid_transport.h"
#include "printercomm/variant.h"

#include "hid_test_support.h"
#include "winplat_testing/machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <wide_string.h>

namespace printercomm {
namespace {

// Stops a build for another variant, where the limits and the lookup checked below need not hold.
static_assert(kVariant == Variant::PlugIn);

class HidPlugIn : public ::testing::Test {
 protected:
  winplat::testing::ScopedMachine machine_;
};

// A device is listed when its vendor is accepted and either report length is above 65: 65 in and
// 66 out is enough, 65 both ways is not, and 129 does not help vendor 0x1234.
TEST_F(HidPlugIn, ListsPrintersWithLongReportsOnly) {
  struct Device {
    const char* name;
    uint16_t vendor;
    uint16_t input, output;
    bool listed;
  } devices[] = {
      {"a-short-reports", 0x0471, 65, 65, false},
      {"b-long-input", 0x0471, 129, 65, true},
      {"c-long-output", 0x2867, 65, 66, true},
      {"d-other-vendor", 0x1234, 129, 129, false},
  };
  for (const Device& d : devices)
    winplat::testing::AddHidDevice({.name = d.name,
                                    .socket = "/none",
                                    .vendor_id = d.vendor,
                                    .input_length = d.input,
                                    .output_length = d.output});
  HidDeviceList list;
  ASSERT_EQ(list.Enumerate(), 2);
  EXPECT_NE(list.paths()[0].find(TEXT("b-long-input")), WideString::npos);
  EXPECT_NE(list.paths()[1].find(TEXT("c-long-output")), WideString::npos);
}

// All 25 devices would pass the filter, so the result of 20 comes from the limit alone.
TEST_F(HidPlugIn, ExaminesTheFirstTwentyInterfacesOnly) {
  for (int i = 0; i < 25; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "d%02d", i);
    winplat::testing::AddHidDevice({.name = name, .socket = "/none", .input_length = 129});
  }
  HidDeviceList list;
  EXPECT_EQ(list.Enumerate(), 20);
}

// The input length of 129 gets the device listed. The wrong product id is tried first, while
// nothing is open, so it must fail by comparison of the ids; the second matching call must return
// the open handle.
TEST_F(HidPlugIn, OpensAListedDeviceByItsAttributes) {
  auto hid = testing::StartHidPrinter(
      machine_.Root(), "p", {.vendor_id = 0x2867, .product_id = 0x0042, .input_length = 129});
  ASSERT_TRUE(hid.printer);
  HidDeviceList list;
  ASSERT_EQ(list.Enumerate(), 1);
  EXPECT_EQ(list.OpenByIds(0x2867, 0x0043), INVALID_HANDLE_VALUE);
  HANDLE handle = list.OpenByIds(0x2867, 0x0042);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(list.OpenByIds(0x2867, 0x0042), handle) << "an open device is not opened again";
}

}  // namespace
}  // namespace printercomm
