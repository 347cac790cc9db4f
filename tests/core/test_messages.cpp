// The texts both front ends show and the rule that picks their language: the language of a locale
// name and of an environment, the catalogue in both languages, the texts of the synthesis's checks
// and outcomes, and the notices of the layers below put into English piece by piece.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/synth_checks.h"

namespace {

// ---- the language of a locale name or language tag ----------------------------------------------

struct LocaleCase {
    // The name handed to LanguageOfLocale; the printer below quotes it, so an empty name still
    // shows in a failing case's label.
    const char* szLocale;
    // The language that this locale name must yield.
    Language expected;
};
// gtest calls this PrintTo to label a parameter; without it the struct would print as raw bytes.
void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.szLocale << '"'; }

class LanguageOfLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageOfLocaleTest, EnglishOnlyForTheEnglishLanguage)
{
    // A case is expected to give English only when the language part is exactly "en", so "enm",
    // "C", "POSIX" and the empty name all give Russian, the default.
    EXPECT_EQ(LanguageOfLocale(GetParam().szLocale), GetParam().expected);
}

// Both kinds of name are covered: POSIX locale names, where "_", "." or "@" end the language, and
// desktop tags, where "-" does.
INSTANTIATE_TEST_SUITE_P(
    Names, LanguageOfLocaleTest,
    ::testing::Values(
        // Locale names of the environment.
        LocaleCase{"en_US.UTF-8", Language::English}, LocaleCase{"en_GB", Language::English},
        LocaleCase{"en", Language::English}, LocaleCase{"en@quot", Language::English},
        LocaleCase{"en.UTF-8", Language::English}, LocaleCase{"ru_RU.UTF-8", Language::Russian},
        LocaleCase{"de_DE.UTF-8", Language::Russian}, LocaleCase{"C", Language::Russian},
        LocaleCase{"C.UTF-8", Language::Russian}, LocaleCase{"POSIX", Language::Russian},
        LocaleCase{"", Language::Russian},
        // Another language whose code begins with "en" (Middle English).
        LocaleCase{"enm", Language::Russian},
        // Language tags of the desktop (the first of Qt's uiLanguages).
        LocaleCase{"en-US", Language::English}, LocaleCase{"en-Latn-GB", Language::English},
        LocaleCase{"ru-RU", Language::Russian}, LocaleCase{"uk-UA", Language::Russian},
        LocaleCase{"de-DE", Language::Russian}));

// ---- the language of an environment -------------------------------------------------------------

struct EnvironmentCase {
    const char* szName;
    // Only the variables in this map count as set; any other name looks up as absent.
    std::map<std::string, std::string> variables;
    Language expected;
};
// Labels the case by szName, which the name generator at the end of the instantiation also makes
// the test's suffix.
void PrintTo(const EnvironmentCase& c, std::ostream* os) { *os << c.szName; }

class LanguageOfEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(LanguageOfEnvironmentTest, ReadsLanguageThenLcAllThenLcMessagesThenLang)
{
    const auto& variables = GetParam().variables;
    // The lookup stands in for getenv: null for an unset variable, otherwise a pointer into the
    // map's string, which stays valid while the parameter lives and so through the call below.
    const EnvironmentLookup lookup = [&](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
    };
    // The cases check this order: a LANGUAGE list, but only when the locale is set and is not C,
    // POSIX or C.UTF-8; then the first non-empty of LC_ALL, LC_MESSAGES and LANG; else Russian.
    EXPECT_EQ(LanguageOfEnvironment(lookup), GetParam().expected);
}

// Example: in "LanguageRussianOverAnEnglishLocale" LANG is en_US, so LANGUAGE applies, and its
// first entry "ru" wins over the English locale; in "LanguageIgnoredInTheCLocale" LC_ALL=C settles
// the locale first, so LANGUAGE "en" is ignored and the texts stay Russian.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageOfEnvironmentTest,
    ::testing::Values(
        EnvironmentCase{"Nothing", {}, Language::Russian},
        EnvironmentCase{"LangEnglish", {{"LANG", "en_US.UTF-8"}}, Language::English},
        EnvironmentCase{"LangRussian", {{"LANG", "ru_RU.UTF-8"}}, Language::Russian},
        EnvironmentCase{"LcMessagesBeforeLang", {{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
        EnvironmentCase{"LcAllBeforeLcMessages",
                        {{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "en_US.UTF-8"}},
                        Language::Russian},
        EnvironmentCase{"EmptyLcAllIsNotSet", {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
        EnvironmentCase{"LanguageBeforeTheLocale", {{"LANGUAGE", "en"}, {"LC_ALL", "ru_RU.UTF-8"}}, Language::English},
        EnvironmentCase{"LanguageRussianOverAnEnglishLocale", {{"LANGUAGE", "ru:en"}, {"LANG", "en_US.UTF-8"}},
                        Language::Russian},
        EnvironmentCase{"FirstEntryOfTheList", {{"LANGUAGE", "en:ru"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
        // A language without texts is passed over for the next entry, as gettext passes over one
        // without a catalogue; a list naming neither language leaves the texts Russian.
        EnvironmentCase{"UnknownEntryPassedOver", {{"LANGUAGE", "de:en"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
        EnvironmentCase{"UnknownEntriesBeforeRussian", {{"LANGUAGE", "fr_FR:de:ru:en"}, {"LANG", "en_US.UTF-8"}},
                        Language::Russian},
        EnvironmentCase{"NoKnownEntry", {{"LANGUAGE", "de:fr"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
        EnvironmentCase{"PrefixIsNotALanguage", {{"LANGUAGE", "eng:ru"}, {"LANG", "en_US.UTF-8"}}, Language::Russian},
        EnvironmentCase{"EmptyEntriesSkipped", {{"LANGUAGE", "::en_GB:ru"}, {"LANG", "ru_RU.UTF-8"}}, Language::English},
        EnvironmentCase{"EmptyLanguage", {{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
        // gettext ignores LANGUAGE in the C locale.
        EnvironmentCase{"LanguageIgnoredInTheCLocale", {{"LANGUAGE", "en"}, {"LC_ALL", "C"}}, Language::Russian},
        EnvironmentCase{"LanguageIgnoredInPosix", {{"LANGUAGE", "en"}, {"LANG", "POSIX"}}, Language::Russian},
        EnvironmentCase{"LanguageIgnoredInCUtf8", {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, Language::Russian},
        EnvironmentCase{"LanguageIgnoredWithoutALocale", {{"LANGUAGE", "en"}}, Language::Russian},
        EnvironmentCase{"CLocaleAfterAnEnglishLang", {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, Language::Russian}),
    [](const auto& info) { return std::string(info.param.szName); });

// The rule for LANGUAGE, over a list of tags: entries that are neither English nor Russian are
// passed over, so {"de-DE", "en-GB", "ru-RU"} gives English, "eng" yields to the "en" after it,
// and an empty list leaves Russian.
TEST(LanguageOfPreferences, FirstLanguageWithTextsDecides)
{
    struct Case {
        std::vector<std::string> preferred;
        Language expected;
    };
    const Case cases[] = {
        {{}, Language::Russian},
        {{"en-US"}, Language::English},
        {{"de-DE", "en-GB", "ru-RU"}, Language::English},
        {{"fr", "ru", "en"}, Language::Russian},
        {{"de-DE", "fr-FR"}, Language::Russian},
        {{"eng", "en"}, Language::English},
    };
    // PrintToString shows the whole list when a case fails, since the case has no name of its own.
    for (const Case& c : cases)
        EXPECT_EQ(LanguageOfPreferences(c.preferred), c.expected) << ::testing::PrintToString(c.preferred);
}

// ---- the catalogue --------------------------------------------------------------------------------

size_t Marks(const std::string& text)
{
    // Counts the "{}" marks that Text fills with arguments.
    size_t n = 0;
    // Searching again from at + 2 steps past the mark just found, so "{}{}" counts two and a lone
    // "{" or "}" counts none.
    for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2))
        ++n;
    return n;
}

// Walks every Msg from 0 up to Count, taking the enum as dense with Count last; each text must
// exist in both languages, differ between them and carry the same number of marks, so that one
// argument list suits both.
TEST(Catalogue, EveryTextHasBothLanguagesWithTheSameArguments)
{
    for (int i = 0; i < static_cast<int>(Msg::Count); ++i) {
        const Msg id = static_cast<Msg>(i);
        const std::string ru = Text(id, Language::Russian), en = Text(id, Language::English);
        EXPECT_FALSE(ru.empty()) << i;
        EXPECT_FALSE(en.empty()) << i;
        EXPECT_NE(ru, en) << i;
        EXPECT_EQ(Marks(ru), Marks(en)) << i << ": " << ru << " / " << en;
    }
}

TEST(Catalogue, ArgumentsGoInOrderAndTheProgramLanguageChoosesTheText)
{
    // Arguments fill the marks from left to right: the three here go into "{}, line {}: {}".
    EXPECT_EQ(Text(Msg::JobsLine, Language::English, {"a.csv", "3", "bad"}), "a.csv, line 3: bad");
    // With fewer arguments than marks, the mark left over stays as a literal "{}" instead of
    // failing.
    EXPECT_EQ(Text(Msg::JobsLine, Language::Russian, {"a.csv", "3"}), "a.csv, строка 3: {}") << "too few arguments";
    // The program language is global state, and the one-argument Text reads it; the tests that
    // change it set Russian again before they end.
    SetProgramLanguage(Language::English);
    EXPECT_EQ(ProgramLanguage(), Language::English);
    EXPECT_EQ(Text(Msg::RatesDiffer), Text(Msg::RatesDiffer, Language::English));
    SetProgramLanguage(Language::Russian);
    EXPECT_EQ(Text(Msg::RatesDiffer), Text(Msg::RatesDiffer, Language::Russian));
}

// ---- the synthesis's checks and outcomes ------------------------------------------------------------

struct OutcomeCase {
    const char* szName;
    // A plain function pointer is enough because none of the lambdas below capture anything.
    std::string (*text)();
    const char* szRussian; // the dialog's text, exactly
    // The English text, compared exactly as the Russian one is.
    const char* szEnglish;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.szName; }

class OutcomeTextTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeTextTest, EachOutcomeHasItsTextInBothLanguages)
{
    // Each case starts and ends in Russian, so the global language left behind matches what the
    // other tests assume.
    SetProgramLanguage(Language::Russian);
    EXPECT_EQ(GetParam().text(), GetParam().szRussian);
    SetProgramLanguage(Language::English);
    EXPECT_EQ(GetParam().text(), GetParam().szEnglish);
    SetProgramLanguage(Language::Russian);
}

// Passed and Written are the outcomes with nothing to tell, so both languages give the empty
// string for them.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTextTest,
    ::testing::Values(
        OutcomeCase{"SourcesMissing", [] { return SynthCheckText(SynthCheck::SourcesMissing); },
                    "Расчет невозможен!\n\nОба звуковые файла должны быть заданы.",
                    "Calculation impossible!\n\nBoth sound files must be given."},
        OutcomeCase{"NoMemory", [] { return SynthCheckText(SynthCheck::NoMemory); }, "Не хватило оперативной памяти!",
                    "Not enough memory!"},
        OutcomeCase{"RatesDiffer", [] { return SynthCheckText(SynthCheck::RatesDiffer); },
                    "Синтез отклонен из-за несовпадения частоты АЦП в исходных двух файлах",
                    "Synthesis rejected: the sampling rates of the two source files differ"},
        OutcomeCase{"CannotCreate", [] { return SynthStatusText(SynthStatus::CannotCreate); },
                    "Не удалось открыть новый синтезируемый звуковой файл.",
                    "Could not open the new synthesised sound file."},
        OutcomeCase{"CannotWrite", [] { return SynthStatusText(SynthStatus::CannotWrite); },
                    "Не удалось записать синтезируемый звуковой файл.", "Could not write the synthesised sound file."},
        OutcomeCase{"Passed", [] { return SynthCheckText(SynthCheck::Passed); }, "", ""},
        OutcomeCase{"Written", [] { return SynthStatusText(SynthStatus::Written); }, "", ""}),
    [](const auto& info) { return std::string(info.param.szName); });

// ---- the lower layers' notices ----------------------------------------------------------------------

struct NoticeCase {
    const char* szName;
    // The notice as the lower layers write it, in Russian.
    const char* szText;
    const char* szEnglish;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.szName; }

class NoticeTextTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeTextTest, EnglishTranslatesEveryKnownPieceAndNothingElse)
{
    // English replaces each known piece found in the text and keeps everything around it, such as
    // paths, "PositWindow() = 1" and newlines; in "LongestPieceFirst" the whole sentence is
    // matched before its shorter start, which "ShorterPieceAlone" shows translated on its own.
    EXPECT_EQ(NoticeText(GetParam().szText, Language::English), GetParam().szEnglish);
    // In Russian the text comes back unchanged, so the Russian front end shows the notices as they
    // were written.
    EXPECT_EQ(NoticeText(GetParam().szText, Language::Russian), GetParam().szText);
}

// Texts with no known piece, such as a new Russian sentence, a system error already in English or
// the empty string, come back unchanged in English too.
INSTANTIATE_TEST_SUITE_P(
    Texts, NoticeTextTest,
    ::testing::Values(
        NoticeCase{"Whole", "Файл не открывается.", "The file cannot be opened."},
        NoticeCase{"FramedWithAPath", "Сообщение о звуковом файле - /tmp/a b.wav:\nФайл не открывается.",
                   "Message about the sound file - /tmp/a b.wav:\nThe file cannot be opened."},
        NoticeCase{"LongestPieceFirst", "Неизвестная ошибка воспроизведения звукового файла.",
                   "Unknown error while playing the sound file."},
        NoticeCase{"ShorterPieceAlone", "Сообщение о звуковом файле - x:\nНеизвестная ошибка",
                   "Message about the sound file - x:\nUnknown error"},
        NoticeCase{"NumbersAroundAPiece",
                   "PositWindow() = 1\n\nПлохая ошибка.\nНе удалось провильно позиционироваться на сигнале.",
                   "PositWindow() = 1\n\nBad error.\nCould not position correctly in the signal."},
        NoticeCase{"TwoPiecesOfOneFile",
                   "Сообщение о звуковом файле - f:\nОшибка чтения звукового файла.\nНе читается чанк формата.",
                   "Message about the sound file - f:\nError reading the sound file.\nThe format chunk cannot be read."},
        NoticeCase{"MemoryOfAViewer", "Не хватило оперативной памяти для создания pDrawPoints в WaveSpectrum !",
                   "Not enough memory to create pDrawPoints in WaveSpectrum!"},
        NoticeCase{"UnknownTextUnchanged", "Что-то новое.", "Что-то новое."},
        NoticeCase{"DeviceTextOfTheSystem", "No such file or directory", "No such file or directory"},
        NoticeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.szName); });

} // namespace
