#include "pages/common/pagemodel.h"

#include "core/citazione.h"
#include "core/dbvalues.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/checks/regolecaselle.h"
#include "declaration/supply/campi.h"
#include "declaration/storage/archiviopagine.h"
#include "pages/common/testipagina.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace pages {
namespace {

[[noreturn]] void nonConverte(const PageBox &box, const QString &text)
{
    // A prospetto cell ("SY005004") is named as the user finds it on the page: line and column.
    static const QRegularExpression cella(QStringLiteral("^([A-Z]{2})(\\d{3})(\\d{3})$"));
    const QRegularExpressionMatch m = cella.match(box.column);
    if (m.hasMatch() && box.kind == BoxKind::Amount && box.encoding == CellEncoding::ByKind)
        throw core::errors::AppError(core::errors::TypeMismatch,
                                     QStringLiteral("Importo non valido nel rigo %1%2 colonna %3!")
                                         .arg(m.captured(1))
                                         .arg(m.captured(2).toInt())
                                         .arg(m.captured(3).toInt()));
    if (m.hasMatch() && box.massimo > 0)
        throw core::errors::AppError(
            core::errors::TypeMismatch,
            QStringLiteral("Valore non valido nel rigo %1%2 colonna %3: deve essere un numero "
                           "intero da 0 a %4!")
                .arg(m.captured(1))
                .arg(m.captured(2).toInt())
                .arg(m.captured(3).toInt())
                .arg(box.massimo));
    if (m.hasMatch())
        throw core::errors::AppError(core::errors::TypeMismatch,
                                     QStringLiteral("Valore non valido nel rigo %1%2 colonna %3!")
                                         .arg(m.captured(1))
                                         .arg(m.captured(2).toInt())
                                         .arg(m.captured(3).toInt()));
    const QString where = box.column.isEmpty() ? box.name() : box.column;
    throw core::errors::AppError(
        core::errors::TypeMismatch,
        QStringLiteral("Valore non valido nel campo %1: \"%2\"").arg(where, text));
}

// The number a number box shows for a stored value. A text that is no number (other than a
// number in the regional form, "1234,56"), or a blob, stops the load naming the box: shown as 0
// it would be saved over without anyone having seen it.
double numeroMostrato(const PageBox &box, const QVariant &value)
{
    const bool testo = value.typeId() == QMetaType::QString;
    // A box that only shows is never saved from: the save keeps what is stored.
    if ((!testo && value.typeId() != QMetaType::QByteArray) || box.kind == BoxKind::DisplayOnly)
        return core::db::number(value);
    const QString stored = testo ? value.toString() : QString();
    if (testo && stored.trimmed().isEmpty())
        return 0;
    if (testo) {
        if (const auto numero = declaration::supply::numeroDaTesto(stored))
            return *numero;
        bool ok = false;
        if (const double numero = stored.trimmed().toDouble(&ok); ok)
            return numero;
    }
    const QString dove =
        box.column.isEmpty() ? QStringLiteral("campo ") + box.name()
        : declaration::regole::nomeCella(box.column) == box.column
            ? QStringLiteral("campo ") + box.column
            : QStringLiteral("%1 (%2)").arg(declaration::regole::nomeCella(box.column), box.column);
    throw core::errors::AppError(
        core::errors::TypeMismatch,
        QStringLiteral("%1 non valido nel %2: %3 non si può mostrare.")
            .arg(box.kind == BoxKind::Amount ? QStringLiteral("Importo") : QStringLiteral("Valore"),
                 dove,
                 testo ? QStringLiteral("\"%1\"").arg(core::errors::citazione(stored.trimmed()))
                       : QStringLiteral("il dato binario")));
}

} // namespace

void rifiutaValore(const PageBox &box, const QString &text)
{
    nonConverte(box, text);
}

PageModel::PageModel(const QList<PageBox> &boxes)
    : m_boxes(boxes)
{
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        m_index.insert(m_boxes.at(i).name(), i);
    m_texts.resize(m_boxes.size());
    clear();
}

bool PageModel::contains(const QString &name) const
{
    return m_index.contains(name);
}

qsizetype PageModel::indice(const QString &name) const
{
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        throw core::errors::AppError(core::errors::ItemNotFound,
                                     QStringLiteral("Casella sconosciuta: ") + name);
    return *it;
}

const PageBox &PageModel::box(const QString &name) const
{
    return m_boxes.at(indice(name));
}

QString PageModel::text(const QString &name) const
{
    return m_texts.at(indice(name));
}

void PageModel::setText(const QString &name, const QString &text)
{
    m_texts[indice(name)] = text;
}

void PageModel::clear()
{
    // Today is read once: each reading of the clock reads the time zone again.
    const QString oggi = core::values::shortDate(QDate::currentDate());
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        switch (m_boxes.at(i).kind) {
        case BoxKind::Mark:
            m_texts[i] = QStringLiteral("0");
            break;
        case BoxKind::Date:
            m_texts[i] = oggi;
            break;
        case BoxKind::Period: // a mask box keeps its text through a clearing; a new one is empty
            m_texts[i] = QStringLiteral("__|____");
            break;
        default:
            m_texts[i].clear();
        }
    }
}

QStringList PageModel::columns() const
{
    QStringList names;
    for (const PageBox &b : m_boxes)
        if (!b.column.isEmpty())
            names << b.column;
    return names;
}

QString testoDaValore(const PageBox &box, const QVariant &value)
{
    if (box.encoding == CellEncoding::Integer || box.encoding == CellEncoding::SmallInteger)
        return value.isNull()
                   ? QString()
                   : QString::number(core::values::roundHalfEven(numeroMostrato(box, value)));
    // A text shows as the box keeps it (in capitals, without the blanks it drops), whatever an
    // earlier version stored: the save then stores what is shown.
    if (box.encoding == CellEncoding::Text)
        return declaration::regole::normalizza(regolaCasella(box), core::db::text(value));
    switch (box.kind) {
    case BoxKind::Amount:
        return core::values::formatAmount(numeroMostrato(box, value));
    case BoxKind::Period: {
        // What the mask "##|####" shows for the text put into it ("000000" -> "00|0000").
        QString shown = formattaPeriodo(core::db::text(value));
        shown.remove('|');
        shown = shown.left(6).leftJustified(6, '_');
        return shown.left(2) + '|' + shown.mid(2);
    }
    case BoxKind::Date: {
        // A stored date that is not "ddmmyyyy" stops the load: cleared on screen, the next save
        // would lose it without anyone noticing.
        const QString stored = core::db::text(value);
        if (stored.trimmed().isEmpty())
            return QString();
        const std::optional<QDate> date = core::values::dateFromDdmmyyyy(stored);
        if (!date)
            throw core::errors::AppError(
                core::errors::TypeMismatch,
                QStringLiteral("Data non valida nel campo %1: \"%2\"").arg(box.column, stored));
        return core::values::shortDate(*date);
    }
    case BoxKind::Mark:
        return core::db::text(value).trimmed().isEmpty() ? QStringLiteral("0")
                                                         : QStringLiteral("1");
    default:
        return declaration::regole::normalizza(regolaCasella(box), core::db::text(value));
    }
}

namespace {

QVariant valoreConvertito(const PageBox &box, const QString &text)
{
    if (box.encoding == CellEncoding::Integer) {
        if (text.trimmed().isEmpty())
            return 0;
        if (box.massimo > 0) {
            // A code: digits only, from 0 to its highest.
            static const QRegularExpression cifre(QStringLiteral("^[0-9]{1,9}$"));
            const QString codice = text.trimmed();
            if (!cifre.match(codice).hasMatch() || codice.toInt() > box.massimo)
                nonConverte(box, text);
            return codice.toInt();
        }
        const std::optional<double> value = core::values::amountFromText(text);
        if (!value)
            nonConverte(box, text);
        return core::values::cLng(*value);
    }
    if (box.encoding == CellEncoding::SmallInteger) {
        if (text.trimmed().isEmpty())
            return 0;
        const std::optional<double> value = core::values::amountFromText(text);
        if (!value || std::fabs(*value) > 32768)
            nonConverte(box, text);
        const qint64 whole = core::values::roundHalfEven(*value);
        if (whole < -32768 || whole > 32767)
            nonConverte(box, text);
        return int(whole);
    }
    if (box.encoding == CellEncoding::Text)
        return text;
    switch (box.kind) {
    case BoxKind::Amount: {
        if (text.trimmed().isEmpty())
            return 0.0;
        // Where typing takes no sign, a signed text got in some other way: refused, as the
        // supply could not carry it.
        const QString t = text.trimmed();
        if (box.keyRules && !box.computed && (t.startsWith('-') || t.startsWith('+')))
            nonConverte(box, text);
        const std::optional<double> value = core::values::amountFromText(text);
        if (!value)
            nonConverte(box, text);
        return *value;
    }
    case BoxKind::Period: {
        // The digits typed, six of them with zeros on the left ("5_|2016" -> "052016");
        // nothing typed stores the empty text, "00|0000" the empty period "000000".
        QString digits = text;
        digits.remove('|');
        digits.remove('_');
        digits = digits.trimmed();
        if (digits.isEmpty())
            return QString();
        bool ok = false;
        const qlonglong number = digits.toLongLong(&ok);
        if (!ok)
            nonConverte(box, text);
        return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    }
    case BoxKind::Date: {
        if (text.trimmed().isEmpty())
            return QString();
        const std::optional<QDate> date = core::values::dateFromText(text);
        if (!date)
            nonConverte(box, text);
        return core::values::ddmmyyyy(*date);
    }
    case BoxKind::Mark:
        return text == QLatin1String("1") ? QStringLiteral("X") : QString();
    default:
        return text;
    }
}

} // namespace

QVariant valoreDaTesto(const PageBox &box, const QString &text)
{
    namespace regole = declaration::regole;
    // The text as the box keeps it, and stored only when the box's rule takes it whole: a value
    // half typed (a fiscal code of 15) is not stored, as the writer would not file it.
    const regole::Regola regola = regolaCasella(box);
    const QString tenuto = regole::normalizza(regola, text);
    // An empty box is an empty text, never Null: the database would store a null string as Null,
    // which the rebuild of the payment lines refuses.
    const QVariant value = valoreConvertito(box, tenuto);
    if (const QString motivo = regole::motivo(regola, tenuto.trimmed()); !motivo.isEmpty())
        throw core::errors::AppError(core::errors::TypeMismatch,
                                     QStringLiteral("Valore non valido nel %1: %2!")
                                         .arg(box.column.isEmpty()
                                                  ? QStringLiteral("campo ") + box.name()
                                                  : regole::nomeCella(box.column),
                                              motivo));
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

void PageModel::fromRow(const QVariantMap &row)
{
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const PageBox &b = m_boxes.at(i);
        if (!b.column.isEmpty())
            m_texts[i] = testoDaValore(b, row.value(b.column));
    }
}

void convertiOgniCasella(const PageModel &page,
                         const std::function<void(const PageBox &, const QString &)> &converti)
{
    QStringList rifiuti;
    QString prima;
    int numero = core::errors::TypeMismatch;
    for (qsizetype i = 0; i < page.boxes().size(); ++i) {
        const PageBox &b = page.boxes().at(i);
        try {
            converti(b, page.textAt(i));
        } catch (const core::errors::AppError &error) {
            if (prima.isEmpty()) {
                prima = b.name();
                numero = error.number();
            }
            rifiuti << error.description();
        }
    }
    if (!rifiuti.isEmpty())
        throw CasellaNonValida(core::errors::AppError(numero, rifiuti.join(u'\n')), prima);
}

QVariantMap PageModel::toRow() const
{
    QVariantMap row;
    convertiOgniCasella(*this, [&](const PageBox &b, const QString &testo) {
        if (!b.column.isEmpty())
            row.insert(b.column, valoreDaTesto(b, testo));
    });
    return row;
}

bool PageModel::load(const core::Archivio &archivio, const QString &table, qint32 key, int modulo)
{
    const std::optional<QVariantMap> row =
        declaration::pagine::leggiRigaIntera(archivio, table, key, modulo);
    if (!row)
        return false;
    fromRow(declaration::pagine::colonne(*row, columns()));
    return true;
}

std::optional<TestoLungo> testoTroppoLungo(const core::Archivio &archivio, const QString &table,
                                           const QVariantMap &row, const QStringList &ordine)
{
    const QHash<QString, int> widths = declaration::pagine::larghezzeTesto(archivio, table);
    QStringList columns = ordine;
    QSet<QString> listed(ordine.cbegin(), ordine.cend());
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (!listed.contains(it.key())) {
            columns << it.key();
            listed.insert(it.key());
        }
    for (const QString &column : columns) {
        const QVariant value = row.value(column);
        if (value.isNull() || value.typeId() != QMetaType::QString)
            continue;
        const int width = widths.value(column, 0);
        if (width > 0 && value.toString().size() > width)
            return TestoLungo{column, width};
    }
    return std::nullopt;
}

} // namespace pages
