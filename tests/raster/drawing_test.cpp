// The drawing table (drawing_cases.h) over the software raster; the same
// table runs over the Windows services in tests/win32/backend_check.cpp.
#include <gtest/gtest.h>

#include "tests/raster/drawing_cases.h"

TEST(DrawingTable, EveryCaseOverTheRaster) {
    for (const drawing::Case& c : drawing::CASES) {
        SCOPED_TRACE(c.name);
        std::string detail;
        EXPECT_TRUE(c.run(&detail)) << detail;
    }
}
