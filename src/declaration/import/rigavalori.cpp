/*
 * Holds a table row's cells as tagged values that can be bound to a statement. Each RigaValori
 * keeps the bytes of all its texts in one string, and each text cell records an offset and length
 * into it. The getters numero and testo convert a cell as QVariant would, and lega binds the cells
 * to parameters in order, taking a Null cell's value from a substitute row when one is given.
 */
#include "declaration/import/rigavalori_p.h"

#include "core/reader.h"

#include <QByteArray>
#include <QLocale>

namespace declaration::supply {

Valore Valore::diVariante(const QVariant &valore)
{
    if (valore.isNull())
        return {};
    switch (valore.typeId()) {
    case QMetaType::QString:
        // A null QString becomes Null, while an empty non-null one stays a text.
        return valore.toString().isNull() ? Valore() : diTesto(valore.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        // A Bool becomes the whole number 0 or 1.
        return diIntero(valore.toLongLong());
    case QMetaType::Double:
        return diReale(valore.toDouble());
    default:
        // Any other type is kept as its text.
        return diTesto(valore.toString());
    }
}

void RigaValori::metti(qsizetype i, const Valore &valore)
{
    switch (valore.tipo) {
    case Valore::Tipo::Testo:
        mettiTesto(i, valore.testo);
        break;
    default:
        m_celle[size_t(i)] = {valore.tipo, valore.intero, valore.reale, 0, 0};
        break;
    }
}

void RigaValori::mettiIntero(qsizetype i, qint64 numero)
{
    m_celle[size_t(i)] = {Valore::Tipo::Intero, numero, 0, 0, 0};
}

void RigaValori::mettiTesto(qsizetype i, QStringView testo)
{
    const qsizetype inizio = qsizetype(m_testi.size());
    // Most of a supply's texts are ASCII: their bytes are their characters.
    bool ascii = true;
    // Room is reserved for one byte per character and ASCII is copied directly. At the first
    // non-ASCII character the buffer is cut back and the whole text is appended as UTF-8: "città"
    // has 5 characters and takes 6 bytes.
    m_testi.resize(m_testi.size() + size_t(testo.size()));
    char *fuori = m_testi.data() + inizio;
    for (const QChar c : testo) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        *fuori++ = char(c.unicode());
    }
    if (!ascii) {
        m_testi.resize(size_t(inizio));
        const QByteArray utf8 = testo.toUtf8();
        m_testi.append(utf8.constData(), size_t(utf8.size()));
    }
    // Cells store offsets rather than pointers, so later growth of the buffer leaves earlier cells
    // valid.
    m_celle[size_t(i)] = {Valore::Tipo::Testo, 0, 0, inizio, qsizetype(m_testi.size()) - inizio};
}

double RigaValori::numero(qsizetype i) const
{
    const Cella &c = m_celle[size_t(i)];
    switch (c.tipo) {
    case Valore::Tipo::Intero:
        return double(c.intero);
    case Valore::Tipo::Reale:
        return c.reale;
    case Valore::Tipo::Testo:
        // Text is read without copying; "12.5" gives 12.5, and text that is not a number gives 0.
        return QByteArray::fromRawData(m_testi.data() + c.inizio, c.lunghezza).toDouble();
    default:
        return 0;
    }
}

QString RigaValori::testo(qsizetype i) const
{
    const Cella &c = m_celle[size_t(i)];
    switch (c.tipo) {
    case Valore::Tipo::Intero:
        return QString::number(c.intero);
    case Valore::Tipo::Reale:
        return QString::number(c.reale, 'g', QLocale::FloatingPointShortest);
    case Valore::Tipo::Testo:
        return QString::fromUtf8(utf8(c));
    default:
        return QString();
    }
}

bool RigaValori::uguale(qsizetype i, const Valore &valore) const
{
    const Cella &c = m_celle[size_t(i)];
    // The type must match: Intero 5 is not equal to Reale 5.0.
    if (c.tipo != valore.tipo)
        return false;
    switch (c.tipo) {
    case Valore::Tipo::Intero:
        return c.intero == valore.intero;
    case Valore::Tipo::Reale:
        return c.reale == valore.reale;
    case Valore::Tipo::Testo:
        return QString::fromUtf8(utf8(c)) == valore.testo;
    default:
        // Two Nulls are equal.
        return true;
    }
}

void RigaValori::lega(core::db::Reader &istruzione, const RigaValori *sostituti) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        const RigaValori *riga = this;
        // A Null cell is replaced only when the substitute row has that column; a Null there is
        // still bound as Null.
        if (m_celle[size_t(i)].tipo == Valore::Tipo::Nullo && sostituti && i < sostituti->size())
            riga = sostituti;
        const Cella &c = riga->m_celle[size_t(i)];
        const int parametro = int(i) + 1;
        switch (c.tipo) {
        case Valore::Tipo::Nullo:
            istruzione.bindNull(parametro);
            break;
        case Valore::Tipo::Intero:
            istruzione.bind(parametro, c.intero);
            break;
        case Valore::Tipo::Reale:
            istruzione.bind(parametro, c.reale);
            break;
        case Valore::Tipo::Testo:
            // The bytes come from the substitute row's own buffer, because the cell's offset
            // points into that buffer.
            istruzione.bind(parametro, riga->utf8(c));
            break;
        }
    }
}

} // namespace declaration::supply
