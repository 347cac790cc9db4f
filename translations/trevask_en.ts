<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>Амплитудный и фазовый спектры звука: услышать и увидеть.
Замечания и вопросы присылайте в трекер задач проекта Trevask.</source>
        <translation>The amplitude and the phase spectrum of a sound: hear them and see them.
Please send remarks and questions to the Trevask project&apos;s issue tracker.</translation>
    </message>
</context>
<context>
    <name>CTrevaskDlg</name>
    <message>
        <source>Файл недостаточно хорош для его воспроизведения!</source>
        <translation>The file is not good enough to be played!</translation>
    </message>
    <message>
        <source>С каким звуковым файлом будем работать?</source>
        <translation>Which sound file shall we work with?</translation>
    </message>
    <message>
        <source>Не удается открыть указанный Вами звуковой файл -
</source>
        <translation>Cannot open the sound file you chose -
</translation>
    </message>
    <message>
        <source>Спектр (амплитудный или фазовый) сигнала - </source>
        <translation>Spectrum (amplitude or phase) of the signal - </translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Воспроизвести</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Открыть файл</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Синтезировать новый звуковой сигнал !</source>
        <translation>Synthesise a new sound signal!</translation>
    </message>
    <message>
        <source>амплитудный</source>
        <translation>amplitude</translation>
    </message>
    <message>
        <source>фазовый</source>
        <translation>phase</translation>
    </message>
    <message>
        <source>Показать спектр</source>
        <translation>Show spectrum</translation>
    </message>
    <message>
        <source>Первый звуковой файл</source>
        <translation>First sound file</translation>
    </message>
    <message>
        <source>Второй звуковой файл</source>
        <translation>Second sound file</translation>
    </message>
    <message>
        <source>От него для синтеза взять спектр</source>
        <translation>Use its spectrum for the synthesis</translation>
    </message>
    <message>
        <source>Дополнительные условия для синтезируемого (нового) звукового файла</source>
        <translation>Additional conditions for the synthesised (new) sound file</translation>
    </message>
    <message>
        <source>Размерность FFT</source>
        <translation>FFT size</translation>
    </message>
    <message>
        <source>Изменить знак фазового спектра</source>
        <translation>Change the sign of the phase spectrum</translation>
    </message>
    <message>
        <source>Прибавить к фазовому спектру 2*PI*F *</source>
        <translation>Add to the phase spectrum 2*PI*F *</translation>
    </message>
    <message>
        <source>Особый случай - очистить амплитудный или фазовый спектр</source>
        <translation>Special case - clear the amplitude or the phase spectrum</translation>
    </message>
    <message>
        <source>В этом случае амплитудный спектр приравнивается единице на всех частотах, а фазовый - приравнивается нулю.</source>
        <translation>In this case the amplitude spectrum is set to one at all frequencies, and the phase spectrum to zero.</translation>
    </message>
    <message>
        <source>Синтезируемый (новый) звуковой файл</source>
        <translation>Synthesised (new) sound file</translation>
    </message>
    <message>
        <source>В какой файл будем записывать синтезированный звук?</source>
        <translation>Which file shall the synthesised sound be written to?</translation>
    </message>
    <message>
        <source>Не удается открыть звуковой файл -
</source>
        <translation>Cannot open the sound file -
</translation>
    </message>
    <message>
        <source>Имя файла не задано</source>
        <translation>No file name set</translation>
    </message>
    <message>
        <source>Звуковые файлы (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64 *.au *.snd);;WAV файлы (*.wav);;FLAC (*.flac);;Ogg Vorbis, Opus (*.ogg *.oga *.opus);;MP3 (*.mp3);;AIFF (*.aif *.aiff *.aifc);;CAF (*.caf);;W64, RF64 (*.w64 *.rf64);;AU (*.au *.snd);;Все файлы (*.*)</source>
        <translation>Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff *.aifc *.caf *.w64 *.rf64 *.au *.snd);;WAV files (*.wav);;FLAC (*.flac);;Ogg Vorbis, Opus (*.ogg *.oga *.opus);;MP3 (*.mp3);;AIFF (*.aif *.aiff *.aifc);;CAF (*.caf);;W64, RF64 (*.w64 *.rf64);;AU (*.au *.snd);;All files (*.*)</translation>
    </message>
    <message>
        <source>WAV файлы (*.wav);;Все файлы (*.*)</source>
        <translation>WAV files (*.wav);;All files (*.*)</translation>
    </message>
    <message>
        <source>Перемешивание амплитудных и фазовых спектров</source>
        <translation>Mixing of amplitude and phase spectra</translation>
    </message>
    <message>
        <source>Введите число.</source>
        <translation>Enter a number.</translation>
    </message>
    <message>
        <source>Нет недавно открытых файлов</source>
        <translation>No recently opened files</translation>
    </message>
    <message>
        <source>Восстановить последний сеанс</source>
        <translation>Restore the last session</translation>
    </message>
    <message>
        <source>Позиция: %1 (%2 с)
Окно: %3 мс
%4 Гц, %5 кан., %6 бит, %7 с</source>
        <translation>Position: %1 (%2 s)
Window: %3 ms
%4 Hz, %5 ch, %6 bit, %7 s</translation>
    </message>
    <message>
        <source>Позиция: %1 (%2 с)
Окно: %3 мс
%4 Гц, %5 кан., %6 с</source>
        <translation>Position: %1 (%2 s)
Window: %3 ms
%4 Hz, %5 ch, %6 s</translation>
    </message>
    <message>
        <source>Копировать команду trevask-cli</source>
        <translation>Copy the trevask-cli command</translation>
    </message>
    <message>
        <source>Спектрограмма файла 1</source>
        <translation>Spectrogram of file 1</translation>
    </message>
    <message>
        <source>Спектрограмма файла 2</source>
        <translation>Spectrogram of file 2</translation>
    </message>
    <message>
        <source>Спектрограмма синтезированного звука</source>
        <translation>Spectrogram of the synthesised sound</translation>
    </message>
    <message>
        <source>Синтез по кратковременным спектрам…</source>
        <translation>Short-time synthesis…</translation>
    </message>
    <message>
        <source>&amp;О программе Trevask...</source>
        <translation>&amp;About Trevask...</translation>
    </message>
</context>
<context>
    <name>CWaveSpectrum</name>
    <message>
        <source>радиан</source>
        <translation>radians</translation>
    </message>
    <message>
        <source>Показывать амплитудный спектр</source>
        <translation>Show the amplitude spectrum</translation>
    </message>
    <message>
        <source>Показывать фазовый спектр</source>
        <translation>Show the phase spectrum</translation>
    </message>
    <message>
        <source>Показывать спектр попиксельно</source>
        <translation>Show the spectrum pixel by pixel</translation>
    </message>
    <message>
        <source>Диапазон 60 дБ</source>
        <translation>Range 60 dB</translation>
    </message>
    <message>
        <source>Диапазон 70 дБ</source>
        <translation>Range 70 dB</translation>
    </message>
    <message>
        <source>Диапазон 80 дБ</source>
        <translation>Range 80 dB</translation>
    </message>
    <message>
        <source>Диапазон 90 дБ</source>
        <translation>Range 90 dB</translation>
    </message>
    <message>
        <source>Диапазон 100 дБ</source>
        <translation>Range 100 dB</translation>
    </message>
    <message>
        <source>Диапазон 110 дБ</source>
        <translation>Range 110 dB</translation>
    </message>
    <message>
        <source>Диапазон 120 дБ</source>
        <translation>Range 120 dB</translation>
    </message>
    <message>
        <source>Сохранить рисунок в PNG...</source>
        <translation>Save the picture as PNG...</translation>
    </message>
    <message>
        <source>Сохранить рисунок в SVG...</source>
        <translation>Save the picture as SVG...</translation>
    </message>
    <message>
        <source>Сохранить спектр в CSV...</source>
        <translation>Save the spectrum as CSV...</translation>
    </message>
    <message>
        <source>дБ</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>рад</source>
        <translation>rad</translation>
    </message>
    <message>
        <source>Имя файла не задано</source>
        <translation>No file name set</translation>
    </message>
    <message>
        <source>кГц</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>0 дБ = максимум: %1 Гц, |X| = %2</source>
        <translation>0 dB = the largest bin: %1 Hz, |X| = %2</translation>
    </message>
    <message>
        <source>тишина</source>
        <translation>silence</translation>
    </message>
    <message>
        <source>бин %1   %2 Гц   тишина</source>
        <translation>bin %1   %2 Hz   silence</translation>
    </message>
    <message>
        <source>бин %1   %2 Гц   %3 дБ   |X| = %4   φ = %5 рад</source>
        <translation>bin %1   %2 Hz   %3 dB   |X| = %4   φ = %5 rad</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл -
</source>
        <translation>Could not save the file -
</translation>
    </message>
    <message>
        <source>Сохранить рисунок спектра</source>
        <translation>Save the spectrum picture</translation>
    </message>
    <message>
        <source>Рисунки PNG (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>Рисунки SVG (*.svg)</source>
        <translation>SVG pictures (*.svg)</translation>
    </message>
    <message>
        <source>Сохранить спектр</source>
        <translation>Save the spectrum</translation>
    </message>
    <message>
        <source>Таблицы CSV (*.csv)</source>
        <translation>CSV tables (*.csv)</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Справка - </source>
        <translation>Help - </translation>
    </message>
    <message>
        <source>&lt;h3&gt;Справка недоступна&lt;/h3&gt;&lt;p&gt;Не найден файл справки:&lt;/p&gt;&lt;p&gt;&lt;tt&gt;</source>
        <translation>&lt;h3&gt;Help unavailable&lt;/h3&gt;&lt;p&gt;The help file was not found:&lt;/p&gt;&lt;p&gt;&lt;tt&gt;</translation>
    </message>
</context>
<context>
    <name>SpectrogramWindow</name>
    <message>
        <source> мс</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>авто</source>
        <translation>auto</translation>
    </message>
    <message>
        <source> дБ</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Логарифмическая частота</source>
        <translation>Logarithmic frequency</translation>
    </message>
    <message>
        <source>Сохранить PNG...</source>
        <translation>Save PNG...</translation>
    </message>
    <message>
        <source>&amp;Окно:</source>
        <translation>&amp;Window:</translation>
    </message>
    <message>
        <source>&amp;Длина:</source>
        <translation>&amp;Length:</translation>
    </message>
    <message>
        <source>&amp;Шаг:</source>
        <translation>&amp;Hop:</translation>
    </message>
    <message>
        <source>Д&amp;ополнение:</source>
        <translation>&amp;Padding:</translation>
    </message>
    <message>
        <source>&amp;Низ:</source>
        <translation>&amp;Floor:</translation>
    </message>
    <message>
        <source>Д&amp;иапазон:</source>
        <translation>&amp;Span:</translation>
    </message>
    <message>
        <source>Файл не открывается.</source>
        <translation>The file does not open.</translation>
    </message>
    <message>
        <source>Спектрограмма</source>
        <translation>Spectrogram</translation>
    </message>
    <message>
        <source>Спектрограмма - %1</source>
        <translation>Spectrogram - %1</translation>
    </message>
    <message>
        <source>%1 с, %2 Гц</source>
        <translation>%1 s, %2 Hz</translation>
    </message>
    <message>
        <source>, тишина</source>
        <translation>, silence</translation>
    </message>
    <message>
        <source>, %1 дБ</source>
        <translation>, %1 dB</translation>
    </message>
    <message>
        <source>Сохранить спектрограмму</source>
        <translation>Save the spectrogram</translation>
    </message>
    <message>
        <source>Изображения PNG (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>Время, с</source>
        <translation>Time, s</translation>
    </message>
    <message>
        <source>Частота, Гц</source>
        <translation>Frequency, Hz</translation>
    </message>
    <message>
        <source>дБ</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>Сохранить уровни...</source>
        <translation>Save levels...</translation>
    </message>
    <message>
        <source>Сохранить уровни спектрограммы</source>
        <translation>Save the spectrogram&apos;s levels</translation>
    </message>
    <message>
        <source>Массивы NumPy (*.npy)</source>
        <translation>NumPy arrays (*.npy)</translation>
    </message>
    <message>
        <source>Таблицы CSV (*.csv)</source>
        <translation>CSV tables (*.csv)</translation>
    </message>
    <message>
        <source>Прервать</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>как на экране (%1 × %2)</source>
        <translation>as on the screen (%1 × %2)</translation>
    </message>
    <message>
        <source>как у trevask-cli (%1 × %2)</source>
        <translation>as trevask-cli makes it (%1 × %2)</translation>
    </message>
    <message>
        <source>Размер картинки:</source>
        <translation>Picture size:</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Гц</source>
        <translation>Hz</translation>
    </message>
</context>
<context>
    <name>StftWindow</name>
    <message>
        <source>пик 32765, как у синтеза окна</source>
        <translation>peak 32765, as the window synthesis</translation>
    </message>
    <message>
        <source>уровень (RMS) звука 1</source>
        <translation>RMS level of sound 1</translation>
    </message>
    <message>
        <source>без масштабирования</source>
        <translation>no scaling</translation>
    </message>
    <message>
        <source>σ, отсчётов:</source>
        <translation>σ, samples:</translation>
    </message>
    <message>
        <source>L/8</source>
        <translation>L/8</translation>
    </message>
    <message>
        <source>β:</source>
        <translation>β:</translation>
    </message>
    <message>
        <source>Боковые лепестки, дБ:</source>
        <translation>Side lobes, dB:</translation>
    </message>
    <message>
        <source>Параметр:</source>
        <translation>Parameter:</translation>
    </message>
    <message>
        <source>Синтез по кратковременным спектрам</source>
        <translation>Short-time synthesis</translation>
    </message>
    <message>
        <source>Параметры</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Что взять:</source>
        <translation>Take:</translation>
    </message>
    <message>
        <source>Окно:</source>
        <translation>Window:</translation>
    </message>
    <message>
        <source> мс</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Длина окна L:</source>
        <translation>Window length L:</translation>
    </message>
    <message>
        <source>Дополнение нулями, раз:</source>
        <translation>Zero padding, times:</translation>
    </message>
    <message>
        <source>Шаг:</source>
        <translation>Hop:</translation>
    </message>
    <message>
        <source>Добавить белый шум, сигнал/шум:</source>
        <translation>Add white noise, signal-to-noise:</translation>
    </message>
    <message>
        <source> дБ</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Зерно:</source>
        <translation>Seed:</translation>
    </message>
    <message>
        <source>Масштаб:</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <source>Синтезировать…</source>
        <translation>Synthesise…</translation>
    </message>
    <message>
        <source>Прервать</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Воспроизвести</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>(в отсчётах: когда открыт первый файл)</source>
        <translation>(in samples: once the first file is open)</translation>
    </message>
    <message>
        <source>= %1 отсч., шаг %2, БПФ %3</source>
        <translation>= %1 samples, hop %2, FFT %3</translation>
    </message>
    <message>
        <source>= %1 отсч.: с дополнением длиннее 65536</source>
        <translation>= %1 samples: longer than 65536 when padded</translation>
    </message>
    <message>
        <source>Расчет невозможен!

Первый звуковой файл должен быть задан.</source>
        <translation>Calculation impossible!

The first sound file must be given.</translation>
    </message>
    <message>
        <source>Зерно должно быть целым числом от 0 до 18446744073709551615, а не «%1».</source>
        <translation>The seed must be a whole number from 0 to 18446744073709551615, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>В какой файл записать результат кратковременного синтеза?</source>
        <translation>Into which file shall the short-time synthesis be written?</translation>
    </message>
    <message>
        <source>Синтез…</source>
        <translation>Synthesising…</translation>
    </message>
    <message>
        <source>%1 отсчётов, %2 с, %3 Гц; %4 кадров по %5 отсч. (БПФ %6).</source>
        <translation>%1 samples, %2 s, %3 Hz; %4 frames of %5 samples (FFT %6).</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Спектрограмма…</source>
        <translation>Spectrogram…</translation>
    </message>
</context>
</TS>
