#pragma once
// A German locale for the process, whose decimal separator is a comma: the panel's Qt application
// sets the process locale from the environment, and a German panel PC's is this one. Made from the
// system's locale sources into a folder of the test's own when the system has none compiled.

#include <string>

namespace qmv::test {

// Switches LC_ALL to de_DE.UTF-8 and returns the locale it replaced; empty when no German locale
// can be had (the `locales` package's sources are missing).
std::string useGermanLocale();

}  // namespace qmv::test
