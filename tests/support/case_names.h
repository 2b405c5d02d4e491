#pragma once
// Readable names for parameterized cases: only letters, digits and underscores, so that
// the name is a valid test name and `ctest -R` can pick it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Names each case by its own `name` member: INSTANTIATE_TEST_SUITE_P(..., CaseByName()).
struct CaseByName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// A number as part of a case name, precise enough to tell two cases apart:
// -0.4 gives "minus_0_4", 1.5e-300 gives "1_5e_minus_300".
inline std::string CaseNumber(double value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.9g", value);
    std::string name;
    for (const char* c = digits; *c; ++c) {
        if (*c == '-')
            name += "minus_";
        else if (*c == '.')
            name += '_';
        else if (*c == 'e')
            name += c[1] == '-' ? "e_" : "e";
        else if (*c != '+')
            name += *c;
    }
    return name;
}
