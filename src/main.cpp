// SPDX-License-Identifier: BSD-2-Clause
#include "driver.h"

#ifdef TOLVANE_PROTECT_RELRO
#include "relro.h"
#endif

// Passes the arguments to run and exits with its status, calling protect_relro first where
// TOLVANE_PROTECT_RELRO is defined.
int main(int argc, char **argv)
{
#ifdef TOLVANE_PROTECT_RELRO
    tolvane::protect_relro();
#endif
    return tolvane::run(argc, argv);
}
