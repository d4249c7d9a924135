// SPDX-License-Identifier: BSD-2-Clause
#include "relro.h"

#include <elf.h>
#include <link.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

// The program's own ELF header, which the linker places at the start of the first
// loaded segment and names (GNU ld, gold and lld alike): a reserved name, but the
// linker's, not one this code chose.
extern "C" const ElfW(Ehdr)
    __ehdr_start; // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace tolvane {

void protect_relro()
{
    const auto *start = reinterpret_cast<const unsigned char *>(&__ehdr_start);
    const auto *ph = reinterpret_cast<const ElfW(Phdr) *>(start + __ehdr_start.e_phoff);
    uintptr_t base = 0;
    const ElfW(Phdr) *relro = nullptr;
    for (unsigned i = 0; i < __ehdr_start.e_phnum; ++i) {
        // The header lies at the address of the segment that maps the file's start.
        if (ph[i].p_type == PT_LOAD && ph[i].p_offset == 0)
            base = reinterpret_cast<uintptr_t>(start) - ph[i].p_vaddr;
        else if (ph[i].p_type == PT_GNU_RELRO)
            relro = &ph[i];
    }
    if (relro == nullptr)
        return;
    // Whole pages only, as a loader does: the linker ends the range on a page boundary,
    // and the page it starts in holds nothing that is written after relocation.
    auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t from = (base + relro->p_vaddr) & ~(page - 1);
    uintptr_t to = (base + relro->p_vaddr + relro->p_memsz) & ~(page - 1);
    // A failure leaves the pages as musl left them, which the tool can still run with.
    // The page addresses are numbers by nature; mprotect takes them as a pointer.
    if (to > from)
        mprotect(reinterpret_cast<void *>(from), // NOLINT(performance-no-int-to-ptr)
                 to - from, PROT_READ);
}

} // namespace tolvane
