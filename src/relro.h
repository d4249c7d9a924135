// SPDX-License-Identifier: BSD-2-Clause
#pragma once

namespace tolvane {

// Makes the program's own GNU_RELRO range read-only: the relocated pointers, the global
// offset table and the constructor lists, which nothing may change once the program has
// been relocated. A dynamic program's loader does this; a static-pie relocates itself,
// and musl's start file for it does not, so the static tool does it first thing.
void protect_relro();

} // namespace tolvane
