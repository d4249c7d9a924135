// SPDX-License-Identifier: BSD-2-Clause
// Runs values through the run-time rule, so that a test can hold it to configure's table:
// each line of the file named on the command line is "value HEX" or "libdir HEX", the
// rule and the value's bytes in hex; each answer line is "accepted", or "refused AT WHY"
// with the refused byte's offset and the reason the tool gives.
#include <stdio.h>
#include <string.h>

#include <string>

#include "value_rule.h"

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: tolvane_rule_probe FILE\n", stderr);
        return 2;
    }
    FILE *in = fopen(argv[1], "r");
    if (in == nullptr) {
        perror(argv[1]);
        return 2;
    }
    std::string line;
    int c;
    while ((c = fgetc(in)) != EOF) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        size_t blank = line.find(' ');
        std::string value;
        for (size_t i = blank + 1; blank != std::string::npos && i + 1 < line.size(); i += 2)
            value += static_cast<char>(hex_digit(line[i]) * 16 + hex_digit(line[i + 1]));
        tolvane::rule which = line.compare(0, blank, "libdir") == 0 ? tolvane::rule::libdir
                                                                    : tolvane::rule::value;
        tolvane::refusal r = tolvane::check_value(value.data(), value.size(), which);
        if (r.why == nullptr)
            puts("accepted");
        else
            printf("refused %zu %s\n", r.at, r.why);
        line.clear();
    }
    fclose(in);
    return fflush(stdout) == 0 ? 0 : 1;
}
