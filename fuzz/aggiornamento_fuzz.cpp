// A libFuzzer target over the reader of the site's update list: any bytes as the first bytes
// of the list (the first byte says whether the file went on past them). It must neither crash
// nor trip a sanitizer, and a name it dates must be fit to be part of a local file name.

#include "services/frmdownload.h"
#include "services/sito.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool oltreLimite = data[0] & 1;
    const QByteArray elenco(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const std::optional<QString> nome = services::nomeAggiornamento(elenco, oltreLimite);
    if (!nome)
        return 0;
    const std::optional<QDate> quando = services::dataAggiornamento(*nome);
    if (quando && (!services::nomeSicuro(*nome) || !quando->isValid() || nome->size() > 4096))
        std::abort();
    return 0;
}
