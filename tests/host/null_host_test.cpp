// The host table (host_cases.txt) over the null host (platform/null): the
// proof that a host of the shared emulation needs no more than host.h.
#include "platform/null/null.h"
#include "tests/host/host_driver.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Null, HostTable, ::testing::Values(&null_controls));

}  // namespace
