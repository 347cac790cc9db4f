/*
 * Holds every text the program shows, in Russian and English, and decides which of the two is
 * used. Text finds a message's pattern by the Msg's numeric value as an index into kTexts, checks
 * that the entry found carries that same Msg, and puts its arguments into the "{}" slots in order.
 * The language is either set once by SetProgramLanguage or read from the environment on the first
 * call of ProgramLanguage and kept. NoticeText translates the Russian notices of the lower layers
 * by replacing known Russian pieces, longest first, with their English ones. Wherever nothing
 * names English, the texts are Russian.
 */
#include "core/messages.h"

#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// One entry of kTexts: the message it belongs to and its pattern in each language.
struct Pair {
    // Must be the Msg whose numeric value is this entry's index; Text compares it on every lookup
    // and gives an empty string when it differs.
    Msg id;
    // The Russian pattern in UTF-8; Text also uses it for any language value other than English.
    const char* ru;
    // The English pattern; its "{}" slots must take the same arguments in the same order as the
    // Russian ones, because Text fills the slots by position in either language.
    const char* en;
};

// Every text in both languages, in the order of Msg; "{}" marks an argument.
const Pair kTexts[] = {
    {Msg::SourcesMissing, "Расчет невозможен!\n\nОба звуковые файла должны быть заданы.",
     "Calculation impossible!\n\nBoth sound files must be given."},
    {Msg::NoMemory, "Не хватило оперативной памяти!", "Not enough memory!"},
    {Msg::RatesDiffer, "Синтез отклонен из-за несовпадения частоты АЦП в исходных двух файлах",
     "Synthesis rejected: the sampling rates of the two source files differ"},
    {Msg::CannotCreate, "Не удалось открыть новый синтезируемый звуковой файл.",
     "Could not open the new synthesised sound file."},
    {Msg::CannotWrite, "Не удалось записать синтезируемый звуковой файл.",
     "Could not write the synthesised sound file."},
    {Msg::ResultNotWritten, "Новый файл не записан", "No new file was written"},

    {Msg::UsageError, "ошибка в командной строке: {}\nПодсказка: trevask-cli --help",
     "command line error: {}\nSee: trevask-cli --help"},
    {Msg::BadSize, "N должно быть одним из {}, а не {}.", "N must be one of {}, not {}."},
    {Msg::BadAmplSource, "Источник амплитуды должен быть 1, 2 или flat, а не «{}».",
     "The amplitude source must be 1, 2 or flat, not \"{}\"."},
    {Msg::BadPhaseSource, "Источник фазы должен быть 1, 2 или zero, а не «{}».",
     "The phase source must be 1, 2 or zero, not \"{}\"."},
    {Msg::BadFactor, "Коэффициент k должен быть конечным числом, а не «{}».",
     "The factor k must be a finite number, not \"{}\"."},
    {Msg::BadFileAtPos, "Позиция в «{}» слишком велика.", "The position in \"{}\" is too large."},
    {Msg::BadFormat, "Формат должен быть csv, json, npy или npz, а не «{}».",
     "The format must be csv, json, npy or npz, not \"{}\"."},
    {Msg::BadValue, "неверное значение «{}» для «{}»", "bad value \"{}\" for \"{}\""},
    {Msg::MissingValue, "не задано «{}»", "\"{}\" is not given"},
    {Msg::PositionBeyondEnd, "Позиция {} лежит за концом файла {} ({} кадров).",
     "Position {} lies beyond the end of {} ({} frames)."},
    {Msg::OutputExists, "Файл {} уже существует; чтобы заменить его, добавьте --force.",
     "{} already exists; add --force to replace it."},
    {Msg::CannotWriteFile, "Не удалось записать файл {}.", "Could not write {}."},
    {Msg::CannotReadFile, "Не удалось прочитать файл {}.", "Could not read {}."},
    {Msg::InputChanged, "Файл {} изменился после записи рецепта: SHA-256 {}, а в рецепте {}.",
     "{} has changed since the recipe was written: SHA-256 {}, the recipe says {}."},
    {Msg::InputSizeChanged, "Файл {} изменился после записи рецепта: {} байт, а в рецепте {}.",
     "{} has changed since the recipe was written: {} bytes, the recipe says {}."},
    {Msg::OutputDiffers,
     "Пересчитанный файл отличается от описанного в рецепте: SHA-256 {}, а в рецепте {}.",
     "The recomputed file differs from the one the recipe describes: SHA-256 {}, the recipe says {}."},
    {Msg::ReplayMatches, "Пересчитанный файл совпадает с описанным в рецепте.",
     "The recomputed file matches the one the recipe describes."},
    {Msg::RecipeUnreadable, "Рецепт {} не читается: {}", "Cannot read the recipe {}: {}"},
    {Msg::RecipeField, "в рецепте нет поля {} или оно неверно",
     "the field {} is missing or malformed"},
    {Msg::OtherVersion, "Рецепт записан версией {}, пересчитывает версия {}.",
     "The recipe was written by version {}; this is version {}."},
    {Msg::JobsUnreadable, "Файл заданий {} не читается.", "Cannot read the jobs file {}."},
    {Msg::JobsLine, "{}, строка {}: {}", "{}, line {}: {}"},
    {Msg::JobsNoJobs, "в файле нет заданий", "the file holds no jobs"},
    {Msg::JobsUnknownColumn, "неизвестный столбец «{}»", "unknown column \"{}\""},
    {Msg::JobsMissingColumn, "нет столбца «{}»", "no column \"{}\""},
    {Msg::JobsBadKind, "неизвестный вид задания «{}» (synth, spectrum или stft)",
     "unknown kind of job \"{}\" (synth, spectrum or stft)"},
    {Msg::JobsColumnCount, "{} полей, а в заголовке {}", "{} fields, the header has {}"},
    {Msg::JobsDuplicateOutput, "задание в строке {} уже пишет файл {}",
     "the job on line {} already writes {}"},
    {Msg::JobsOutputIsRecipe, "имя синтезируемого файла не может оканчиваться на .json: {}",
     "the name of a synthesised file cannot end in .json: {}"},
    {Msg::OutputIsInput, "Файл {} — это входной файл {}: запись уничтожила бы его; выберите другое имя.",
     "{} is the input file {}: writing it would destroy the input; choose another name."},
    {Msg::OutputTwice, "{} и {} — один и тот же файл: каждый результат должен получить своё имя.",
     "{} and {} are one file: every result needs a name of its own."},
    {Msg::JsonTooDeep, "вложенность массивов и объектов глубже {} уровней",
     "arrays and objects nested deeper than {} levels"},
    {Msg::PhaseFactorTooLarge,
     "Коэффициент k = {} слишком велик для N = {}: |k| должен быть меньше {} (2·π·|k|·(N/2 − 1) < 2^24), "
     "иначе фаза не хранится с точностью до радиана.",
     "The factor k = {} is too large for N = {}: |k| must be below {} (2*pi*|k|*(N/2 - 1) < 2^24); "
     "beyond that the phase cannot be held to within a radian."},
    {Msg::JsonNumberTooLarge, "число {} слишком велико", "the number {} is too large"},
    {Msg::JsonMalformed, "это не JSON (ошибка синтаксиса)", "this is not valid JSON (a syntax error)"},
    {Msg::JobFailed, "задание {} (строка {}) не выполнено: {}", "job {} (line {}) failed: {}"},
    {Msg::JobDone, "задание {} (строка {}) выполнено: {}", "job {} (line {}) done: {}"},
    {Msg::WorkerEnded, "исполнитель завершился до конца задания",
     "the worker ended before the job was done"},
    {Msg::CannotStartWorkers, "Не удалось запустить исполнителей заданий.",
     "Could not start the workers."},
    {Msg::CannotCreateFolder, "Не удалось создать папку {}.", "Could not create the folder {}."},
    {Msg::BatchSummary, "Заданий: {}, выполнено: {}, с ошибкой: {}.", "Jobs: {}, done: {}, failed: {}."},
    {Msg::InfoRate, "частота дискретизации: {} Гц", "sample rate: {} Hz"},
    {Msg::InfoChannels, "каналов: {}", "channels: {}"},
    {Msg::InfoBits, "бит на отсчёт: {}", "bits per sample: {}"},
    {Msg::InfoEncoding, "кодировка: {}", "encoding: {}"},
    {Msg::InfoFrames, "кадров: {}", "frames: {}"},
    {Msg::InfoDuration, "длительность: {} с", "duration: {} s"},
    {Msg::InfoData, "данные: смещение {}, размер {} байт", "data: offset {}, size {} bytes"},

    {Msg::HelpProgram,
     "Анализ и синтез Trevask из командной строки: те же окна, спектры и синтезированные файлы, "
     "что и в программе trevask, бит в бит.",
     "Trevask's analysis and synthesis from the command line: the same windows, spectra and "
     "synthesised files as the trevask program, bit for bit."},
    {Msg::HelpInfo, "формат, длина и данные каждого звукового файла (или причина отказа)",
     "format, length and data of each sound file (or why it is refused)"},
    {Msg::HelpSpectrum, "спектр окна из N отсчётов (N — степень четырёх, 64…65536), как его показывает окно "
     "спектра: бины 0 … N/2 − 1; фаза развёрнута и отсчитана от бина 0 (arg X[k] − arg X[0]; при отрицательной "
     "сумме окна она на π отличается от angle в numpy; с --absolute-phase — от arg X[0])",
     "the spectrum of a window of N samples (N a power of four, 64...65536), as the spectrum viewer shows it: "
     "bins 0 ... N/2 - 1; the phase unwrapped and measured from bin 0 (arg X[k] - arg X[0]; for a window with a "
     "negative sum it reads pi away from numpy's angle; with --absolute-phase, from arg X[0])"},
    {Msg::HelpSynth, "синтез: амплитудный спектр одного файла, фазовый спектр другого",
     "synthesis: the amplitude spectrum of one file, the phase spectrum of another"},
    {Msg::HelpReplay, "проверить входные файлы рецепта и пересчитать синтез бит в бит",
     "check a recipe's input files and make its synthesis again, bit for bit"},
    {Msg::HelpBatch, "много заданий synth, spectrum и stft из файла CSV или JSON, параллельно",
     "many synth, spectrum and stft jobs from a CSV or JSON file, in parallel"},
    {Msg::HelpFiles, "звуковые файлы WAV", "WAV sound files"},
    {Msg::HelpJson, "вывод в JSON", "write JSON"},
    {Msg::HelpFile, "звуковой файл WAV; FILE@POS: окно с кадра POS", "WAV sound file; FILE@POS: the window from frame POS"},
    {Msg::HelpPos, "первый кадр окна (по умолчанию 0), вместо FILE@POS",
     "first frame of the window (default 0), instead of FILE@POS"},
    {Msg::HelpN, "длина окна: {}", "window length: {}"},
    {Msg::HelpFormat, "csv, json, npy или npz (по умолчанию по расширению OUT в любом регистре, иначе csv); npy: "
     "массив float64 (N/2, 3) со столбцами частота, амплитуда, фаза; npz: frequency, amplitude, phase",
     "csv, json, npy or npz (default: from the extension of OUT in any case, else csv); npy: a float64 array "
     "(N/2, 3) with the columns frequency, amplitude, phase; npz: frequency, amplitude, phase"},
    {Msg::HelpOut, "файл результата (- или без -o: стандартный вывод)",
     "output file (- or no -o: standard output)"},
    {Msg::HelpAbsolutePhase, "отсчитывать фазу от arg X[0], как numpy.unwrap(numpy.angle(X))",
     "measure the phase from arg X[0], as numpy.unwrap(numpy.angle(X)) does"},
    {Msg::HelpPos1, "первый кадр окна первого файла, вместо FILE1@POS1", "first frame of the first file's window, instead of FILE1@POS1"},
    {Msg::HelpPos2, "первый кадр окна второго файла, вместо FILE2@POS2", "first frame of the second file's window, instead of FILE2@POS2"},
    {Msg::PositionTwice, "Позиция файла «{}» задана дважды: после @ и ключом {}; оставьте одну.",
     "The position of \"{}\" is given twice: after @ and by {}; keep one."},
    {Msg::RecipeOfStandardOutput,
     "Рецепт не записывается для звука в стандартный вывод (-o -): у результата нет файла; запишите звук в файл.",
     "No recipe is written for a sound sent to standard output (-o -): the result has no file; write the sound to a file."},
    {Msg::CannotWriteStandardOutput, "Не удалось записать результат в стандартный вывод.",
     "Could not write the result to standard output."},
    {Msg::StandardInputName, "стандартный ввод", "standard input"},
    {Msg::HelpForce, "заменить существующий файл результата", "replace an existing output file"},
    {Msg::HelpFileAtPos1, "первый файл, FILE1@POS1: окно с кадра POS1 (по умолчанию 0)",
     "first file, FILE1@POS1: the window from frame POS1 (default 0)"},
    {Msg::HelpFileAtPos2, "второй файл, FILE2@POS2", "second file, FILE2@POS2"},
    {Msg::HelpAmpl, "амплитудный спектр: 1, 2 (файл) или flat (ровный)",
     "amplitude spectrum: 1, 2 (a file) or flat"},
    {Msg::HelpPhase, "фазовый спектр: 1, 2 (файл) или zero (нулевой)",
     "phase spectrum: 1, 2 (a file) or zero"},
    {Msg::HelpK,
     "коэффициент k линейного члена фазы 2·π·F·k (по умолчанию 0); целое k даёт результат k = 0 лишь с "
     "ошибкой одинарной точности, растущей с k·N (около 2.7e-8·k·N от RMS); 2·π·|k|·(N/2 − 1) должно быть "
     "меньше 2^24",
     "factor k of the linear phase term 2*pi*F*k (default 0); a whole-number k gives the result of k = 0 only "
     "to within the single-precision error, which grows with k*N (about 2.7e-8*k*N of the RMS); "
     "2*pi*|k|*(N/2 - 1) must be below 2^24"},
    {Msg::HelpInvert, "изменить знак фазового спектра", "change the sign of the phase spectrum"},
    {Msg::HelpSynthOut, "синтезируемый файл WAV (моно, 16 бит, N отсчётов); FLAC, если имя оканчивается на .flac; "
     "-: WAV в стандартный вывод (строка SHA-256 тогда в стандартный поток ошибок)",
     "the synthesised WAV file (mono, 16-bit, N samples); FLAC when the name ends in .flac; -: the WAV to standard "
     "output (the SHA-256 line then goes to standard error)"},
    {Msg::HelpRecipe, "записать рецепт (JSON) синтеза", "write the synthesis's recipe (JSON)"},
    {Msg::HelpRecipeIn, "рецепт, записанный synth --recipe или batch",
     "a recipe written by synth --recipe or by batch"},
    {Msg::HelpReplayOut, "записать пересчитанный файл (иначе только проверить его и файл, описанный в рецепте)",
     "write the recomputed file (otherwise only check it, and the file the recipe describes)"},
    {Msg::HelpJobs, "файл заданий: .csv или .json; -: стандартный ввод (JSON, если первый знак [ или {, иначе CSV)",
     "the jobs file: .csv or .json; -: standard input (JSON when its first character is [ or {, else CSV)"},
    {Msg::HelpThreads, "число исполнителей (потоков), работающих одновременно: от 1 до 256, не больше, чем заданий "
     "(по умолчанию число ядер)",
     "number of workers (threads) working at once: 1 to 256, never more than there are jobs (default: the number of cores)"},
    {Msg::HelpOutDir, "папка для относительных имён результатов (по умолчанию папка файла заданий); создаётся, если её нет; "
     "результаты не могут лежать вне её",
     "folder of relative output names (default: the jobs file's folder); made when missing; outputs may not leave it"},
    {Msg::HelpVersion, "версия программы", "the program's version"},
    {Msg::HelpFooter,
     "Коды завершения: 0 успех, 1 ошибка файла или задания, 2 ошибка в командной строке.",
     "Exit status: 0 success, 1 a file or job failed, 2 a usage error."},

    {Msg::HelpStft,
     "синтез всего звука по кратковременным спектрам: амплитуда одного звука с фазой другого, кадр за кадром",
     "whole-sound short-time synthesis: the magnitude of one sound with the phase of another, frame by frame"},
    {Msg::HelpStftFiles, "звук 1 и (для --mode swap) звук 2", "sound 1 and (for --mode swap) sound 2"},
    {Msg::HelpStftMode,
     "swap (амплитуда 1, фаза 2), magnitude-zero-phase, magnitude-random-phase, phase-unit-magnitude, "
     "phase-average-magnitude, identity (по умолчанию swap)",
     "swap (magnitude of 1, phase of 2), magnitude-zero-phase, magnitude-random-phase, phase-unit-magnitude, "
     "phase-average-magnitude, identity (default swap)"},
    {Msg::HelpStftWindow,
     "окно: rect, hann, hamming, blackman, gaussian[:сигма], kaiser[:бета], chebwin[:дБ] (по умолчанию hann)",
     "window: rect, hann, hamming, blackman, gaussian[:sigma], kaiser[:beta], chebwin[:dB] (default hann)"},
    {Msg::HelpStftLength, "длина окна: 32ms (миллисекунды) или 1024 (отсчёты), по умолчанию 32ms",
     "window length: 32ms (milliseconds) or 1024 (samples), default 32ms"},
    {Msg::HelpStftHop, "шаг: 1/2, 1/4, 1/8 длины окна или число отсчётов (по умолчанию 1/4)",
     "hop: 1/2, 1/4, 1/8 of the window or a number of samples (default 1/4)"},
    {Msg::HelpStftPad, "дополнение нулями: 1, 2 или 4 (по умолчанию 1)", "zero padding factor: 1, 2 or 4 (default 1)"},
    {Msg::HelpStftSeed, "зерно случайной фазы и шума (по умолчанию 0)", "seed of the random phase and noise (default 0)"},
    {Msg::HelpStftSnr, "добавить к каждому звуку белый шум с этим отношением сигнал/шум, дБ (от -300 до 300)",
     "add white noise at this signal-to-noise ratio (dB, -300 to 300) to each sound"},
    {Msg::HelpStftScale, "масштаб результата: peak (пик 32765), rms (уровень звука 1), none (по умолчанию peak)",
     "scale of the result: peak (a peak of 32765), rms (the level of sound 1), none (default peak)"},
    {Msg::HelpStftOut, "синтезируемый файл WAV (моно, 16 бит); FLAC, если имя оканчивается на .flac",
     "the synthesised WAV file (mono, 16-bit); FLAC when the name ends in .flac"},
    {Msg::StftBadMode, "Неизвестный режим «{}».", "Unknown mode \"{}\"."},
    {Msg::StftBadWindow, "Окно должно быть одним из rect, hann, hamming, blackman, gaussian[:сигма], kaiser[:бета], "
                         "chebwin[:дБ], а не «{}».",
     "The window must be one of rect, hann, hamming, blackman, gaussian[:sigma], kaiser[:beta], chebwin[:dB], "
     "not \"{}\"."},
    {Msg::StftBadLengthText, "Длина окна задаётся как 32ms или 1024, а не «{}».",
     "The window length is written 32ms or 1024, not \"{}\"."},
    {Msg::StftBadLength, "Окно должно быть длиной от 16 до 65536 отсчётов, а не {}.",
     "The window must be 16 to 65536 samples long, not {}."},
    {Msg::StftBadHop, "Шаг должен быть 1/2, 1/4, 1/8 или числом отсчётов от 1 до длины окна ({}), а не «{}».",
     "The hop must be 1/2, 1/4, 1/8 or a number of samples from 1 to the window length ({}), not \"{}\"."},
    {Msg::StftBadPadding, "Дополнение должно быть 1, 2 или 4, и окно с дополнением не длиннее 65536 отсчётов.",
     "The padding must be 1, 2 or 4, and the padded window no longer than 65536 samples."},
    {Msg::StftBadSnr, "Отношение сигнал/шум должно быть числом децибел от {} до {}, а не «{}».",
     "The signal-to-noise ratio must be a number of decibels from {} to {}, not \"{}\"."},
    {Msg::StftBadScale, "Масштаб должен быть peak, rms или none, а не «{}».",
     "The scale must be peak, rms or none, not \"{}\"."},
    {Msg::StftNoOverlap,
     "С этим окном и шагом часть отсчётов не попадает ни в одно окно: звук восстановить нельзя. Уменьшите шаг.",
     "With this window and hop some samples lie under no window: the sound cannot be put back together. "
     "Take a smaller hop."},
    {Msg::StftEmptySound, "В звуке {} нет ни одного кадра.", "The sound {} has no frames."},
    {Msg::StftShorterThanWindow, "Звук короче окна: {} кадров, окно {} отсчётов.",
     "The sound is shorter than the window: {} frames, a window of {} samples."},
    {Msg::StftTwoSounds, "Режиму {} нужны два звука.", "The mode {} needs two sounds."},
    {Msg::StftOneSound, "Режиму {} нужен один звук.", "The mode {} takes one sound."},
    {Msg::StftCancelled, "Синтез прерван; файл не записан.", "The synthesis was stopped; no file was written."},
    {Msg::StftClipped, "{} отсчётов вышли за 16-битный диапазон и записаны его границами.",
     "{} samples were beyond the 16-bit range and were written as its limits."},
    {Msg::StftProgress, "кадры", "frames"},

    {Msg::HelpSpectrogram, "спектрограмма всего звука: картинка PNG или уровни в дБ (.npy, .csv)",
     "the spectrogram of a whole sound: a PNG picture or the levels in dB (.npy, .csv)"},
    {Msg::HelpSpectrogramFile, "звуковой файл", "the sound file"},
    {Msg::HelpSpectrogramLength, "длина окна: 23ms (миллисекунды) или 1024 (отсчёты), по умолчанию 23ms",
     "window length: 23ms (milliseconds) or 1024 (samples), default 23ms"},
    {Msg::HelpSpectrogramOut,
     "выходной файл: .png (картинка с осями и шкалой), .npy (float32, кадры × частоты, дБ) или .csv",
     "output file: .png (a picture with axes and a colour bar), .npy (float32, frames × bins, dB) or .csv"},
    {Msg::HelpSpectrogramFloor, "уровень самого тёмного цвета, дБ (по умолчанию: самый громкий минус диапазон)",
     "level of the darkest colour, dB (default: the loudest minus the span)"},
    {Msg::HelpSpectrogramSpan, "диапазон цветов, дБ (по умолчанию 90)", "range of the colours, dB (default 90)"},
    {Msg::HelpSpectrogramLog, "логарифмическая ось частот (от 20 Гц)", "logarithmic frequency axis (from 20 Hz)"},
    {Msg::HelpSpectrogramWidth, "ширина поля картинки в пикселях (по умолчанию 1200)",
     "width of the picture's plot in pixels (default 1200)"},
    {Msg::HelpSpectrogramHeight, "высота поля картинки в пикселях (по умолчанию 500)",
     "height of the picture's plot in pixels (default 500)"},
    {Msg::SpectrogramBadFormat, "Выходной файл должен оканчиваться на .png, .npy или .csv, а не «{}».",
     "The output's name must end in .png, .npy or .csv, not \"{}\"."},
    {Msg::SpectrogramBadRange, "Диапазон уровней должен быть конечным числом дБ больше 0, а уровень — конечным числом.",
     "The span must be a finite number of dB above 0, and the floor a finite number."},
    {Msg::SpectrogramBadSize, "Размер картинки — от 16 до 8192 пикселей по каждой стороне.",
     "The picture's size is 16 to 8192 pixels each way."},
    {Msg::SpectrogramCancelled, "Спектрограмма прервана; файл не записан.",
     "The spectrogram was stopped; no file was written."},
    {Msg::SpectrogramProgress, "спектрограмма", "spectrogram"},
    {Msg::PlotTime, "Время, с", "Time, s"},
    {Msg::PlotFrequency, "Частота, Гц", "Frequency, Hz"},
    {Msg::PlotLevel, "дБ отн. полной шкалы", "dB re full scale"},
    {Msg::HelpScore, "разборчивость речи по STOI и ESTOI: обработанный звук против чистого образца",
     "speech intelligibility by STOI and ESTOI: a processed sound against its clean reference"},
    {Msg::HelpScoreReference, "чистый звук (образец)", "the clean sound (the reference)"},
    {Msg::HelpScoreTest, "обработанный или зашумлённый звук той же длины и частоты",
     "the processed or noisy sound, of the same length and rate"},
    {Msg::HelpScoreMeasure, "мера: stoi, estoi или both (по умолчанию both)",
     "measure: stoi, estoi or both (default both)"},
    {Msg::ScoreBadMeasure, "Мера должна быть stoi, estoi или both, а не «{}».",
     "The measure must be stoi, estoi or both, not \"{}\"."},
    {Msg::ScoreRatesDiffer, "Частоты звуков различаются: {} Гц и {} Гц.",
     "The sounds' rates differ: {} Hz and {} Hz."},
    {Msg::ScoreLengthsDiffer, "Длины звуков различаются: {} и {} кадров.",
     "The sounds' lengths differ: {} and {} frames."},
    {Msg::ScoreBadRate, "Частота {} Гц вне диапазона от 1000 до 384000 Гц.",
     "The rate of {} Hz is outside 1000 to 384000 Hz."},
    {Msg::ScoreNonFinite, "В звуке есть значения, не являющиеся конечными числами.",
     "A sound holds values that are not finite numbers."},
    {Msg::ScoreTooShort,
     "После удаления тишины осталось {} кадров по 25,6 мс, а нужно не меньше 30 (384 мс речи).",
     "After silence removal {} frames of 25.6 ms are left; at least 30 (384 ms of speech) are needed."},
    {Msg::ScoreSilentReference, "Образец {} — сплошная тишина: разборчивость не определена.",
     "The reference {} is all silence: intelligibility is undefined."},
    {Msg::HelpSweep,
     "опыт «амплитуда или фаза»: стимулы для ряда длин окна, их STOI и ESTOI, таблица и график",
     "the magnitude-or-phase experiment: stimuli for a range of window lengths, their STOI and ESTOI, a table "
     "and a plot"},
    {Msg::HelpSweepSpeech, "звук речи", "the speech sound"},
    {Msg::HelpSweepOut, "папка для стимулов, таблицы table.csv и графиков estoi.svg, estoi.png",
     "the folder for the stimuli, the table table.csv and the plots estoi.svg, estoi.png"},
    {Msg::HelpSweepLengths, "длины окна в миллисекундах через запятую (по умолчанию 2,4,8,16,32,64,128,256,512,1024)",
     "window lengths in milliseconds, separated by commas (default 2,4,8,16,32,64,128,256,512,1024)"},
    {Msg::HelpSweepModes,
     "режимы через запятую (по умолчанию magnitude-random-phase,magnitude-zero-phase,phase-unit-magnitude,"
     "phase-average-magnitude)",
     "modes separated by commas (default magnitude-random-phase,magnitude-zero-phase,phase-unit-magnitude,"
     "phase-average-magnitude)"},
    {Msg::HelpSweepThreads, "сколько стимулов делать одновременно (по умолчанию число ядер)",
     "how many stimuli to make at once (default the number of cores)"},
    {Msg::HelpSweepKit, "также набор для теста на слух: kit/ со стимулами под слепыми именами и index.html, key.csv",
     "also a listening-test kit: kit/ with the stimuli under blind names and index.html, and key.csv"},
    {Msg::HelpSweepKitSeed, "зерно порядка стимулов в наборе (по умолчанию 1)",
     "seed of the stimuli's order in the kit (default 1)"},
    {Msg::SweepNothing, "Нужен хотя бы один режим и одна длина окна.", "At least one mode and one window length are needed."},
    {Msg::SweepNoScore, "Стимул {} не удалось оценить: {}.", "The stimulus {} has no score: {}."},
    {Msg::SweepProgress, "стимулы: {} из {}", "stimuli: {} of {}"},
    {Msg::SweepPlotX, "длина окна, мс", "window length, ms"},
    {Msg::SweepPlotTitle, "ESTOI и длина окна: окно {}, шаг {}", "ESTOI against window length: {} window, hop {}"},
    {Msg::KitTitle, "Тест на слух", "Listening test"},
    {Msg::KitIntro,
     "Прослушайте каждый звук (можно несколько раз), оцените, насколько понятна речь, и запишите, что услышали. "
     "В конце нажмите «Сохранить ответы» и отдайте полученный файл CSV.",
     "Listen to each sound (as often as you like), rate how well you understand the speech, and type what you "
     "heard. At the end press \"Save answers\" and hand in the CSV file."},
    {Msg::KitListener, "Ваше имя или код", "Your name or code"},
    {Msg::KitStimulusOf, "Звук {} из {}", "Sound {} of {}"},
    {Msg::KitRating, "Разборчивость: 1 — ничего не понятно, 5 — понятно всё",
     "Intelligibility: 1 = nothing understood, 5 = everything understood"},
    {Msg::KitTranscription, "Что вы услышали", "What you heard"},
    {Msg::KitPrevious, "Назад", "Previous"},
    {Msg::KitNext, "Дальше", "Next"},
    {Msg::KitSave, "Сохранить ответы", "Save answers"},
    {Msg::KitAnswered, "Отвечено: {} из {}", "Answered: {} of {}"},
    {Msg::KitSaved, "Ответы сохранены в {}.", "The answers were saved as {}."},
    {Msg::ArrayBadType, "{} должен быть массивом значений float32 или float64, а не {}.",
     "{} must be an array of float32 or float64 values, not {}."},
    {Msg::ArrayBadShape, "{} должен иметь форму (кадры,) или (кадры, каналы) хотя бы с одним каналом, а не {}.",
     "{} must have the shape (frames,) or (frames, channels) with at least one channel, not {}."},
    {Msg::ArrayNotFinite, "{} содержит NaN или бесконечность.", "{} holds a NaN or an infinity."},
    {Msg::SamplesBadType, "{} должен быть одномерным массивом отсчётов int16, а не {}.",
     "{} must be a one-dimensional array of int16 samples, not {}."},
    {Msg::BadSampleRate, "Частота дискретизации должна быть целым числом от 1 до 2147483647 Гц, а не {}.",
     "The sample rate must be a whole number from 1 to 2147483647 Hz, not {}."},
    {Msg::IntelligibilityLengths, "Эталонный и проверяемый сигналы разной длины: {} и {} отсчётов.",
     "The reference and the test signal differ in length: {} and {} samples."},
    {Msg::IntelligibilityRate, "Частота дискретизации должна быть целым числом герц от 1000 до 384000, а не {}.",
     "The sample rate must be a whole number of hertz from 1000 to 384000, not {}."},
    {Msg::IntelligibilityTooShort,
     "Сигналы слишком коротки: после удаления тихих кадров осталось {} кадров, а нужно хотя бы 30.",
     "The signals are too short: {} frames are left once the silent ones are removed, at least 30 are needed."},
    {Msg::IntelligibilitySilent, "Эталонный сигнал состоит из одной цифровой тишины.",
     "The reference signal is digital silence throughout."},
    {Msg::ArgumentBadType, "{} должен быть {}, а не {}.", "{} must be {}, not {}."},
    {Msg::ThreadsOutOfRange,
     "Число потоков должно быть целым числом от {} до {} (0 — по одному на ядро), а не {}.",
     "The number of threads must be a whole number from {} to {} (0: one per core), not {}."},
    {Msg::ResultNotFinite,
     "{}: результат не вычисляется — значения переполняют арифметику (слишком велики значения звука или шум). "
     "Ничего не записано.",
     "{}: the result cannot be computed: the values overflow the arithmetic (the sound's values or the noise "
     "are too large). Nothing was written."},
    {Msg::ResultLostToZero,
     "{}: результат не вычисляется — из звука, который не тих, получились одни нули (значения звука слишком малы). "
     "Ничего не записано.",
     "{}: the result cannot be computed: a sound that is not silent gave nothing but zeros (its values are too "
     "small). Nothing was written."},

    {Msg::RecipeSizeDisagrees, "поле output.size = {} не совпадает с размером пересчитанного файла ({} байт)",
     "the field output.size = {} differs from the size of the recomputed file ({} bytes)"},
    {Msg::RecipeRateDisagrees,
     "поле rate = {} не совпадает с частотой дискретизации пересчитанного файла ({} Гц)",
     "the field rate = {} differs from the sample rate of the recomputed file ({} Hz)"},
    {Msg::ReplayOutputMissing, "Файла {}, описанного в рецепте, нет; его можно пересчитать: replay -o.",
     "{}, the file the recipe describes, is missing; replay -o makes it again."},
    {Msg::ReplayOutputDiffers, "Файл {} отличается от описанного в рецепте: SHA-256 {}, а в рецепте {}.",
     "{} differs from the file the recipe describes: SHA-256 {}, the recipe says {}."},
    {Msg::CsvQuoteNotClosed, "кавычка, открытая в этой строке, не закрыта", "a quote opened on this line is never closed"},
    {Msg::CsvTextAfterQuote, "после закрывающей кавычки идёт «{}»", "\"{}\" follows a closing quote"},
    {Msg::JobsDuplicateColumn, "столбец «{}» назван дважды", "the column \"{}\" is named twice"},
    {Msg::JsonDuplicateKey, "ключ «{}» повторяется в одном объекте", "the key \"{}\" appears twice in one object"},
    {Msg::OutputLeavesOutDir, "результат {} лежал бы вне папки --out-dir {}",
     "the output {} would lie outside the --out-dir folder {}"},
    {Msg::InfoCutShortFrames, "данные обрезаны концом файла: заявлено кадров {}, есть {}",
     "data cut short by the end of the file: {} frames declared, {} present"},
    {Msg::InfoCutShortBytes, "данные обрезаны концом файла: заявлено {} байт, есть {}",
     "data cut short by the end of the file: {} bytes declared, {} present"},
    {Msg::NotADecimalNumber, "«{}» — не целое десятичное число (нужно от {} до {})",
     "\"{}\" is not a whole decimal number (from {} to {} is allowed)"},
    {Msg::NumberOutOfRange, "{} вне допустимого: от {} до {}", "{} is out of range: from {} to {} is allowed"},
    {Msg::UnknownCommand, "неизвестная команда «{}»; может быть, «{}»? Все команды перечисляет trevask-cli --help.",
     "unknown command \"{}\"; did you mean \"{}\"? trevask-cli --help lists every command."},
    {Msg::CommandRequired, "не задана команда (info, spectrum, synth, replay, batch, ...); все перечисляет trevask-cli --help",
     "no command given (info, spectrum, synth, replay, batch, ...); trevask-cli --help lists them all"},
    {Msg::OptionRequired, "не задано обязательное {}", "{} must be given"},
    {Msg::ArgumentNotExpected, "лишние аргументы: {}", "arguments not expected: {}"},
    {Msg::FaultIsFolder, "это папка", "it is a folder"},
    {Msg::FaultNotRegular, "это не обычный файл (канал или устройство)", "it is not a regular file (a pipe or a device)"},
    {Msg::FaultEmpty, "файл пуст", "the file is empty"},
    {Msg::FaultNotWave, "это не файл RIFF/WAVE (он начинается с «{}»), и libsndfile его тоже не читает",
     "it is not a RIFF/WAVE file (it begins with \"{}\"), and libsndfile does not read it either"},
    {Msg::FaultFolderMissing, "папки {} нет", "the folder {} does not exist"},
    {Msg::FaultNotAFolder, "{} — не папка", "{} is not a folder"},
    {Msg::SysNoEntry, "нет такого файла или папки", "No such file or directory"},
    {Msg::SysPermission, "нет прав доступа", "Permission denied"},
    {Msg::SysNoSpace, "на диске нет места (диск заполнен)", "No space left on device (disk full)"},
    {Msg::SysTooLarge, "файл слишком велик (достигнут предел размера файла)",
     "File too large (the file size limit is reached)"},
    {Msg::SysReadOnly, "файловая система только для чтения", "Read-only file system"},
    {Msg::SysQuota, "превышена дисковая квота", "Disk quota exceeded"},
    {Msg::SysInputOutput, "ошибка ввода-вывода", "Input/output error"},
    {Msg::SysNotAFolder, "часть пути — не папка", "a part of the path is not a folder"},
    {Msg::SysLoop, "слишком много символических ссылок подряд", "Too many levels of symbolic links"},
    {Msg::SysNameTooLong, "слишком длинное имя файла", "File name too long"},
    {Msg::LabelUsage, "Вызов", "Usage"},
    {Msg::LabelOptionsBadge, "ПАРАМЕТРЫ", "OPTIONS"},
    {Msg::LabelCommandBadge, "КОМАНДА", "COMMAND"},
    {Msg::LabelArguments, "Аргументы", "Arguments"},
    {Msg::LabelOptions, "Параметры", "Options"},
    {Msg::LabelCommands, "Команды", "Commands"},
    {Msg::LabelRequired, "(обязательно)", "(must be given)"},
    {Msg::LabelNeeds, "только вместе с", "only with"},
    {Msg::LabelExcludes, "не вместе с", "not with"},
    {Msg::LabelText, "ТЕКСТ", "TEXT"},
    {Msg::LabelWholeNumber, "ЦЕЛОЕ", "WHOLE-NUMBER"},
    {Msg::LabelNumber, "ЧИСЛО", "NUMBER"},
    {Msg::HelpHelp, "показать эту справку и выйти", "show this help and exit"},
    {Msg::OptionNeedsValue, "после {} нужно значение", "{} needs a value after it"},
    {Msg::OptionBadValue, "«{}» не подходит для {}: нужно {}", "\"{}\" does not suit {}: it takes {}"},
    {Msg::FlagTakesNoValue, "{} не принимает значения", "{} takes no value"},
    {Msg::OptionGivenTwice, "{} задан больше одного раза", "{} is given more than once"},
    {Msg::OptionNeedsOption, "{} действует только вместе с {}", "{} works only together with {}"},
    {Msg::OptionExcludesOption, "{} и {} нельзя задать вместе", "{} and {} cannot be given together"},
    {Msg::CommandLineUnreadable, "командная строка не разбирается (в ней: {})", "the command line cannot be read (it holds: {})"},
    {Msg::RatesOfFiles, "{}: {} Гц, {}: {} Гц", "{}: {} Hz, {}: {} Hz"},
    {Msg::ListOr, " или ", " or "},
};

// Only the count is checked at compile time: an entry listed out of order still compiles, and Text
// then finds an id that differs from the one asked for and returns an empty string for it rather
// than the neighbouring message's text.
static_assert(std::size(kTexts) == static_cast<size_t>(Msg::Count), "one entry per text");

// Every piece of the texts that the layers below the front ends show (the reader's frame of each
// message about a file and its texts, playback, the spectrum arrays), with its translation.
const std::pair<const char*, const char*> kNoticePieces[] = {
    // The sound-file reader.
    {"Сообщение о звуковом файле - ", "Message about the sound file - "},
    {"Неизвестная ошибка", "Unknown error"},
    {"Файл не открывается.", "The file cannot be opened."},
    {"Ошибка чтения звукового файла.\nНе читается чанк формата.",
     "Error reading the sound file.\nThe format chunk cannot be read."},
    {"Плохая ошибка.\nВозвращен код ошибки -1 при чтении чанка формата",
     "Bad error.\nError code -1 returned while reading the format chunk"},
    {"Формат звукового файла не поддерживается.", "The format of the sound file is not supported."},
    {"Плохая ошибка.\nНе удалось провильно позиционироваться на сигнале.",
     "Bad error.\nCould not position correctly in the signal."},
    {"Плохая ошибка.\nОшибка при чтении чанка данных с отсчетами сигнала.",
     "Bad error.\nError while reading the data chunk with the signal's samples."},
    // Files read through libsndfile (its own reason follows, in English).
    {"Звуковой файл не читается библиотекой libsndfile:\n", "libsndfile cannot read the sound file:\n"},
    {"Звуковой файл слишком длинный: его отсчеты не помещаются в память.",
     "The sound file is too long: its samples do not fit in memory."},
    // Range playback and the playback device.
    {"Неизвестная ошибка воспроизведения звукового файла.", "Unknown error while playing the sound file."},
    {"Неизвестный тип устройства воспроизведения.", "Unknown type of playback device."},
    {"Устройство воспроизведения не открыто.", "The playback device is not open."},
    {"Файл не является звуковым файлом RIFF WAVE.", "The file is not a RIFF WAVE sound file."},
    {"В системе нет устройства вывода звука.", "The system has no sound output device."},
    {"Начало воспроизводимого участка лежит за концом звукового файла.",
     "The start of the range to play lies beyond the end of the sound file."},
    {"Неверные границы воспроизводимого участка.", "Invalid bounds of the range to play."},
    {"Не удалось прочитать звуковые данные из файла.", "Could not read the sound data from the file."},
    // Memory for a spectrum and for a viewer's points.
    {"Не хватило оперативной памяти для создания Spectrum в WaveSpectrum !",
     "Not enough memory to create Spectrum in WaveSpectrum!"},
    {"Не хватило оперативной памяти для создания pDrawPoints в WaveSpectrum !",
     "Not enough memory to create pDrawPoints in WaveSpectrum!"},
};

// The language given to SetProgramLanguage; empty until that is called. Once set, it decides every
// later ProgramLanguage call, and nothing here empties it again.
std::optional<Language> gLanguage;

// Whether a locale name is the C or POSIX locale, or none at all: "", "C", "POSIX" and any name
// beginning "C." (for example "C.UTF-8") count. In such a locale LanguageOfEnvironment does not
// read LANGUAGE, and LanguageOfLocale then gives Russian because none of these names begins "en".
bool IsCLocale(std::string_view locale)
{
    // The substr is safe on names shorter than two characters: it returns the shorter prefix,
    // which cannot equal "C.".
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

// Whether a locale name or language tag names the two-letter language code ("en", "en_GB.UTF-8",
// "en-US", "en@quot" all name "en").
bool NamesLanguage(std::string_view locale, std::string_view code)
{
    // Only the first two characters are compared, case-sensitively, and the third must be absent
    // or one of '_', '-', '.', '@'; so "eng" and "english" do not name "en", and "EN_US" names no
    // language. When the name is shorter than two characters the first comparison already fails,
    // so locale[2] is read only when it exists.
    return locale.substr(0, 2) == code &&
           (locale.size() == 2 || std::string_view("_-.@").find(locale[2]) != std::string_view::npos);
}

} // namespace

// English only when the name's language is "en"; every other name, the C locales and the empty
// name included, gives Russian. Example: "de_DE.UTF-8" gives Russian, "en_GB" gives English.
Language LanguageOfLocale(std::string_view locale)
{
    return NamesLanguage(locale, "en") ? Language::English : Language::Russian;
}

// Entries are looked at in list order and the first that names English or Russian decides; entries
// naming any other language are passed over. Example: {"de", "en-US", "ru"} gives English, since
// "de" is skipped and "en-US" comes before "ru". An empty list, or one that names neither
// language, gives Russian.
Language LanguageOfPreferences(const std::vector<std::string>& preferred)
{
    for (const std::string& entry : preferred) {
        if (NamesLanguage(entry, "en"))
            return Language::English;
        if (NamesLanguage(entry, "ru"))
            return Language::Russian;
    }
    return Language::Russian;
}

// lookup is called with a variable's name and may return null for an unset variable. The locale
// decides only when it is a C locale or none, or when LANGUAGE is unset or holds no non-empty
// entry; otherwise the first LANGUAGE entry naming English or Russian decides, and a list naming
// neither gives Russian.
Language LanguageOfEnvironment(const EnvironmentLookup& lookup)
{
    // Stays empty when none of the three variables has a value, which IsCLocale then treats as the
    // C locale.
    std::string_view locale;
    // The order is the precedence: a non-empty LC_ALL hides LC_MESSAGES and LANG, and LC_MESSAGES
    // hides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(name);
        // An empty value counts as unset, so LC_ALL="" lets LC_MESSAGES or LANG decide.
        if (value && *value) {
            // The view points into the environment's own storage, which stays valid for the rest
            // of this call because nothing here changes the environment.
            locale = value;
            break;
        }
    }
    // In a C locale, or with no locale at all, LANGUAGE is not read, so LANG=C with LANGUAGE=en
    // gives Russian.
    if (!IsCLocale(locale)) {
        const char* list = lookup("LANGUAGE");
        // An unset LANGUAGE is read as an empty list, and the loop below then does not run.
        std::string_view rest = list ? list : "";
        // Whether LANGUAGE held at least one non-empty entry; a list of only colons, such as "::",
        // counts as unset and leaves the choice to the locale.
        bool anyEntry = false;
        while (!rest.empty()) {
            // With no colon left, colon is npos, substr takes everything that remains as the last
            // entry, and the update below empties rest so that the loop ends.
            const size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            // As gettext does, an entry naming a language the program has no texts in is passed
            // over for the next one; when none names Russian or English, the texts are Russian.
            if (NamesLanguage(entry, "en"))
                return Language::English;
            if (NamesLanguage(entry, "ru"))
                return Language::Russian;
            // Empty entries, as between two adjacent colons, are skipped without counting as an
            // entry.
            anyEntry = anyEntry || !entry.empty();
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
        // Example: LANG=en_US.UTF-8 with LANGUAGE="de:fr" gives Russian, not the English of the
        // locale, because LANGUAGE held entries and none of them named English or Russian.
        if (anyEntry)
            return Language::Russian;
    }
    // Reached for a C locale, an unset or all-empty LANGUAGE, or no locale. Example:
    // LANG=en_US.UTF-8 with LANGUAGE unset gives English.
    return LanguageOfLocale(locale);
}

// A language given to SetProgramLanguage always wins; otherwise the environment decides, read only
// once, so changes to the variables after the first call have no effect on the texts.
Language ProgramLanguage()
{
    // Checked on every call, so SetProgramLanguage takes effect even after the environment's
    // answer has been cached below.
    if (gLanguage)
        return *gLanguage;
    // Initialised on the first call that gets this far, as every function-local static is, and
    // kept for the life of the process; std::getenv is wrapped in a lambda only to fit
    // EnvironmentLookup, so that LanguageOfEnvironment can also be called with another lookup.
    static const Language fromEnvironment =
        LanguageOfEnvironment([](const char* name) -> const char* { return std::getenv(name); });
    return fromEnvironment;
}

// Affects every later Text and NoticeText call that does not name a language; strings already made
// keep their language.
void SetProgramLanguage(Language language) { gLanguage = language; }

// Positional substitution: each "{}" takes the next argument. An unknown id gives an empty string
// rather than some other message's text. Example: the English pattern of JobsColumnCount with
// {"3", "2"} gives "3 fields, the header has 2".
std::string Text(Msg id, Language language, std::initializer_list<std::string_view> args)
{
    const auto index = static_cast<size_t>(id);
    // An index past the table's end is redirected to entry 0, whose id cannot then be the one
    // asked for, so the check below turns it into an empty pattern instead of reading beyond the
    // array.
    const Pair& pair = kTexts[index < std::size(kTexts) ? index : 0];
    // Any language value other than English selects the Russian pattern.
    const char* pattern = pair.id == id ? (language == Language::English ? pair.en : pair.ru) : "";
    std::string text;
    // Arguments are taken strictly in order; there is no way to repeat or reorder one within a
    // pattern.
    auto arg = args.begin();
    // Surplus arguments are dropped, and once they run out any remaining "{}" is copied as it
    // stands. Example: "{} fields, the header has {}" with only {"3"} gives "3 fields, the header
    // has {}".
    for (const char* p = pattern; *p; ++p) {
        // p[1] is read only after p[0] has been found to be '{', and at worst it is the pattern's
        // terminating NUL, so a '{' at the very end reads no further than the string.
        if (p[0] == '{' && p[1] == '}' && arg != args.end()) {
            text += *arg++;
            // Steps over the '}' too; the loop's own increment then moves past it to the next
            // character.
            ++p;
        } else {
            // Copied byte by byte, so the multi-byte UTF-8 characters of the Russian patterns pass
            // through unchanged.
            text += *p;
        }
    }
    return text;
}

// Takes the language from ProgramLanguage at the time of the call, so a later SetProgramLanguage
// changes only the texts made after it.
std::string Text(Msg id, std::initializer_list<std::string_view> args)
{
    return Text(id, ProgramLanguage(), args);
}

// Lower layers write their notices in Russian; for any language but English the text comes back
// unchanged. For English each known Russian piece is replaced by its translation, and everything
// between the pieces, such as a file name or a library's own English reason, is copied byte by
// byte.
std::string NoticeText(std::string_view text, Language language)
{
    // Any language value other than English means Russian here, as in Text.
    if (language != Language::English)
        return std::string(text);
    std::string out;
    // The translation can be longer or shorter than the text; the reservation only sets the
    // starting capacity.
    out.reserve(text.size());
    size_t i = 0;
    // At each position every piece is tried, so the work grows with the text's length times the
    // number of pieces.
    while (i < text.size()) {
        const std::pair<const char*, const char*>* longest = nullptr;
        size_t longestSize = 0;
        // The longest piece that matches at this position wins, so "Unknown error while playing
        // the sound file." is produced from its own piece rather than "Unknown error" followed by
        // the untranslated rest of the Russian sentence that the shorter piece begins.
        for (const auto& piece : kNoticePieces) {
            const std::string_view ru = piece.first;
            // substr stops at the text's end, so a piece longer than what is left simply fails to
            // compare equal; the strict comparison keeps the first of two equally long matches in
            // table order.
            if (ru.size() > longestSize && text.substr(i, ru.size()) == ru) {
                longest = &piece;
                longestSize = ru.size();
            }
        }
        // After a match, scanning resumes just past it, so matches never overlap and a translated
        // piece is not searched again.
        if (longest) {
            out += longest->second;
            i += longestSize;
        } else {
            // With no match, one byte is copied and the next position tried; since every piece
            // begins with a character's first byte, a match can only begin where a character
            // begins in valid UTF-8.
            out += text[i];
            ++i;
        }
    }
    return out;
}

// Uses ProgramLanguage at the time of the call, as the one-argument Text does.
std::string NoticeText(std::string_view text) { return NoticeText(text, ProgramLanguage()); }
