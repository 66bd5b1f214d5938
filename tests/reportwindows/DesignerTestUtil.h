#pragma once
// Helpers of the designer tests.

#include "reportwindows/DesignerModel.h"

namespace designer_test {

using namespace qurlex::report;

// The band or band object called `name` on any page; {-1, -1, -1} when there is none.
inline DesignerRef find(const ReportTemplate& r, const QString& name) {
    for (int p = 0; p < r.pages.size(); ++p)
        for (int b = 0; b < r.pages[p].bands.size(); ++b) {
            if (r.pages[p].bands[b].name == name) return {p, b, -1};
            for (int o = 0; o < r.pages[p].bands[b].objects.size(); ++o)
                if (r.pages[p].bands[b].objects[o].name == name) return {p, b, o};
        }
    return {-1, -1, -1};
}

}  // namespace designer_test
