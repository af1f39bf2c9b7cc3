# Writes the English catalogue (app/i18n/brelvia_en.ts, the one source of the English texts) as a
# C++ table, so the Windows program, which has no Qt, shows the same English as the Linux one.
# Run as: cmake -DTS=brelvia_en.ts -DOUT=catalogue_en.cpp -P catalogue.cmake
file(READ "${TS}" ts)
# A list splits at ';' (the XML entities' too) and trips over '[' and ']': those are kept as
# markers until written.
string(REPLACE ";" "@SEMICOLON@" ts "${ts}")
string(REPLACE "[" "@OPEN@" ts "${ts}")
string(REPLACE "]" "@CLOSE@" ts "${ts}")
string(REPLACE "</message>" ";" messages "${ts}")

function(as_cxx_literal text out)
    string(REPLACE "@SEMICOLON@" ";" text "${text}")
    string(REPLACE "@OPEN@" "[" text "${text}")
    string(REPLACE "@CLOSE@" "]" text "${text}")
    string(REPLACE "&lt;" "<" text "${text}")
    string(REPLACE "&gt;" ">" text "${text}")
    string(REPLACE "&quot;" "\"" text "${text}")
    string(REPLACE "&apos;" "'" text "${text}")
    string(REPLACE "&amp;" "&" text "${text}")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(rows "")
foreach(message IN LISTS messages)
    if(NOT message MATCHES "<source>([^<]*)</source>")
        continue()
    endif()
    set(source "${CMAKE_MATCH_1}")
    # A message without its English form is left out: the unit test names it.
    if(NOT message MATCHES "<translation[^>]*>([^<]+)</translation>")
        continue()
    endif()
    set(english "${CMAKE_MATCH_1}")
    as_cxx_literal("${source}" source)
    as_cxx_literal("${english}" english)
    string(APPEND rows "    {${source},\n     ${english}},\n")
endforeach()

set(text "// Written by cmake/catalogue.cmake from app/i18n/brelvia_en.ts; edit that file instead.
#include \"core/catalogue.h\"

namespace brelvia {

namespace {

constexpr TCatalogueEntry kEnglish[] = {
${rows}};

}  // namespace

std::span<const TCatalogueEntry> EnglishCatalogue() {
    return kEnglish;
}

}  // namespace brelvia
")
# Written only when it changed, so a build after an unrelated edit compiles nothing again.
file(WRITE "${OUT}.new" "${text}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
