// The host table (host_cases.txt) over the null host (null_host.cpp): the
// proof that a host of the shared emulation needs no more than host.h.
#include "tests/host/host_driver.h"
#include "tests/host/null_host.h"

namespace {

const HostControls NULL_HOST{
    "null",         null_reset,   null_set_refresh_rate,     null_set_key, null_set_focus,
    null_set_frame_begin_hook, null_window_image, null_request_close,
};

class NullHost : public ::testing::Test {
protected:
    void SetUp() override { host_driver::controls = &NULL_HOST; }
};

TEST_F(NullHost, TableIsRead) { host_driver::TableIsRead(); }
TEST_F(NullHost, KeysOverARun) { host_driver::KeysOverARun(); }
TEST_F(NullHost, KeysFrameByFrame) { host_driver::KeysFrameByFrame(); }
TEST_F(NullHost, CaptionAndCentre) { host_driver::CaptionAndCentre(); }
TEST_F(NullHost, PictureWithScanlines) { host_driver::PictureWithScanlines(); }
TEST_F(NullHost, CloseBoxEndsTheRun) { host_driver::CloseBoxEndsTheRun(); }
TEST_F(NullHost, PacingMode) { host_driver::PacingMode(); }

}  // namespace
