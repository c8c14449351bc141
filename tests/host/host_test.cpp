// The host table (host_cases.txt) over the headless host, in-process.
#include "platform/headless/headless.h"
#include "tests/host/host_driver.h"

namespace {

const HostControls HEADLESS{
    "headless",      hl_reset,  hl_set_refresh_rate,     hl_set_key, hl_set_focus,
    hl_set_frame_begin_hook, hl_window_image, hl_request_close,
};

class HeadlessHost : public ::testing::Test {
protected:
    void SetUp() override { host_driver::controls = &HEADLESS; }
};

TEST_F(HeadlessHost, TableIsRead) { host_driver::TableIsRead(); }
TEST_F(HeadlessHost, KeysOverARun) { host_driver::KeysOverARun(); }
TEST_F(HeadlessHost, KeysFrameByFrame) { host_driver::KeysFrameByFrame(); }
TEST_F(HeadlessHost, CaptionAndCentre) { host_driver::CaptionAndCentre(); }
TEST_F(HeadlessHost, PictureWithScanlines) { host_driver::PictureWithScanlines(); }
TEST_F(HeadlessHost, CloseBoxEndsTheRun) { host_driver::CloseBoxEndsTheRun(); }
TEST_F(HeadlessHost, PacingMode) { host_driver::PacingMode(); }

}  // namespace
