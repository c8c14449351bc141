// The host table (host_cases.txt) over the headless host, in-process.
#include "platform/headless/headless.h"
#include "tests/host/host_driver.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Headless, HostTable, ::testing::Values(&headless_controls));

}  // namespace
