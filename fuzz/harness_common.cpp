/*
 * Defines the refusal texts shared by the harnesses and MemFile, a memfd the reader can open by
 * path.
 */
#include "harness_common.h"

#include <sys/mman.h>
#include <unistd.h>

const char* const kReaderRefusalTexts[9] = {
    "Файл не открывается.",
    "262 = MMIOERR_CANNOTWRITE",
    "263 = MMIOERR_CANNOTSEEK",
    "265 = MMIOERR_CHUNKNOTFOUND",
    "Неизвестная ошибка",
    "Ошибка чтения звукового файла.\nНе читается чанк формата.",
    "Плохая ошибка.\nВозвращен код ошибки -1 при чтении чанка формата",
    "Формат звукового файла не поддерживается.",
    "Звуковой файл слишком длинный: его отсчеты не помещаются в память.",
};

MemFile::MemFile(const char* name) : fd(memfd_create(name, MFD_CLOEXEC)) {}

MemFile::~MemFile()
{
    if (fd >= 0)
        close(fd);
}

bool MemFile::Fill(const uint8_t* bytes, size_t count)
{
    // Truncating first stops a shorter input from keeping the previous one's tail; a failed
    // memfd_create leaves fd negative, so Fill is then always false.
    if (fd < 0 || ftruncate(fd, 0) != 0)
        return false;
    size_t done = 0;
    while (done < count) {
        // pwrite may write fewer bytes than asked, so the loop resumes at the offset reached; zero
        // or an error ends with false.
        const ssize_t n = pwrite(fd, bytes + done, count - done, static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
