// The texts of trevask-cli in the program's two languages. The language follows the program's
// rule: English when the user's locale (LC_ALL, else LC_MESSAGES, else LANG) is an English one,
// Russian otherwise, also for the C and POSIX locales and when none is set.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum class Language { Russian, English };

// The language of this process's environment (read once).
Language CliLanguage();
// The rule itself, for a locale name such as "en_GB.UTF-8", "ru_RU.UTF-8", "C" or "".
Language LanguageOfLocale(std::string_view locale);
// Overrides the language of this process (tests).
void SetCliLanguage(Language language);

enum class Msg {
    // the program's own texts, shared with the dialog
    RatesDiffer,
    CannotCreate,
    CannotWrite,
    // trevask-cli's own
    UsageError,
    BadSize,
    BadAmplSource,
    BadPhaseSource,
    BadFactor,
    BadFileAtPos,
    BadFormat,
    PositionBeyondEnd,
    OutputExists,
    CannotWriteFile,
    CannotReadFile,
    InputChanged,
    InputSizeChanged,
    OutputDiffers,
    ReplayMatches,
    RecipeUnreadable,
    RecipeField,
    OtherVersion,
    JobsUnreadable,
    JobsLine,
    JobsNoJobs,
    JobsUnknownColumn,
    JobsMissingColumn,
    JobsMissingValue,
    JobsBadValue,
    JobsBadKind,
    JobsColumnCount,
    JobsDuplicateOutput,
    JobsOutputIsRecipe,
    JobFailed,
    JobDone,
    WorkerEnded,
    CannotStartWorkers,
    CannotCreateFolder,
    BatchSummary,
    InfoRate,
    InfoChannels,
    InfoBits,
    InfoEncoding,
    InfoFrames,
    InfoDuration,
    InfoData,
    // help
    HelpProgram,
    HelpInfo,
    HelpSpectrum,
    HelpSynth,
    HelpReplay,
    HelpBatch,
    HelpFiles,
    HelpJson,
    HelpFile,
    HelpPos,
    HelpN,
    HelpFormat,
    HelpOut,
    HelpForce,
    HelpFileAtPos1,
    HelpFileAtPos2,
    HelpAmpl,
    HelpPhase,
    HelpK,
    HelpInvert,
    HelpSynthOut,
    HelpRecipe,
    HelpRecipeIn,
    HelpReplayOut,
    HelpJobs,
    HelpThreads,
    HelpOutDir,
    HelpVersion,
    HelpFooter,
};

// The text of id in the current language, with "{}" replaced by args in order.
std::string Text(Msg id, std::initializer_list<std::string_view> args = {});

// A text of the program's sound-file reader (Russian, as the program shows it), in the current
// language: unchanged in Russian, its known phrases translated in English.
std::string ReaderText(const std::string& russian);
