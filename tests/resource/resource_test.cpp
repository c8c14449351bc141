// Finding an embedded resource by name: as on Windows, without regard to
// case, and nothing for a name that is only like one.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/resource.h"

namespace {

struct NameCase {
    const char* name;
    bool found;  // the same bytes as GIRLHEAD's
};

TEST(ResourceFind, NamesMatchWithoutCaseAndOnlyWhole) {
    uint32_t head_size = 0;
    const void* head = resource_find("GIRLHEAD", &head_size);
    ASSERT_NE(head, nullptr);
    ASSERT_GT(head_size, 0u);
    const NameCase cases[] = {
        {"GIRLHEAD", true},   {"girlhead", true},   {"GirlHead", true}, {"GIRLHEA", false},
        {"GIRLHEADS", false}, {"GIRLHEAD ", false}, {"", false},        {"NO_SUCH_RESOURCE", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t size = 12345;
        const void* found = resource_find(c.name, &size);
        EXPECT_EQ(found, c.found ? head : nullptr);
        EXPECT_EQ(size, c.found ? head_size : 0u);
    }
    EXPECT_EQ(resource_find(nullptr, nullptr), nullptr);
}

}  // namespace
