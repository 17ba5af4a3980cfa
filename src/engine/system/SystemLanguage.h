// The device's language, read from the locale variables.
//
//     switch (eng::GetSystemLanguage()) { case eng::SystemLanguage::German: ... }
//
// Order: the first entry of LANGUAGE (unless the locale is "C"/"POSIX"), then LC_ALL,
// LC_MESSAGES, LANG. Chinese is told apart as a phone does: zh_CN, zh_SG, zh_MY and the
// Hans script give ChineseSimplified; zh_TW, zh_HK, zh_MO and the Hant script give
// ChineseTraditional (a script beats a region); plain "zh" gives Chinese. An unset or
// "C" locale gives Unknown. Accepts "ll_CC.charset@mod", "ll-CC" and "ll_Script_CC".
#pragma once

#include <string>

namespace eng {

enum class SystemLanguage {
    Unknown,
    Arabic,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
};

SystemLanguage GetSystemLanguage();
// One locale value ("de_DE.UTF-8", "zh-Hant-TW").
SystemLanguage SystemLanguageFromLocale(const std::string& locale);
// The enum's own name ("ChineseSimplified"), for logs.
const char* SystemLanguageName(SystemLanguage language);

// Tests and a --language switch may pin it; Unknown asks the environment again.
void SetSystemLanguageOverride(SystemLanguage language);

}  // namespace eng
