// A libFuzzer target over the report-template reader: any bytes as a template of a folder whose
// other templates include one another. It must neither crash, nor trip a sanitizer, nor go past
// its bounds: a template is read whole or refused with its error.

#include "ambiente.h"
#include "core/errors.h"
#include "printing/reporttemplate.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

QString folder;

void scrivi(const QString &name, const QByteArray &text)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    folder = fuzz::ambiente(argc, argv).path();
    // Includes the input may name: one that includes another, one that includes itself.
    scrivi(QStringLiteral("a.rpt"), "include b.rpt\nsection 770SX \"A\"\ngrid SX 1-7\n");
    scrivi(QStringLiteral("b.rpt"), "list 770SY \"B\"\ncolumn Modulo number 40 \"M\"\n");
    scrivi(QStringLiteral("se.rpt"), "include se.rpt\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const printing::report::Template result =
            printing::report::parseTemplate(text, QStringLiteral("fuzz.rpt"), folder);
        qint64 cells = 0;
        for (const printing::report::Section &section : result.sections)
            for (const printing::report::Block &block : section.blocks)
                for (const printing::report::GridLine &line : block.lines)
                    cells += line.columns.size();
        if (cells > 200000)
            std::abort();
    } catch (const core::errors::AppError &) {
        // Refused with its error: what a template beyond reading must get.
    }
    return 0;
}
