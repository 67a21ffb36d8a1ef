#pragma once
// Names of the cases of a parameterised table, as CTest, --gtest_filter and a failure show
// them: every table names its cases by what they are, through test::CaseNames, so a name reads
// "Suite/Test/EmptyFile" (never a case's bytes or an address) and is the same on every run.
//   INSTANTIATE_TEST_SUITE_P(Files, Loading, ::testing::ValuesIn(kCases), test::CaseNames{});
//   INSTANTIATE_TEST_SUITE_P(Kinds, Failing, ::testing::ValuesIn(kFails), test::CaseNames<&FailCase::kind>{});
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <type_traits>

namespace test {

// The text as a GoogleTest name: letters, digits and '_' as they are, anything else '_'.
inline std::string CaseName(std::string_view text) {
    std::string name(text);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

// The name generator of a table: each case named by its `name` field, or by the field given.
template <auto Field = nullptr>
struct CaseNames {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (std::is_null_pointer_v<decltype(Field)>) {
            return CaseName(info.param.name);
        } else {
            return CaseName(info.param.*Field);
        }
    }
};

}  // namespace test
