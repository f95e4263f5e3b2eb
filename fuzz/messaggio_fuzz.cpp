// A libFuzzer target over the reader of the site's circular message: any bytes as the first
// bytes of the message file (the first byte says whether the file went on past them). It must
// neither crash nor trip a sanitizer, and what it keeps is a message within its bounds.

#include "services/messaggio.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool oltreLimite = data[0] & 1;
    const QByteArray byte(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const std::optional<services::MessaggioSito> messaggio =
        services::leggiMessaggioDa(byte, oltreLimite);
    if (!messaggio)
        return 0;
    if (messaggio->id < 0 || messaggio->id > 32767 || messaggio->nrVedi < 0 ||
        messaggio->nrVedi > 32767)
        std::abort();
    if (messaggio->testo.size() > 64 * 1024 + 64)
        std::abort();
    return 0;
}
