// SPDX-License-Identifier: BSD-2-Clause
// Fuzzes the version comparison against a reference written here from the rules alone:
// versions split at ".", a component's value is its digits with leading zeros dropped,
// compared as arbitrarily long numbers, and a missing component counts as zero.
//
// The input holds up to three versions separated by NUL bytes, which no argument can
// contain. Besides agreeing with the reference, the comparison must be an order: every
// version equals itself, swapping the sides flips the sign, and it is transitive.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"
#include "version_check.h"

namespace {

std::vector<std::string> reference_components(std::string_view text)
{
    std::vector<std::string> components(1);
    for (char c : text) {
        if (c == '.')
            components.emplace_back();
        else if (c >= '0' && c <= '9' && !(c == '0' && components.back().empty()))
            components.back() += c;
    }
    return components;
}

int reference_compare(std::string_view a, std::string_view b)
{
    std::vector<std::string> ca = reference_components(a);
    std::vector<std::string> cb = reference_components(b);
    ca.resize(std::max(ca.size(), cb.size()));
    cb.resize(ca.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        if (ca[i].size() != cb[i].size())
            return ca[i].size() < cb[i].size() ? -1 : 1;
        if (int order = ca[i].compare(cb[i]))
            return order < 0 ? -1 : 1;
    }
    return 0;
}

int sign(int v) { return (v > 0) - (v < 0); }

[[noreturn]] void disagree(const char *what, const std::string &a, const std::string &b)
{
    // The input is left in the artifacts folder whatever this line manages to say.
    // NOLINTNEXTLINE(cert-err33-c)
    fprintf(stderr, "%s\n  a = \"%s\"\n  b = \"%s\"\n", what, a.c_str(), b.c_str());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    std::string v[3];
    for (int i = 0; i < 3; ++i) {
        size_t end = i < 2 ? input.find('\0') : std::string_view::npos;
        v[i] = std::string(input.substr(0, end));
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    const std::string installed = tolvane::version;

    if (tolvane::version_at_least(v[0].c_str()) != (reference_compare(installed, v[0]) >= 0))
        disagree("version_at_least disagrees with the reference", installed, v[0]);

    int ab = sign(tolvane::compare_versions(v[0].c_str(), v[1].c_str()));
    int bc = sign(tolvane::compare_versions(v[1].c_str(), v[2].c_str()));
    int ac = sign(tolvane::compare_versions(v[0].c_str(), v[2].c_str()));
    if (ab != reference_compare(v[0], v[1]))
        disagree("compare_versions disagrees with the reference", v[0], v[1]);
    if (tolvane::compare_versions(v[0].c_str(), v[0].c_str()) != 0)
        disagree("a version differs from itself", v[0], v[0]);
    if (sign(tolvane::compare_versions(v[1].c_str(), v[0].c_str())) != -ab)
        disagree("swapping the sides does not flip the order", v[0], v[1]);
    if ((ab <= 0 && bc <= 0 && ac > 0) || (ab >= 0 && bc >= 0 && ac < 0))
        disagree("the order is not transitive through the third version", v[0], v[2]);
    return 0;
}
