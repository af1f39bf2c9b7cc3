// The English catalogue as the program holds it: every text the program shows, in its Russian
// form, with its English one. Written at build time from app/i18n/brelvia_en.ts, the one place
// the English texts are kept, so both front-ends show the same.
#pragma once

#include <span>

namespace brelvia {

struct TCatalogueEntry {
    const char* russian;  // as core/messages.h has it; %1, %2, ... stand for what is put in
    const char* english;
};

std::span<const TCatalogueEntry> EnglishCatalogue();

}  // namespace brelvia
