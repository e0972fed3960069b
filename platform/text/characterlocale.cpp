/*
 * Tries the environment's locale for LC_CTYPE first, then the built-in C.UTF-8, accepting a
 * setting only when its codeset reads UTF-8.
 */
#include "platform/text/characterlocale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace Platform {

namespace {

bool CharacterLocaleIsUtf8() {
    return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

bool UseUtf8CharacterLocale() {
    if (std::setlocale(LC_CTYPE, "") && CharacterLocaleIsUtf8()) return true;
    return std::setlocale(LC_CTYPE, "C.UTF-8") && CharacterLocaleIsUtf8();
}

}  // namespace Platform
