// The texts that the program's front ends show, in its two languages, and the rule that picks the
// language. The Russian texts are the program's own; each has exactly one English translation, here.
// The dialog takes from here every text it shares with trevask-cli (the synthesis's checks, the
// notices of the layers below it) and keeps Qt's translations only for the texts of its own
// windows.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

enum class Language { Russian, English };

// The rule for one locale name or language tag: English when it names the English language ("en",
// "en_GB.UTF-8", "en-US", "en@quot"), Russian for every other, also "C", "POSIX" and "".
Language LanguageOfLocale(std::string_view locale);

// The language of a list of preferred languages, most preferred first (the desktop's user-interface
// languages): the first entry naming Russian or English, Russian when none does.
Language LanguageOfPreferences(const std::vector<std::string>& preferred);

// The value of an environment variable, null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The language of an environment, read in gettext's order: the first entry of the colon-separated
// list in LANGUAGE that names Russian or English (others, such as "de", are passed over; Russian when
// none does), unless the locale is C or POSIX (then LANGUAGE is ignored); else the locale itself. The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and
// not empty (C when none is).
Language LanguageOfEnvironment(const EnvironmentLookup& lookup);

// The language the program speaks: the one set last by SetProgramLanguage, else that of this
// process's environment (read once).
Language ProgramLanguage();
void SetProgramLanguage(Language language);

enum class Msg {
    // the synthesis's checks and outcomes, shared by the dialog and trevask-cli
    SourcesMissing,
    NoMemory,
    RatesDiffer,
    CannotCreate,
    CannotWrite,
    ResultNotWritten, // the dialog's result viewer after a synthesis that wrote no file
    // trevask-cli's own
    UsageError,
    BadSize,
    BadAmplSource,
    BadPhaseSource,
    BadFactor,
    BadFileAtPos,
    BadFormat,
    BadValue,
    MissingValue,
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
    JobsBadKind,
    JobsColumnCount,
    JobsDuplicateOutput,
    JobsOutputIsRecipe,
    OutputIsInput,
    OutputTwice,
    JsonTooDeep,
    PhaseFactorTooLarge,
    JsonNumberTooLarge,
    JsonMalformed,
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
    HelpAbsolutePhase,
    HelpPos1,
    HelpPos2,
    PositionTwice,
    RecipeOfStandardOutput,
    CannotWriteStandardOutput,
    StandardInputName,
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
    // the short-time synthesis
    HelpStft,
    HelpStftFiles,
    HelpStftMode,
    HelpStftWindow,
    HelpStftLength,
    HelpStftHop,
    HelpStftPad,
    HelpStftSeed,
    HelpStftSnr,
    HelpStftScale,
    HelpStftOut,
    StftBadMode,
    StftBadWindow,
    StftBadLengthText,
    StftBadLength,
    StftBadHop,
    StftBadPadding,
    StftBadSnr,
    StftBadScale,
    StftNoOverlap,
    StftEmptySound,
    StftShorterThanWindow,
    StftTwoSounds,
    StftOneSound,
    StftCancelled,
    StftClipped,
    StftProgress,
    // the spectrogram
    HelpSpectrogram,
    HelpSpectrogramFile,
    HelpSpectrogramLength,
    HelpSpectrogramOut,
    HelpSpectrogramFloor,
    HelpSpectrogramSpan,
    HelpSpectrogramLog,
    HelpSpectrogramWidth,
    HelpSpectrogramHeight,
    SpectrogramBadFormat,
    SpectrogramBadRange,
    SpectrogramBadSize,
    SpectrogramCancelled,
    SpectrogramProgress,
    PlotTime,
    PlotFrequency,
    PlotLevel,
    // intelligibility: score, sweep and the listening-test kit
    HelpScore,
    HelpScoreReference,
    HelpScoreTest,
    HelpScoreMeasure,
    ScoreBadMeasure,
    ScoreRatesDiffer,
    ScoreLengthsDiffer,
    ScoreBadRate,
    ScoreNonFinite,
    ScoreTooShort,
    ScoreSilentReference,
    HelpSweep,
    HelpSweepSpeech,
    HelpSweepOut,
    HelpSweepLengths,
    HelpSweepModes,
    HelpSweepThreads,
    HelpSweepKit,
    HelpSweepKitSeed,
    SweepNothing,
    SweepNoScore,
    SweepProgress,
    SweepPlotX,
    SweepPlotTitle,
    KitTitle,
    KitIntro,
    KitListener,
    KitStimulusOf,
    KitRating,
    KitTranscription,
    KitPrevious,
    KitNext,
    KitSave,
    KitAnswered,
    KitSaved,
    // arrays given to the Python module, and the measures' outcomes
    ArrayBadType,
    ArrayBadShape,
    ArrayNotFinite,
    SamplesBadType,
    BadSampleRate,
    IntelligibilityLengths,
    IntelligibilityRate,
    IntelligibilityTooShort,
    IntelligibilitySilent,
    ArgumentBadType,
    ThreadsOutOfRange,
    ResultNotFinite,
    ResultLostToZero,
    // trevask-cli's refusals of files that are not what they claim
    RecipeSizeDisagrees,
    RecipeRateDisagrees,
    ReplayOutputMissing,
    ReplayOutputDiffers,
    CsvQuoteNotClosed,
    CsvTextAfterQuote,
    JobsDuplicateColumn,
    JsonDuplicateKey,
    OutputLeavesOutDir,
    InfoCutShortFrames,
    InfoCutShortBytes,
    NotADecimalNumber,
    NumberOutOfRange,
    UnknownCommand,
    CommandRequired,
    OptionRequired,
    ArgumentNotExpected,
    FaultIsFolder,
    FaultNotRegular,
    FaultEmpty,
    FaultNotWave,
    FaultFolderMissing,
    FaultNotAFolder,
    // the system's reasons (errno), in the program's language
    SysNoEntry,
    SysPermission,
    SysNoSpace,
    SysTooLarge,
    SysReadOnly,
    SysQuota,
    SysInputOutput,
    SysNotAFolder,
    SysLoop,
    SysNameTooLong,
    // the command line's help frame and parser refusals
    LabelUsage,
    LabelOptionsBadge,
    LabelCommandBadge,
    LabelArguments,
    LabelOptions,
    LabelCommands,
    LabelRequired,
    LabelNeeds,
    LabelExcludes,
    LabelText,
    LabelWholeNumber,
    LabelNumber,
    HelpHelp,
    OptionNeedsValue,
    OptionBadValue,
    FlagTakesNoValue,
    OptionGivenTwice,
    OptionNeedsOption,
    OptionExcludesOption,
    CommandLineUnreadable,
    RatesOfFiles,
    // pieces of texts
    ListOr, // joins the last item of a list: " или ", " or "

    Count // the number of texts (not a text)
};

// The text of id in language, with each "{}" replaced by the next of args (a "{}" left over when
// args run out stays as it is).
std::string Text(Msg id, Language language, std::initializer_list<std::string_view> args = {});
// The same in ProgramLanguage().
std::string Text(Msg id, std::initializer_list<std::string_view> args = {});

// A text that the layers below the front ends show through UserNotice() (the sound-file reader,
// playback, the spectrum arrays; always Russian, with paths and numbers joined in) in language:
// unchanged in Russian; in English every known piece is translated, at each place the longest one
// that starts there, and what a translation put in is not looked at again. Everything else (paths,
// numbers, the system's own texts) stays as it is.
std::string NoticeText(std::string_view text, Language language);
// The same in ProgramLanguage().
std::string NoticeText(std::string_view text);
